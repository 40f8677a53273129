#include "applet/ControlPanelApplet.h"

#include "common/help/HelpSupport.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

namespace zvManagerApplet {

namespace {

// Ends the utility's loop when its main form closes or is hidden.
class CloseWatcher : public QObject
{
public:
    explicit CloseWatcher(QEventLoop &loop) : m_loop(loop) {}
    bool closed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            closed = true;
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

} // namespace

TApplet::TApplet() = default;
TApplet::~TApplet() = default;

QIcon TApplet::AppletIcon()
{
    return QIcon(QStringLiteral(":/zvManagerApplet/zvManagerApplet.png"));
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
    QApplication::setWindowIcon(AppletIcon());
    zv::RegisterHelpViewer(true);
    QEventLoop loop;
    CloseWatcher watcher(loop);
    m_main->installEventFilter(&watcher);
    m_main->show();
    if (!watcher.closed && m_main->isVisible())
        loop.exec();
    m_main->removeEventFilter(&watcher);
    zv::RegisterHelpViewer(false);
    m_sourcePath.reset();
    m_main.reset();
    m_shared.reset();
}

} // namespace zvManagerApplet
