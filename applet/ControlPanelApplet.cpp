#include "applet/ControlPanelApplet.h"

#include "common/help/HelpSupport.h"
#include "common/utility/ProgramStart.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace zvManagerApplet {

namespace {

// Ends the utility's loop once its main form has closed. The form hears of a close first and
// may refuse it (the user keeps pending changes, or stays signed on), and a minimised form is
// still open: the watcher looks after the close or hide has been handled.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QWidget &form, QEventLoop &loop) : m_form(form), m_loop(loop) {}
    bool closed() const { return !m_form.isVisible(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                if (closed())
                    m_loop.quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_form;
    QEventLoop &m_loop;
};

// Puts back the program's icon as it was when made.
class IconRestorer
{
public:
    IconRestorer() : m_icon(QApplication::windowIcon()) {}
    ~IconRestorer() { QApplication::setWindowIcon(m_icon); }
    IconRestorer(const IconRestorer &) = delete;
    IconRestorer &operator=(const IconRestorer &) = delete;

private:
    QIcon m_icon;
};

} // namespace

TApplet::TApplet() = default;
TApplet::~TApplet() = default;

QIcon TApplet::AppletIcon()
{
    // The utility's own icon, at every size the suite ships, as zvManager shows it.
    return zv::ProgramIcon(QStringLiteral("org.zovanti.zvManager"));
}

void TApplet::AppletModuleStartWParms(const QString &Params)
{
    Q_UNUSED(Params);
    RunUtility();
}

void TApplet::RunUtility()
{
    if (m_main) {
        m_main->show();
        m_main->raise();
        m_main->activateWindow();
        return;
    }
    // The panel's program is the running one: the main form finds its help and its
    // zvManager.ini beside the panel.
    m_shared = std::make_unique<zvManager::TdmodShared>();
    m_sourcePath = std::make_unique<zvManager::TfrmDefaultSourcePath>(*m_shared);
    m_main = std::make_unique<zvManager::TfrmMain>(*m_shared, *m_sourcePath, zvManager::ManagerStartup::fromApplication());
    // The windows the utility opens carry its icon while it runs; the panel gets its own back.
    const IconRestorer panelIcon;
    QApplication::setWindowIcon(AppletIcon());
    zv::RegisterHelpViewer(true);
    QEventLoop loop;
    CloseWatcher watcher(*m_main, loop);
    m_main->installEventFilter(&watcher);
    m_main->show();
    if (!watcher.closed())
        loop.exec();
    m_main->removeEventFilter(&watcher);
    zv::RegisterHelpViewer(false);
    m_sourcePath.reset();
    m_main.reset();
    m_shared.reset();
}

} // namespace zvManagerApplet
