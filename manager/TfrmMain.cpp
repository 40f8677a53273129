#include "manager/TfrmMain.h"

#include "broker/EBrokerError.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/ServerSpec.h"
#include "broker/signon/TfrmSignon.h"
#include "common/dialogs/ModelessDialog.h"
#include "common/help/HelpSupport.h"
#include "common/session/SignOnOffer.h"
#include "common/utility/Utility.h"
#include "manager/ManagerFrames.h"
#include "manager/SignOnWords.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "platform/Error.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/Doors.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScreenPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace zvManager {

namespace {

const QString kTitle = QStringLiteral("Zovanti System Management");
const QString kWindowKey = QStringLiteral("Window");

// Right-clicks on the page tabs open the shared page menu; Down on them goes into the page.
class TabMouseFilter : public QObject
{
public:
    TabMouseFilter(TdmodShared &shared, QTabWidget *pages, std::function<bool()> enterPage)
        : QObject(pages)
        , m_shared(shared)
        , m_pages(pages)
        , m_enterPage(std::move(enterPage))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            zv::ui::guard([&] { m_shared.TabMouseUp(m_pages, mouse->button(), mouse->position().toPoint()); });
        }
        // Down on the page tabs goes into the page, as Tab does.
        if (event->type() == QEvent::KeyPress && m_enterPage) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                bool entered = false;
                zv::ui::guard([&] { entered = m_enterPage(); });
                if (entered)
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TdmodShared &m_shared;
    QTabWidget *m_pages;
    std::function<bool()> m_enterPage;
};

} // namespace

ManagerStartup ManagerStartup::fromApplication()
{
    return {QCoreApplication::arguments(), QCoreApplication::applicationDirPath()};
}

TfrmMain::TfrmMain(TdmodShared &shared, TfrmDefaultSourcePath &sourcePath, const ManagerStartup &startup,
                   QWidget *parent)
    : QMainWindow(parent)
    , m_shared(shared)
    , m_sourcePath(sourcePath)
{
    setObjectName(QStringLiteral("TfrmMain"));
    m_title = kTitle;
    setWindowTitle(m_title);
    m_helpFile = QDir(startup.programFolder).filePath(QStringLiteral("zvManager.chm"));
    zv::SetApplicationHelpFile(m_helpFile);
    setProperty("helpKeyword", QStringLiteral("Object Registry Manager"));

    pgMain = new QTabWidget(this);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    pgMain->setMinimumSize(610, 410);
    setCentralWidget(pgMain);

    createMenus();
    createPages();
    readCommandLine(startup);
    loadTools(startup.programFolder);
    attachBroker();

    // An error a page reports while a lost connection waits to be told is told with it.
    m_previousReporter = zv::ui::setErrorReporter([this](const QString &message) { reportError(message); });
    // A box that says the connection is gone signs on from its own button, the page kept.
    zv::SetSignOnAgainHandler([this](QWidget *) { return signOnAgain(); });

    connect(pgMain, &QTabWidget::currentChanged, this, zv::ui::guarded(this, &TfrmMain::pageChanged));
    pgMain->tabBar()->installEventFilter(new TabMouseFilter(m_shared, pgMain, [this] { return enterActivePage(); }));
    placeWindow();
    // Its frame too: a saved place partly off the screen, or a size as large as the screen.
    zv::ui::placeInsideScreen(*this);
}

QSize TfrmMain::openingSize()
{
    // A tab widget that may scroll its tabs hints at a small tab bar; without scrolling its
    // hint holds every tab whole, up to the screen's width. The layouts above it are told at
    // once, so the window's hint is taken afresh.
    const QList<QTabWidget *> tabWidgets = findChildren<QTabWidget *>();
    QList<bool> scrolling;
    const auto retell = [&] {
        for (QTabWidget *tabs : tabWidgets) {
            for (QWidget *w = tabs; w && w != this; w = w->parentWidget())
                w->updateGeometry();
        }
    };
    for (QTabWidget *tabs : tabWidgets) {
        scrolling << tabs->usesScrollButtons();
        tabs->setUsesScrollButtons(false);
    }
    retell();
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    // Beyond the screen's width the hint stops; the rest of a tab bar is added here.
    int beyond = 0;
    for (QTabWidget *tabs : tabWidgets)
        beyond = std::max(beyond, tabs->tabBar()->sizeHint().width() + 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                                      - tabs->sizeHint().width());
    size.rwidth() += beyond;
    for (qsizetype i = 0; i < tabWidgets.size(); ++i)
        tabWidgets[i]->setUsesScrollButtons(scrolling[i]);
    retell();
    return size;
}

void TfrmMain::placeWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kManagerKey);
    const QRect saved(store.readInteger(kWindowKey, QStringLiteral("Left")), store.readInteger(kWindowKey, QStringLiteral("Top")),
                      store.readInteger(kWindowKey, QStringLiteral("Width")),
                      store.readInteger(kWindowKey, QStringLiteral("Height")));
    // Where the user left it, as long as that still lies on the screen.
    if (saved.width() > 0 && saved.height() > 0 && (area.isEmpty() || area.intersects(saved))) {
        QSize size = saved.size().expandedTo(minimumSizeHint());
        if (!area.isEmpty())
            size = size.boundedTo(area.size());
        setGeometry(QRect(saved.topLeft(), size));
        if (store.readInteger(kWindowKey, QStringLiteral("Maximized")) == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    QSize size = openingSize();
    if (area.isEmpty()) {
        resize(size);
        return;
    }
    size = size.boundedTo(area.size());
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void TfrmMain::saveWindowPlacement()
{
    const QRect bounds = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kManagerKey);
    store.writeInteger(kWindowKey, QStringLiteral("Left"), bounds.left());
    store.writeInteger(kWindowKey, QStringLiteral("Top"), bounds.top());
    store.writeInteger(kWindowKey, QStringLiteral("Width"), bounds.width());
    store.writeInteger(kWindowKey, QStringLiteral("Height"), bounds.height());
    store.writeInteger(kWindowKey, QStringLiteral("Maximized"), isMaximized() ? 1 : 0);
}

TfrmMain::~TfrmMain()
{
    zv::SetSignOnAgainHandler(nullptr);
    zv::ui::setErrorReporter(std::move(m_previousReporter));
    zv::TzvRPCBroker &broker = m_shared.RPCBroker();
    broker.OnEvent = nullptr;
    broker.OnDisconnect = nullptr;
    broker.setOwnerTellsLoss(false);
}

void TfrmMain::reportError(const QString &message)
{
    if (m_lossState != LossState::None) {
        // The error of the request that met the loss, as its step and text. A request made
        // after the connection was given up ("No active connection") was no request under way:
        // the loss is told once, and nothing of that request's wording.
        QString details = message;
        std::optional<zv::CallOutcome> outcome;
        bool afterLoss = false;
        if (const std::exception_ptr failure = std::current_exception()) {
            outcome = zv::CallOutcomeOf(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const zv::EBrokerError &e) {
                details = e.Action + QStringLiteral(" - ") + e.Error;
                afterLoss = e.Code == zv::XWB_NotConnected;
            } catch (...) {
            }
        }
        if (m_lossState == LossState::Pending) {
            if (afterLoss)
                tellLoss(QString(), std::nullopt);
            else
                tellLoss(details, outcome);
            return;
        }
        // Told already; the sign-on follows.
        if (afterLoss)
            return;
    }
    if (m_previousReporter)
        m_previousReporter(message);
    else
        zv::ui::messageBox(message, QStringLiteral("Error"), zv::ui::MB_OK | zv::ui::MB_ICONSTOP);
}

void TfrmMain::tellLoss(const QString &requestDetails, std::optional<zv::CallOutcome> outcome)
{
    m_lossState = LossState::Telling;
    QString text = zv::ConnectionLossText(m_shared.RPCBroker().lastLoss(), outcome);
    if (!requestDetails.isEmpty())
        text += QStringLiteral("\r\n\r\nThe request:  ") + requestDetails;
    // The reconnection was refused because logins are disabled: another sign-on would be too.
    const QString refusal = m_shared.RPCBroker().Connected() ? QString() : m_shared.SignOnRefusal();
    m_closeAfterLoss = !refusal.isEmpty();
    if (m_closeAfterLoss && m_shared.isRefusalTold())
        text += QStringLiteral("\r\n\r\nThe server refused the sign-on after it: logins are disabled, as said before. "
                               "zvManager closes now.");
    else if (m_closeAfterLoss)
        text += QStringLiteral("\r\n\r\n") + LoginsRefusedText(m_shared.loginChange(), refusal)
            + QStringLiteral("\r\n\r\nzvManager closes now.");
    else
        text += QStringLiteral("\r\n\r\nWhat the pages showed is put away, and the sign-on opens again; its Cancel "
                               "closes zvManager.");
    zv::ui::messageBox(text, m_title, zv::ui::MB_OK | zv::ui::MB_ICONWARNING, this);
    m_lossState = LossState::Told;
}

void TfrmMain::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    auto add = [](QMenu *menu, const QString &name, const QString &caption) {
        QAction *item = menu->addAction(caption);
        item->setObjectName(name);
        return item;
    };
    mnuFileNew = add(file, QStringLiteral("mnuFileNew"), QStringLiteral("&New..."));
    file->addSeparator();
    mnuFileDefaultSource = add(file, QStringLiteral("mnuFileDefaultSource"), QStringLiteral("Default &Source Path..."));
    mnuFileDefaultTarget = add(file, QStringLiteral("mnuFileDefaultTarget"), QStringLiteral("Default &Target Path..."));
    file->addSeparator();
    mnuFileImport = add(file, QStringLiteral("mnuFileImport"), QStringLiteral("&Import..."));
    mnuFileExport = add(file, QStringLiteral("mnuFileExport"), QStringLiteral("&Export..."));
    file->addSeparator();
    mnuFileLogout = add(file, QStringLiteral("mnuFileLogout"), QStringLiteral("&Logout..."));
    mnuFileExit = add(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));
    for (QAction *item : {mnuFileNew, mnuFileImport, mnuFileExport})
        item->setVisible(false);

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = add(help, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents..."));
    help->addSeparator();
    mnuHelpAbout = add(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About..."));

    // A path that cannot be read is not offered for editing.
    connect(mnuFileDefaultSource, &QAction::triggered, this, [this] {
        zv::ui::guard([this] {
            m_sourcePath.LoadDefaultSource();
            zv::ui::runModal(m_sourcePath);
        });
    });
    connect(mnuFileDefaultTarget, &QAction::triggered, this, [this] { zv::ui::guard([this] { m_shared.GetTargetFolder(true); }); });
    connect(mnuFileLogout, &QAction::triggered, this, zv::ui::guarded(this, &TfrmMain::loginMenu));
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuHelpContents, &QAction::triggered, this, [this] { zv::ui::guard([this] { zv::DisplayHelp(0, m_helpFile); }); });
    connect(mnuHelpAbout, &QAction::triggered, this, zv::ui::guarded(this, &TfrmMain::aboutMenu));
}

void TfrmMain::createPages()
{
    const FrameContext context{m_shared, mnuFileNew, mnuFileImport, mnuFileExport,
                               menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"))};
    for (const FrameRegistration &registration : ManagerFrames()) {
        QWidget *frame = registration.create(context, pgMain);
        pgMain->addTab(frame, registration.caption);
    }
}

void TfrmMain::readCommandLine(const ManagerStartup &startup)
{
    m_arguments = startup.arguments;
    auto param = [this](const QString &name) { return zv::CommandLineParam(name, QString(), m_arguments).trimmed(); };
    bool ok = false;
    m_tabText = param(QStringLiteral("tab"));
    m_tabIndex = m_tabText.toInt(&ok);
    if (!ok)
        m_tabIndex = 0;
    m_hostText = param(QStringLiteral("host"));
    m_port = param(QStringLiteral("port")).toInt(&ok);
    if (!ok)
        m_port = 0;
    m_uci = param(QStringLiteral("uci"));
    if (m_hostText.isEmpty())
        m_hostText = param(QStringLiteral("server"));
}

void TfrmMain::loadTools(const QString &programFolder)
{
    // Beside the program, then the installation's in the system configuration folders; the first
    // file that has a Tools section gives it.
    QStringList files{QDir(programFolder).filePath(QStringLiteral("zvManager.ini"))};
    for (const QString &folder : zv::settings::RegistryStore::systemConfigFolders())
        files << QDir(folder).filePath(QStringLiteral("zvManager.ini"));
    QList<zv::settings::IniEntry> tools;
    for (const QString &file : std::as_const(files)) {
        const zv::settings::IniFile ini(file);
        if (ini.sectionExists(QStringLiteral("tools"))) {
            tools = ini.readSection(QStringLiteral("tools"));
            break;
        }
    }
    for (const zv::settings::IniEntry &entry : std::as_const(tools)) {
        QAction *item = mnuTools->addAction(entry.key);
        item->setData(entry.value);
        m_tools.append(entry.value);
        connect(item, &QAction::triggered, this, [this, item] { zv::ui::guard([this, item] { RunTool(item); }); });
    }
    mnuTools->menuAction()->setVisible(!m_tools.isEmpty());
}

void TfrmMain::attachBroker()
{
    zv::TzvRPCBroker &broker = m_shared.RPCBroker();
    QPointer<TfrmMain> self(this);
    broker.OnEvent = [self](zv::TzvRPCB *, const QString &name, const QString &data) {
        if (self)
            self->BroadcastServerEvent(name, data);
    };
    // The broker reports the loss from inside its own call; the new login runs afterwards. A
    // connection it gave up is told here, once (tellLoss), not by the broker.
    broker.setOwnerTellsLoss(true);
    broker.OnDisconnect = [self](zv::TzvRPCB *b) {
        // A loss under the sign-on (or the version check after it) is told by the sign-on.
        if (self && self->m_signingOn)
            return;
        if (self && static_cast<zv::TzvRPCBroker *>(b)->lastLoss().reason != zv::TConnectionLoss::None)
            self->m_lossState = LossState::Pending;
        QTimer::singleShot(0, self, zv::ui::guarded([self] {
            if (self)
                self->ConnectionReset();
        }));
    };
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_loginQueued)
        return;
    m_loginQueued = true;
    QTimer::singleShot(0, this, zv::ui::guarded([this] {
        // A page that does not exist is said before anyone signs on for nothing.
        if (!checkTabIndex()) {
            m_started = true;
            close();
            return;
        }
        Login();
        m_started = true;
        if (!m_shared.RPCBroker().Connected())
            close();
    }));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    if (!zv::ui::guard([&] { mayClose = Logout(); }))
        mayClose = true;
    if (mayClose) {
        // The place is remembered whatever else fails on the way out.
        zv::ui::guard([this] { saveWindowPlacement(); });
        event->accept();
    } else {
        event->ignore();
    }
}

bool TfrmMain::checkTabIndex()
{
    bool ok = m_tabText.isEmpty();
    if (!ok)
        m_tabText.toInt(&ok);
    if (ok && m_tabIndex >= 0 && m_tabIndex < pgMain->count())
        return true;
    zv::ui::messageBox(QStringLiteral("-tab=%1: pages 0 to %2 exist").arg(m_tabText).arg(pgMain->count() - 1),
                       QStringLiteral("Error"), zv::ui::MB_OK | zv::ui::MB_ICONERROR, this);
    return false;
}

void TfrmMain::Login()
{
    // Signed off: no page is active.
    pgMain->setEnabled(false);
    m_currentFrame = nullptr;

    QString host;
    QString uci = m_uci;
    int port = m_port;
    bool chosen = false;
    // Without a host the server list decides; an empty list is an error, not a crash.
    if (!zv::ui::guard([&] { chosen = zv::ParseServerSpec(m_hostText, host, uci, m_user, m_password, port); })
        || !chosen) {
        close();
        return;
    }
    // A host text without a UCI of its own keeps the one the command line gave.
    if (uci.isEmpty())
        uci = m_uci;
    // The next login after a logout goes to this server again; its codes are asked anew.
    m_hostText = host;
    m_uci = uci;
    m_port = port;
    while (connectOnce(host, uci, port)) {
    }
}

bool TfrmMain::connectOnce(const QString &host, const QString &uci, int port)
{
    zv::TzvRPCBroker &broker = m_shared.RPCBroker();
    const auto askAgain = [this](const QString &text, unsigned icon) {
        return zv::ui::messageBox(text, m_title, zv::ui::MB_RETRYCANCEL | icon, this) == zv::ui::IDRETRY;
    };
    // Until the server's version is known to suit, a lost connection is this sign-on's: no
    // reconnection is offered in the middle of it, and its own box offers to start again.
    const QScopedValueRollback signingOn(m_signingOn, true);
    const unsigned options = broker.Options;
    broker.Options |= zv::opNoReconnect;
    const auto restoreOptions = qScopeGuard([&] { broker.Options = options; });
    QString doing = QStringLiteral("signing on");
    const auto lostMeanwhile = [&] {
        return !broker.Connected() && broker.lastLoss().reason != zv::TConnectionLoss::None;
    };
    const auto offerRetry = [&] {
        broker.SetConnected(false);
        if (askAgain(SignOnLostText(broker.Server(), broker.Port(), doing), zv::ui::MB_ICONWARNING))
            return true;
        endSignOn();
        return false;
    };
    try {
        broker.SetConnected(false);
        broker.UserName = m_user;
        broker.Password = m_password;
        broker.SetServer(host);
        // No port anywhere keeps the broker's own (the server entry's or 9000).
        if (port > 0)
            broker.SetPort(port);
        broker.SetUCI(uci);
        broker.DebugMode = !zv::CommandLineParam(QStringLiteral("debug"), QString(), m_arguments).isEmpty();
        broker.ConnectBroker();
        if (!broker.Connected())
            return false;

        doing = QStringLiteral("checking the server's version");
        if (!m_shared.CheckServerVersion())
            throw zv::Error(QStringLiteral("Client and server versions are incompatible."));
        broker.Options = options;
        // Without the path nothing can be retrieved, but the other pages still work.
        zv::ui::guard([this] { m_shared.ReadDefaultSourcePath(); });

        QString caption = m_title + QStringLiteral(" [") + broker.Server();
        if (!broker.UCI().isEmpty())
            caption += QStringLiteral(" - ") + broker.UCI();
        setWindowTitle(caption + QLatin1Char(']'));

        pgMain->setEnabled(true);
        // Signed on from a box, the page that box belongs to stays where it is.
        if (!m_lendingSignOn) {
            activatePage(m_tabIndex);
            focusActivePage();
        }

        const QString folder = m_shared.ReadTargetFolder();
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    } catch (const zv::EBrokerError &e) {
        if (lostMeanwhile())
            return offerRetry();
        if (e.Code == zv::XWB_BadSignOn && e.Error == zv::ErrorText(zv::XWB_BadSignOn)) {
            // Logins disabled: said once, with how they are allowed again; asking again for a
            // sign-on the server refuses helps nobody.
            if (!m_shared.SignOnRefusal().isEmpty()) {
                zv::ui::messageBox(LoginsRefusedText(m_shared.loginChange(), m_shared.SignOnRefusal()), m_title,
                                   zv::ui::MB_OK | zv::ui::MB_ICONWARNING, this);
                // Refused from a page's box, the loss that follows says it once more at most
                // and closes, as no other sign-on would be let in.
                m_shared.setRefusalTold(true);
                m_closeAfterLoss = true;
                endSignOn();
                return false;
            }
            // A sign-on the user cancelled is no error, and one that failed has been shown by
            // the sign-on itself: either ends the program without another word. One left alone
            // until its form closed itself is offered again.
            if (broker.signonEnd() == zv::TSignonEnd::TimedOut && askAgain(zv::TfrmSignon::TimedOutText(), zv::ui::MB_ICONINFORMATION))
                return true;
            endSignOn();
            return false;
        }
        // A server that cannot be reached may be back in a moment.
        const bool unreachable = (e.Code >= 10000 && e.Code < 12000) || e.Code == zv::XWB_NO_HEAP;
        if (unreachable) {
            if (askAgain(QStringLiteral("zvManager could not connect to %1, port %2.\r\n\r\n%3\r\n\r\nTry again?")
                             .arg(broker.Server())
                             .arg(broker.Port())
                             .arg(e.message()),
                         zv::ui::MB_ICONERROR))
                return true;
        } else {
            zv::ui::reportCurrentException();
        }
        endSignOn();
    } catch (...) {
        if (lostMeanwhile())
            return offerRetry();
        zv::ui::reportCurrentException();
        endSignOn();
    }
    return false;
}

void TfrmMain::endSignOn()
{
    if (!m_lendingSignOn)
        close();
}

bool TfrmMain::signOnAgain()
{
    zv::TzvRPCBroker &broker = m_shared.RPCBroker();
    if (broker.Connected())
        return true;
    // A sign-on under way, or one the server refuses (logins disabled), is not offered.
    if (m_signingOn || m_lendingSignOn || !m_started || !m_shared.SignOnRefusal().isEmpty())
        return false;
    const QStringList events = broker.SubscribedEvents();
    {
        const QScopedValueRollback lending(m_lendingSignOn, true);
        while (connectOnce(m_hostText, m_uci, m_port)) {
        }
    }
    if (!broker.Connected())
        return false;
    // The loss is settled: the pages stay as they are and go on with the new session.
    m_lossState = LossState::None;
    for (const QString &name : events)
        zv::ui::guard([&] { broker.SetEventSubscription(name, true); });
    return true;
}

void TfrmMain::focusActivePage()
{
    activateWindow();
    // The page tabs take the keyboard, shown as after a Tab (styles draw the focus only once it
    // moved by the keyboard): the arrows and Ctrl+Tab change the page, Down or Tab goes into it.
    setAttribute(Qt::WA_KeyboardFocusChange);
    pgMain->tabBar()->setFocus(Qt::TabFocusReason);
}

bool TfrmMain::enterActivePage()
{
    QWidget *page = pgMain->currentWidget();
    if (!page || !pgMain->isEnabled())
        return false;
    // The page's first control that holds data (a list, a box) rather than a command button;
    // else its first control of any kind.
    QWidget *first = nullptr;
    QWidget *anyControl = nullptr;
    for (QWidget *w = page->nextInFocusChain(); !first && w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(page))
            continue;
        if (!qobject_cast<QAbstractButton *>(w))
            first = w;
        else if (!anyControl)
            anyControl = w;
    }
    if (!first)
        first = anyControl;
    if (!first)
        return false;
    setAttribute(Qt::WA_KeyboardFocusChange);
    first->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfrmMain::Logout()
{
    zv::TzvRPCBroker &broker = m_shared.RPCBroker();
    if (broker.Connected() && !AllFramesMayClose())
        return false;
    zv::TNotifyEvent handler = std::move(broker.OnDisconnect);
    broker.OnDisconnect = nullptr;
    try {
        ResetFrames();
        broker.DisconnectBroker();
    } catch (...) {
        broker.OnDisconnect = std::move(handler);
        throw;
    }
    broker.OnDisconnect = std::move(handler);
    return true;
}

void TfrmMain::ResetFrames()
{
    // The server stays (signing on again goes back to it); the codes do not.
    m_user.clear();
    m_password.clear();
    // The path was this server's; the next one gives its own.
    m_shared.SetDefaultSourcePath(QString());
    setWindowTitle(m_title);
    if (m_currentFrame)
        zv::ui::guard([this] { m_currentFrame->Deactivate(); });
    m_currentFrame = nullptr;
    pgMain->setEnabled(false);
    for (IManagerFrame *frame : frames()) {
        try {
            frame->Reset();
        } catch (...) {
            // A frame that cannot drop its data cleanly still counts as reset.
        }
    }
}

bool TfrmMain::AllFramesMayClose()
{
    for (IManagerFrame *frame : frames()) {
        if (!frame->MayClose())
            return false;
    }
    return true;
}

void TfrmMain::BroadcastServerEvent(const QString &name, const QString &data)
{
    for (IManagerFrame *frame : frames())
        frame->ServerEvent(name, data);
}

void TfrmMain::ConnectionReset()
{
    if (!isVisible())
        return;
    QPointer<TfrmMain> self(this);
    // The box of the page whose request met the loss, or this form's own, is answered first.
    // A sign-on under way (a box's Sign On Again) is waited for too: it may settle the loss.
    if (m_lossState == LossState::Telling || boxOpen() || m_signingOn || m_lendingSignOn) {
        QTimer::singleShot(50, this, zv::ui::guarded([self] {
            if (self)
                self->ConnectionReset();
        }));
        return;
    }
    // A dialog of the pages (Default Templates, Edit Message, a file dialog...) shows what
    // can no longer be read or changed, and the sign-on waits behind it: it closes, and the
    // reset follows once the code that opened it has returned.
    if (closeDialogs()) {
        zv::ui::afterDoors([self] {
            zv::ui::guard([&] {
                if (self)
                    self->ConnectionReset();
            });
        });
        return;
    }
    // Signed on again from a page's box meanwhile: nothing is left to reset or tell.
    if (m_shared.RPCBroker().Connected()) {
        m_lossState = LossState::None;
        return;
    }
    ResetFrames();
    if (m_lossState == LossState::Pending)
        tellLoss(QString(), std::nullopt);
    m_lossState = LossState::None;
    if (m_closeAfterLoss) {
        close();
        return;
    }
    Login();
}

bool TfrmMain::boxOpen() const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMessageBox *>(window))
            return true;
    }
    // A modal window that is no dialog cannot be closed from here: it is waited for.
    QWidget *modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<QDialog *>(modal);
}

bool TfrmMain::closeDialogs()
{
    // Every dialog run modally is a door; without one open only notices are shown, and they stay.
    if (zv::ui::openDoors() == 0)
        return false;
    QList<QPointer<QDialog>> open;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox *>(dialog)
            && !qobject_cast<zv::TfrmModelessDialog *>(dialog))
            open << dialog;
    }
    // The last opened first: a dialog opened from another closes before it.
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (open[i])
            open[i]->reject();
    }
    return !open.isEmpty();
}

void TfrmMain::RunTool(QAction *item)
{
    const QString command = item->data().toString();
    // The command runs as a program with its arguments, never through a shell.
    QStringList arguments = QProcess::splitCommand(command);
    bool started = false;
    if (!arguments.isEmpty()) {
        const QString program = arguments.takeFirst();
        started = QProcess::startDetached(program, arguments, QDir::currentPath());
    }
    if (!started)
        zv::ui::messageBox(QStringLiteral("Failed to execute ") + command, QStringLiteral("Error"),
                           zv::ui::MB_OK | zv::ui::MB_ICONERROR, this);
}

QList<IManagerFrame *> TfrmMain::frames() const
{
    QList<IManagerFrame *> result;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (auto *frame = dynamic_cast<IManagerFrame *>(child))
            result.append(frame);
    }
    return result;
}

void TfrmMain::pageChanged(int index)
{
    if (m_currentFrame)
        m_currentFrame->Deactivate();
    m_currentFrame = nullptr;
    if (!pgMain->isEnabled() || index < 0)
        return;
    QWidget *page = pgMain->widget(index);
    m_currentFrame = dynamic_cast<IManagerFrame *>(page);
    if (!m_currentFrame && page) {
        for (QWidget *child : page->findChildren<QWidget *>()) {
            if ((m_currentFrame = dynamic_cast<IManagerFrame *>(child)))
                break;
        }
    }
    if (m_currentFrame) {
        // The page and the form take the frame's help context.
        if (auto *frameWidget = dynamic_cast<QWidget *>(m_currentFrame)) {
            page->setProperty("helpContext", frameWidget->property("helpContext"));
            setProperty("helpContext", page->property("helpContext"));
        }
        m_currentFrame->Activate();
    }
}

void TfrmMain::activatePage(int index)
{
    if (pgMain->currentIndex() == index) {
        pageChanged(index);
        return;
    }
    pgMain->setCurrentIndex(index); // currentChanged activates the frame
}

void TfrmMain::loginMenu()
{
    if (Logout())
        Login();
}

void TfrmMain::aboutMenu()
{
    for (int i = 0; i < pgMain->count(); ++i) {
        if (pgMain->tabText(i) == QLatin1String("About")) {
            pgMain->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace zvManager
