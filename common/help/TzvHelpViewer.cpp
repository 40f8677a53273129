/*
 * Turns F1 presses into help pages for as long as the viewer is registered. The first Register
 * call puts an application-wide event filter in place. The filter searches from the pressed widget
 * outward for a topic that has a page and hands it to the viewer, which passes it to the free help
 * functions. Unregister calls must balance Register calls, and the last one removes the filter.
 */
#include "common/help/TzvHelpViewer.h"

#include "common/help/HelpSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace zv {

// Stands in for the framework's help manager: hands out viewer numbers and, while a viewer is
// registered, turns F1 into a help request for the widget it was pressed on.
class HelpManager : public QObject
{
public:
    static HelpManager &instance()
    {
        static HelpManager *manager = new HelpManager(qApp);
        return *manager;
    }

    int registerViewer(TzvHelpViewer *viewer)
    {
        m_viewer = viewer;
        qApp->installEventFilter(this);
        // Numbers start at 1 and are not reused, so a viewer that registers again gets a new one.
        return ++m_lastId;
    }

    void release(int)
    {
        m_viewer = nullptr;
        qApp->removeEventFilter(this);
    }

    QString helpFile() const { return ApplicationHelpFile(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_viewer)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Qt sends a key press to the native window object first; letting that one pass means the
        // widget's own event still arrives here.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // The nearest keyword or context that has a page; a field's own keyword often has
        // none, and then the page of the form around it is the help wanted.
        const QString file = helpFile();
        // A field with keyword "dose" but no dose.htm, on a form with helpContext 120 and a page
        // 120.htm, opens 120.htm.
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            const QString keyword = w->property("helpKeyword").toString();
            if (!keyword.isEmpty() && !HelpPagePath(keyword, file).isEmpty()) {
                m_viewer->ShowHelp(keyword);
                return true;
            }
            const int context = w->property("helpContext").toInt();
            if (context != 0 && !HelpPagePath(QString::number(context), file).isEmpty()) {
                m_viewer->DisplayHelpByContext(context, file);
                return true;
            }
        }
        m_viewer->ShowTableOfContents();
        return true;
    }

private:
    using QObject::QObject;

    QPointer<TzvHelpViewer> m_viewer;
    int m_lastId = 0;
};

TzvHelpViewer &TzvHelpViewer::instance()
{
    static TzvHelpViewer *viewer = new TzvHelpViewer(qApp);
    return *viewer;
}

TzvHelpViewer::TzvHelpViewer(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TzvHelpViewer"));
}

QStringList TzvHelpViewer::GetHelpStrings(const QString &keyword) const
{
    return QStringList{GetViewerName() + QStringLiteral(": ") + keyword};
}

void TzvHelpViewer::ShowTableOfContents()
{
    DisplayHelp(0, GetHelpFile());
}

void TzvHelpViewer::ShowHelp(const QString &keyword)
{
    // The zv:: is needed: the one-argument member DisplayTopic hides the two-argument free
    // function.
    zv::DisplayTopic(keyword, GetHelpFile());
}

void TzvHelpViewer::DisplayTopic(const QString &topic)
{
    zv::DisplayTopic(topic, GetHelpFile());
}

void TzvHelpViewer::DisplayHelpByContext(int context, const QString &helpFile)
{
    DisplayHelp(context, helpFile);
}

void TzvHelpViewer::ShutDown()
{
    m_manager = nullptr;
}

QString TzvHelpViewer::GetDefaultHelpFile() const
{
    return ApplicationHelpFile();
}

QString TzvHelpViewer::GetHelpFile() const
{
    // An empty name is no .chm file, so topic and contents requests made while unregistered show
    // nothing.
    return m_manager ? m_manager->helpFile() : QString();
}

void TzvHelpViewer::Register()
{
    if (!m_manager) {
        m_manager = &HelpManager::instance();
        NotifyID(m_manager->registerViewer(this));
    }
    ++m_count;
}

void TzvHelpViewer::Unregister()
{
    if (m_count <= 0)
        return;
    // Two Register calls need two Unregister calls: the count goes 2, 1, 0, and the F1 filter
    // stays until it reaches 0.
    if (--m_count > 0)
        return;
    if (m_manager)
        m_manager->release(m_viewerId);
    m_manager = nullptr;
    m_count = 0;
}

} // namespace zv
