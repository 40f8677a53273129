#include "LostReplyFixture.h"
#include "SessionFixture.h"

#include "broker/BrokerSettings.h"
#include "common/update/UpdateTrust.h"
#include "broker/signon/TfrmSignon.h"
#include "common/dialogs/ModelessDialog.h"
#include "common/session/SignOnOffer.h"
#include "manager/TfrObjectRegistry.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrmTemplateDefaults.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace zvManager::test {
namespace {

using zv::ui::IDOK;

const QString kIncompatible = QStringLiteral("Client and server versions are incompatible.");

TEST_F(ManagerTest, SignsOnChecksTheVersionAndShowsTheFrames)
{
    start(hostArguments() << QStringLiteral("-tab=3"));
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1]"));
    EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("About"), QStringLiteral("Object Registry"),
                                          QStringLiteral("Template Registry"), QStringLiteral("Site Parameters"),
                                          QStringLiteral("Shutdown"), QStringLiteral("Monitor")}));
    EXPECT_EQ(main->pgMain->currentIndex(), 3);
    EXPECT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(siteFrame()));
    ASSERT_TRUE(siteFrame()->isBuilt());
    EXPECT_EQ(signon.authCount(), 2); // the empty codes first, then those typed
    EXPECT_EQ(signon.lastAppId(), QStringLiteral("XANQ MANAGER"));

    bool versionAsked = false;
    for (const auto &logged : server.requests()) {
        if (logged.request.rpcName() == QLatin1String("XANQMRPC VERSION"))
            versionAsked = logged.request.paramText(1) == QLatin1String("XANQ");
    }
    EXPECT_TRUE(versionAsked);
    EXPECT_TRUE(prompts.messages().isEmpty());

    // Set ZV_SNAPSHOT_DIR to look at the window.
    const QString dir = qEnvironmentVariable("ZV_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        main->grab().save(dir + QStringLiteral("/zvManagerMain.png"));
}

TEST_F(ManagerTest, AfterSignOnThePagesHaveTheKeyboard)
{
    start(hostArguments());
    ASSERT_TRUE(signedOn());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return QApplication::focusWidget() != nullptr; }));
    // The page tabs, shown as the focus.
    EXPECT_EQ(QApplication::focusWidget(), main->pgMain->tabBar());
    EXPECT_TRUE(main->testAttribute(Qt::WA_KeyboardFocusChange));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(main->pgMain->currentIndex(), 1);
    EXPECT_TRUE(main->findChild<TfrObjectRegistry *>());
    EXPECT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(main->findChild<TfrObjectRegistry *>()));
}

// Signed on to a page with a list, Down goes from the tabs into the page: the list has the
// keyboard, shown, and the keys move in it, with no Tab first.
TEST_F(ManagerTest, AfterSignOnDownGoesIntoThePagesList)
{
    registry.addObject({{".01", "zvDate.zvDates"}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
    registry.addObject({{".01", "zvPatPhoto.Photo"}, {"1", "Patient photo"}, {"2", "1.0"}, {"3", "zvPatPhoto.dll"}});
    start(hostArguments() << QStringLiteral("-tab=1"));
    ASSERT_TRUE(signedOn());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return QApplication::focusWidget() == main->pgMain->tabBar(); }));
    QTest::keyClick(main->pgMain->tabBar(), Qt::Key_Down);
    EXPECT_EQ(main->pgMain->currentIndex(), 1); // Down does not change the page
    auto *list = main->findChild<TfrObjectRegistry *>()->lboxObjects;
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(main->testAttribute(Qt::WA_KeyboardFocusChange));
    const int before = list->currentRow();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_NE(list->currentRow(), before);
    EXPECT_TRUE(list->currentItem());
}

TEST_F(ManagerTest, StartsOnTheFirstPageWithoutATab)
{
    start(hostArguments());
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(main->pgMain->currentIndex(), 0);
    // The site page is built only when it is first shown.
    EXPECT_FALSE(siteFrame()->isBuilt());
    EXPECT_FALSE(main->mnuFileNew->isVisible());
    main->pgMain->setCurrentIndex(tabOf(QStringLiteral("Site Parameters")));
    EXPECT_TRUE(siteFrame()->isBuilt());
}

TEST(ManagerVersionRule, AcceptsAbove11OrPatch2Of11)
{
    const struct
    {
        const char *line;
        bool compatible;
    } cases[] = {
        {"1.1T2", true}, {"1.1T1", false}, {"1.1T12", true}, {"1.2T0", true}, {"1.2", true},
        {"1.0T9", false}, {"2.0V1", true}, {"1.1", false}, {"", false}, {"garbage", false},
        {"1.1V2", true}, {"1.15T0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(TdmodShared::IsCompatibleVersion(QString::fromLatin1(c.line)), c.compatible);
    }
}

TEST_F(ManagerTest, AnOldServerIsRefusedAndTheProgramCloses)
{
    for (const char *version : {"1.1T1", "1.0T5"}) {
        SCOPED_TRACE(version);
        site.setVersion(QString::fromLatin1(version));
        prompts.clearShown();
        prompts.answer(IDOK, kIncompatible);
        start(hostArguments());
        EXPECT_FALSE(main->isVisible());
        EXPECT_FALSE(signedOn());
        EXPECT_EQ(prompts.messages(), QStringList{kIncompatible});
    }
}

TEST_F(ManagerTest, AVersionCallThatFailsCountsAsIncompatible)
{
    server.removeHandler(QStringLiteral("XANQMRPC VERSION"));
    prompts.answer(IDOK, kIncompatible);
    start(hostArguments());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(signedOn());
}

// A server that cannot be reached is said, with a try again: Cancel closes the program,
// Retry connects again (the server may be back by then).
TEST_F(ManagerTest, AServerThatCannotBeReachedIsReportedAndMayBeTriedAgain)
{
    const QString couldNot = QStringLiteral("zvManager could not connect to 127.0.0.1, port ") + port();
    for (const int answer : {zv::ui::IDCANCEL, zv::ui::IDRETRY}) {
        SCOPED_TRACE(answer);
        prompts.clearShown();
        server.setRefuseConnections(true);
        if (answer == zv::ui::IDRETRY) {
            prompts.answer(answer, couldNot).during([&] { server.setRefuseConnections(false); });
            expectSignonDialog();
        } else {
            prompts.answer(answer, couldNot);
        }
        start(hostArguments(), false);
        EXPECT_EQ(main->isVisible(), answer == zv::ui::IDRETRY);
        EXPECT_EQ(signedOn(), answer == zv::ui::IDRETRY);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().first().contains(QLatin1String("Try again?")));
        EXPECT_EQ(prompts.shown().first().flags & 0xF, unsigned(zv::ui::MB_RETRYCANCEL));
        main->close();
    }
}

// A sign-on form left alone closes itself after its idle time: the program says so and offers
// it again, as zvDemoHost does, instead of ending without a word.
TEST_F(ManagerTest, ASignOnThatTimedOutIsOfferedAgain)
{
    for (const int answer : {zv::ui::IDRETRY, zv::ui::IDCANCEL}) {
        SCOPED_TRACE(answer);
        zv::testkit::FakeClock clock;
        prompts.clearShown();
        bool closedItself = false;
        prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
            clock.advance(zv::TfrmSignon::kIdleMs);
            closedItself = !form.isVisible();
        });
        prompts.answer(answer, QStringLiteral("The sign-on timed out"));
        if (answer == zv::ui::IDRETRY)
            expectSignonDialog();
        start(hostArguments(), false);
        EXPECT_TRUE(closedItself);
        EXPECT_EQ(signedOn(), answer == zv::ui::IDRETRY);
        EXPECT_EQ(main->isVisible(), answer == zv::ui::IDRETRY);
        EXPECT_EQ(prompts.messages(), QStringList{zv::TfrmSignon::TimedOutText()});
        EXPECT_TRUE(prompts.messages().first().contains(QLatin1String("60 seconds")));
        main->close();
    }
}

TEST_F(ManagerTest, ATabWithoutAPageIsReportedBeforeSignOnAndTheProgramCloses)
{
    const struct
    {
        QString argument;
        QString message;
    } rows[] = {
        {QStringLiteral("-tab=7"), QStringLiteral("-tab=7: pages 0 to 5 exist")},
        {QStringLiteral("/tab:6"), QStringLiteral("-tab=6: pages 0 to 5 exist")},
        {QStringLiteral("-tab=-1"), QStringLiteral("-tab=-1: pages 0 to 5 exist")},
        {QStringLiteral("-tab=two"), QStringLiteral("-tab=two: pages 0 to 5 exist")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.argument.toStdString());
        prompts.clearShown();
        prompts.answer(IDOK, row.message);
        start(hostArguments() << row.argument, false);
        EXPECT_FALSE(main->isVisible());
        EXPECT_FALSE(signedOn());
        ASSERT_EQ(prompts.messages(), QStringList{row.message});
        EXPECT_EQ(prompts.shown().first().caption, QStringLiteral("Error"));
    }
    EXPECT_EQ(server.acceptedConnections(), 0); // nobody was asked to sign on
}

TEST_F(ManagerTest, CommandLineKeysTakeEitherLeaderAndEitherSeparator)
{
    const QStringList forms[] = {
        {QStringLiteral("-host=127.0.0.1"), QStringLiteral("-port=") + port(), QStringLiteral("-tab=3")},
        {QStringLiteral("/host:127.0.0.1"), QStringLiteral("/port:") + port(), QStringLiteral("/tab:3")},
        {QStringLiteral("-HOST:127.0.0.1"), QStringLiteral("/Port=") + port(), QStringLiteral("-Tab:3")},
        {QStringLiteral("/host=\"127.0.0.1\""), QStringLiteral("-port:\"") + port() + u'"', QStringLiteral("/tab=3")},
        // A key matches when it begins with the name.
        {QStringLiteral("-hostname=127.0.0.1"), QStringLiteral("/portnumber:") + port(), QStringLiteral("-tabindex=3")},
    };
    for (const QStringList &arguments : forms) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        start(arguments);
        EXPECT_TRUE(signedOn());
        EXPECT_EQ(main->pgMain->currentIndex(), 3);
        main->close();
        EXPECT_FALSE(signedOn());
    }
}

TEST_F(ManagerTest, AServerSpecificationSignsOnWithoutTheServerChoice)
{
    start({QStringLiteral("/server=") + kAccessCode + u':' + kVerifyCode + QStringLiteral("@127.0.0.1:") + port()
           + QStringLiteral(":DEMO")},
          false);
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(signon.authCount(), 1);
    EXPECT_EQ(shared->RPCBroker().UserName, kAccessCode);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1 - DEMO]"));
}

TEST_F(ManagerTest, AHostOnTheCommandLineOutranksTheServerSpecification)
{
    start(hostArguments() << QStringLiteral("-server=x:y@192.0.2.1:1:BAD") << QStringLiteral("-uci:ZV"));
    ASSERT_TRUE(signedOn());
    EXPECT_TRUE(shared->RPCBroker().UserName.isEmpty());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1 - ZV]"));
}

TEST_F(ManagerTest, TheToolsMenuComesFromTheIniFileAndRunsWithoutAShell)
{
    QFile ini(programFolder.filePath(QStringLiteral("zvManager.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Other]\nNot=a tool\n[tools]\nTrue Tool=/bin/true a=b\nMissing=/nonexistent/zv-tool --x\n");
    ini.close();
    start(hostArguments());
    ASSERT_TRUE(main->mnuTools->menuAction()->isVisible());
    const QList<QAction *> items = main->mnuTools->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("True Tool"));
    EXPECT_EQ(items[0]->data().toString(), QStringLiteral("/bin/true a=b"));

    main->RunTool(items[0]);
    EXPECT_TRUE(prompts.messages().isEmpty());
    prompts.answer(IDOK, QStringLiteral("Failed to execute /nonexistent/zv-tool --x"));
    main->RunTool(items[1]);
}

TEST_F(ManagerTest, TheInstallationsToolsComeFromTheSystemFolderUnlessTheProgramsFileHasSome)
{
    const QString systemFolder = zv::settings::RegistryStore::systemConfigFolders().first();
    ASSERT_TRUE(QDir().mkpath(systemFolder));
    QFile system(QDir(systemFolder).filePath(QStringLiteral("zvManager.ini")));
    ASSERT_TRUE(system.open(QIODevice::WriteOnly));
    system.write("[Tools]\nSite Tool=/bin/true site\n");
    system.close();
    const struct
    {
        const char *name;
        QByteArray besideProgram;
        const char *firstTool;
    } rows[] = {
        {"no file beside the program", QByteArray(), "Site Tool"},
        {"no Tools section beside the program", QByteArray("[other]\nA=b\n"), "Site Tool"},
        {"Tools beside the program", QByteArray("[tools]\nOwn Tool=/bin/true own\n"), "Own Tool"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile ini(programFolder.filePath(QStringLiteral("zvManager.ini")));
        ini.remove();
        if (!row.besideProgram.isEmpty()) {
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(row.besideProgram);
            ini.close();
        }
        start(hostArguments());
        const QList<QAction *> items = main->mnuTools->actions();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0]->text(), QLatin1String(row.firstTool));
        main->close();
    }
    system.remove();
}

TEST_F(ManagerTest, NoToolsSectionHidesTheToolsMenu)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("[other]\nA=b\n")}) {
        QFile ini(programFolder.filePath(QStringLiteral("zvManager.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(content);
        ini.close();
        start(hostArguments());
        EXPECT_FALSE(main->mnuTools->menuAction()->isVisible());
        main->close();
    }
}

// Where updates may register or run files from is this server's default source path and the
// installation's trusted sources: known from sign-on on, forgotten at logout.
TEST_F(ManagerTest, SignOnPassesOnWhereUpdatesMayComeFrom)
{
    zv::WriteSetting(zv::ssSettings, QStringLiteral("TrustedSources"), QStringLiteral(" /srv/extra ; https://mirror.example.org/zv"));
    site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/srv/objects"));
    start(hostArguments() << QStringLiteral("-tab=3")); // a page that reads no path itself
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/srv/objects"));
    EXPECT_EQ(zv::CurrentUpdateSources().trustedSources,
              (QStringList{QStringLiteral("/srv/extra"), QStringLiteral("https://mirror.example.org/zv")}));

    site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/srv/other"));
    QString whileSignedOff = QStringLiteral("not signed off");
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        whileSignedOff = zv::CurrentUpdateSources().defaultSource;
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccessCode);
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    main->mnuFileLogout->trigger();
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(whileSignedOff, QString());
    EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/srv/other"));
    zv::DeleteSetting(zv::ssSettings, QStringLiteral("TrustedSources"));
}

TEST_F(ManagerTest, LogoutSignsOnAgainToTheSameServer)
{
    start(hostArguments() << QStringLiteral("-tab=3"));
    ASSERT_TRUE(siteFrame()->isBuilt());
    // Servers are listed, but the server of this session is known: the list is not offered.
    zv::WriteSetting(zv::ssServers, QStringLiteral("One"), QStringLiteral("192.0.2.1:9000:"));
    zv::WriteSetting(zv::ssServers, QStringLiteral("Two"), QStringLiteral("192.0.2.2:9000:"));
    const int auths = signon.authCount();
    bool signedOffMeanwhile = false;
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        signedOffMeanwhile = !siteFrame()->isBuilt() && main->windowTitle() == QStringLiteral("Zovanti System Management");
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccessCode);
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    main->mnuFileLogout->trigger();
    EXPECT_TRUE(signedOffMeanwhile);
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(signedOn());
    EXPECT_GT(signon.authCount(), auths);
    EXPECT_EQ(shared->RPCBroker().Port(), server.port());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1]"));
    EXPECT_TRUE(siteFrame()->isBuilt());
    zv::DeleteSetting(zv::ssServers, QStringLiteral("One"));
    zv::DeleteSetting(zv::ssServers, QStringLiteral("Two"));
}

TEST_F(ManagerTest, SigningOnAgainAsksForTheCodesTheCommandLineGave)
{
    start({QStringLiteral("/server=") + kAccessCode + u':' + kVerifyCode + QStringLiteral("@127.0.0.1:") + port()
           + QStringLiteral(":DEMO")},
          false);
    ASSERT_TRUE(signedOn());
    // The codes of the first session are not used again; the server and its UCI are.
    expectSignonDialog();
    main->mnuFileLogout->trigger();
    ASSERT_TRUE(signedOn());
    EXPECT_TRUE(shared->RPCBroker().UserName.isEmpty());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1 - DEMO]"));
}

TEST_F(ManagerTest, AServerChosenFromTheListIsKeptForTheNextSignOn)
{
    zv::WriteSetting(zv::ssServers, QStringLiteral("Only"), QStringLiteral("127.0.0.1:") + port() + QStringLiteral(":ZV"));
    start({});
    ASSERT_TRUE(signedOn());
    zv::DeleteSetting(zv::ssServers, QStringLiteral("Only"));
    // The list is empty now; the server of the last session is still known.
    expectSignonDialog();
    main->mnuFileLogout->trigger();
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zovanti System Management [127.0.0.1 - ZV]"));
}

// Every page is opened, so the server knows the sessions too.
using ManagerWindowTest = SessionTest;

// Until the user has moved or sized the window it opens where every page shows whole (within
// the screen); then it opens where the user left it.
TEST_F(ManagerWindowTest, OpensWithEveryPageWholeAndThenWhereTheUserLeftIt)
{
    zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, kManagerKey).deleteKey(QStringLiteral("Window"));
    registry.addObject({{".01", "zvDate.zvDates"}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
    start(hostArguments() << QStringLiteral("-tab=1"));
    ASSERT_TRUE(signedOn());
    const QSize opening = main->openingSize();
    const QRect area = main->screen()->availableGeometry();
    // Its opening size as far as the screen takes it, frame and all.
    const auto opensWhole = [&] {
        EXPECT_TRUE(area.contains(main->frameGeometry()));
        EXPECT_EQ(main->size(), opening.boundedTo(main->size()));
        EXPECT_GE(main->width(), std::min(opening.width(), area.width() - 40));
        EXPECT_GE(main->height(), std::min(opening.height(), area.height() - 80));
    };
    opensWhole();
    // Wide enough for the object page's eleven setting tabs side by side.
    EXPECT_GT(opening.width(), 632);

    main->resize(opening);
    auto *objects = main->findChild<TfrObjectRegistry *>();
    ASSERT_TRUE(objects && objects->lboxObjects->count() > 0);
    objects->lboxObjects->setCurrentRow(0); // the settings show once an object is chosen
    for (int page = 0; page < main->pgMain->count(); ++page) {
        main->pgMain->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QList<QTabWidget *> tabWidgets = main->pgMain->currentWidget()->findChildren<QTabWidget *>();
        for (QTabWidget *tabs : tabWidgets + QList<QTabWidget *>{main->pgMain}) {
            if (!tabs->isVisible())
                continue;
            SCOPED_TRACE((main->pgMain->tabText(page) + QLatin1Char('/') + tabs->objectName()).toStdString());
            EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->tabBar()->width());
        }
    }

    // Moved and sized, then closed: the next start takes that place.
    const QRect chosen(QPoint(area.left() + 20, area.top() + 30), QSize(700, 520).boundedTo(area.size()));
    main->setGeometry(chosen);
    main->mnuFileExit->trigger();
    ASSERT_FALSE(main->isVisible());
    start(hostArguments());
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(main->geometry(), chosen);

    // A place no screen shows any more is not taken.
    zv::settings::RegistryStore store(zv::settings::RegistryRoot::CurrentUser, kManagerKey);
    store.writeInteger(QStringLiteral("Window"), QStringLiteral("Left"), area.right() + 5000);
    main.reset();
    start(hostArguments());
    opensWhole();
}

TEST_F(ManagerTest, ExitSignsOffAndClosesTheProgram)
{
    start(hostArguments());
    ASSERT_TRUE(signedOn());
    main->mnuFileExit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(signedOn());
}

} // namespace
} // namespace zvManager::test

namespace zvManager::test {
namespace {

// A connection the broker gives up for good is said once, in one box that also tells what
// became of the request that met the loss, and the sign-on opens again: the user is never
// left on a page that looks signed on, and the user's own Cancel is no server fault.
TEST_F(ManagerTest, AConnectionThatCannotBeHadBackIsToldOnceAndTheSignOnOpensAgain)
{
    enum class Lost { ReplyLostDeclined, AttemptsFailed, SignonCancelled, AttemptsStopped };
    const struct
    {
        const char *name;
        Lost lost;
        QStringList says;
        bool serverFault;
    } rows[] = {
        {"declined after the server had read the request", Lost::ReplyLostDeclined,
         {QStringLiteral("you chose not to reconnect"), QStringLiteral("had reached the server"),
          QStringLiteral("The request:  XANQMRPC GETPAR - It had reached the server")},
         false},
        {"every attempt failed", Lost::AttemptsFailed,
         {QStringLiteral("could not be re-established"), QStringLiteral("was not sent to the server"),
          QStringLiteral("Details:  Connect - ")},
         true},
        {"the reconnection's sign-on was cancelled", Lost::SignonCancelled,
         {QStringLiteral("the sign-on was cancelled"), QStringLiteral("was not sent to the server")}, false},
        {"the attempts were stopped", Lost::AttemptsStopped,
         {QStringLiteral("you stopped the attempts"), QStringLiteral("was not sent to the server"),
          QStringLiteral("The request:  XANQMRPC GETPAR - Not connected to the server")},
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start(hostArguments());
        ASSERT_TRUE(signedOn());
        // The poller's first Query is answered slowly, as on a loaded machine.
        server.injectFault({'Q'}, zv::testkit::Fault::delayed(700));
        // The broker's pauses pass at once on a clock put in only where no request is answered
        // on a live connection: put in with the poller's Query under way, the Query would time
        // out at once, and on it any Query answered slower than a few real slices would, leaving
        // the next request to reach the server while it still answers the Query.
        std::optional<zv::testkit::FakeClock> clock;
        prompts.clearShown();
        const QString question = QStringLiteral("Do you wish to reconnect");
        QObject context;
        std::function<void()> pressCancel = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *notice = qobject_cast<zv::TfrmModelessDialog *>(window);
                if (notice && notice->isVisible() && notice->btnCancel && notice->btnCancel->isEnabled()) {
                    notice->btnCancel->click();
                    return;
                }
            }
            QMetaObject::invokeMethod(&context, pressCancel, Qt::QueuedConnection);
        };
        switch (row.lost) {
        case Lost::ReplyLostDeclined:
            server.injectFault({'R', QStringLiteral("XANQMRPC GETPAR")},
                               zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
            prompts.answer(zv::ui::IDNO, question);
            break;
        case Lost::AttemptsFailed:
            prompts.answer(zv::ui::IDYES, question).during([&] {
                clock.emplace();
                server.setRefuseConnections(true);
            });
            break;
        case Lost::SignonCancelled:
            prompts.answer(zv::ui::IDYES, question);
            prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &form) {
                QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            });
            break;
        case Lost::AttemptsStopped:
            prompts.answer(zv::ui::IDYES, question).during([&] {
                clock.emplace();
                server.setRefuseConnections(true);
                QMetaObject::invokeMethod(&context, pressCancel, Qt::QueuedConnection);
            });
            break;
        }
        if (row.lost != Lost::ReplyLostDeclined) {
            // Lost while idle: the request that finds it was never sent. Closed with no Query
            // under way, so the next one finds the loss at once.
            shared->RPCBroker().Lock(true);
            server.closeAllConnections();
            const bool closed = zv::testkit::waitFor([&] { return server.openConnections() == 0; });
            shared->RPCBroker().Unlock();
            ASSERT_TRUE(closed);
        }
        // The one box; behind it the server is back, so the new sign-on can go through, on the
        // real clock again.
        prompts.answer(IDOK, QStringLiteral("The connection to the server was lost")).during([&] {
            clock.reset();
            server.setRefuseConnections(false);
        });
        expectSignonDialog();
        const int auths = signon.authCount();
        // A page's request meets the loss: the default source path is read from the server.
        // The lost reply's empty reads pause on the clock put in once no Query is under way.
        const bool heldBroker = row.lost == Lost::ReplyLostDeclined;
        if (heldBroker) {
            shared->RPCBroker().Lock(true);
            clock.emplace();
        }
        main->mnuFileDefaultSource->trigger();
        if (heldBroker)
            shared->RPCBroker().Unlock();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        EXPECT_TRUE(main->isVisible());
        ASSERT_EQ(prompts.messages().size(), 2) << qPrintable(prompts.messages().join(u'|'));
        const QString told = prompts.messages().at(1);
        for (const QString &part : row.says)
            EXPECT_TRUE(told.contains(part)) << qPrintable(told);
        EXPECT_EQ(told.contains(QLatin1String("Check that the server is running")), row.serverFault) << qPrintable(told);
        EXPECT_TRUE(told.contains(QLatin1String("the sign-on opens again")));
        main->close();
    }
}

// A store whose reply is lost, the user then declining to reconnect: nothing can be read
// back, and the page says so and that it shows what stands after the sign-on; the main form's box
// follows, and it does not call the request one that never reached the server.
TEST_F(SessionTest, AStoreWhoseReplyIsLostWhileTheConnectionIsGoneSaysThePageWaitsForTheSignOn)
{
    const struct
    {
        const char *page;
        const char *rpc;
        const char *told; // the page's words
        std::function<void()> act;
    } rows[] = {
        {"Site Parameters", "XANQMRPC SETPAR",
         "The server did not answer, and the connection to it is gone, so it cannot be told now whether the new value "
         "of Site name was stored. After you sign on again, the page will show it: check it before you save anything "
         "again. The page keeps your entries; after the next sign-on it shows again those that are not on file.",
         [this] {
             TfrSiteParameters *frame = main->findChild<TfrSiteParameters *>();
             frame->findChild<QLineEdit *>(kSiteName)->setText(QStringLiteral("South Clinic"));
             frame->cmdApply->click();
         }},
        {"Template Registry", "XANQMCFG SETTEMPL",
         "The server did not answer, and the connection to it is gone, so it cannot be told now whether the template "
         "%WARD was deleted. After you sign on again, the page will show it: check it before you delete anything again.",
         [this] {
             auto *frame = main->findChild<TfrTemplateRegistry *>();
             frame->lboxTemplates->setCurrentItem(frame->lboxTemplates->findItems(QStringLiteral("%WARD"), Qt::MatchExactly).value(0));
             prompts.answer(zv::ui::IDYES, QStringLiteral("delete the"));
             frame->btnDelete->click();
         }},
        {"Object Registry", "DDR DELETE ENTRY",
         "The server did not answer, and the connection to it is gone, so it cannot be told now whether the registration "
         "of zvDate.zvDates was deleted. After you sign on again, the page will show it: check it before you delete "
         "anything again.\r\n\r\nNot sent until that is known: the notice of the change to the other sessions.",
         [this] {
             auto *frame = main->findChild<TfrObjectRegistry *>();
             frame->lboxObjects->setCurrentItem(frame->lboxObjects->findItems(QStringLiteral("zvDate.zvDates"), Qt::MatchExactly).value(0));
             prompts.answer(zv::ui::IDYES, QStringLiteral("Continuing will remove"));
             frame->btnDelete->click();
         }},
        {"Shutdown", "XANQUTIL MSGLOGIN",
         "The server did not answer, and the connection to it is gone, so it cannot be told whether logins are "
         "disabled. Once you have signed on again, the page shows which they are.",
         [this] { main->findChild<TfrShutdown *>()->chkDisableLogins->click(); }},
    };
    // The sign-on after the loss gets in, logins disabled or not.
    shutdownModule.setMessageBlocksSignOn(false);
    registry.addObject({{".01", "zvDate.zvDates"}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.page);
        templates.setTemplate(QStringLiteral("%WARD"), {QStringLiteral("<Template NAME=\"%WARD\"/>")});
        startOn(QString::fromLatin1(row.page));
        const zv::testkit::FakeClock clock;
        prompts.clearShown();
        server.injectFault({'R', QString::fromLatin1(row.rpc)}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
        prompts.answer(IDOK, QString::fromLatin1(row.told), kLostTitle);
        prompts.answer(IDOK, QStringLiteral("you chose not to reconnect"));
        expectSignonDialog();
        const int auths = signon.authCount();
        row.act();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        // After the command's own question: the reconnection's, the page's words, the loss.
        const QStringList all = prompts.messages();
        ASSERT_GE(all.size(), 3) << qPrintable(all.join(u'|'));
        const QStringList told = all.mid(all.size() - 3);
        EXPECT_TRUE(told.at(0).contains(QLatin1String("Do you wish to reconnect"))) << qPrintable(all.join(u'|'));
        // The box offers the program's sign-on there and then.
        EXPECT_EQ(told.at(1), QString::fromLatin1(row.told) + QStringLiteral("\r\n\r\n") + zv::SignOnNowLine());
        const auto shown = prompts.shown();
        const auto box = std::find_if(shown.begin(), shown.end(), [&](const auto &s) { return s.text == told.at(1); });
        ASSERT_NE(box, shown.end());
        EXPECT_EQ(box->buttons, (QStringList{zv::SignOnAgainButton(), QStringLiteral("OK")}));
        EXPECT_FALSE(told.at(2).contains(QLatin1String("was not sent to the server"))) << qPrintable(told.at(2));
        main->close();
    }
}

// A dialog of the pages open when the connection is given up closes: what it shows can no longer
// be read or changed, and the sign-on waits behind it. One box tells the loss (after the page's
// words on a store whose reply was lost), none names the broker's inner wording, and the
// sign-on follows.
TEST_F(SessionTest, ADialogOpenWhenTheConnectionIsGivenUpClosesAndTheSignOnFollows)
{
    const struct
    {
        const char *name;
        const char *button; // on the Template Registry page
        const char *form;
        const char *told; // the page's words, when a store's reply was lost
        std::function<void(QDialog &)> act;
    } rows[] = {
        {"Default Templates, a store lost", "btnDefaults", "frmTemplateDefaults",
         "cannot be told now whether %IMAGING as the default template of the system was stored",
         [this](QDialog &form) {
             auto &dialog = static_cast<TfrmTemplateDefaults &>(form);
             server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
             dialog.lboxTemplates->setCurrentItem(
                 dialog.lboxTemplates->findItems(QStringLiteral("%IMAGING"), Qt::MatchExactly).value(0));
             dialog.btnApply->click();
         }},
        {"Template Associations, the connection dropped", "btnAssoc", "frmTemplateAssoc", nullptr,
         [this](QDialog &) { server.closeAllConnections(); }},
    };
    shutdownModule.setMessageBlocksSignOn(false);
    server.setPollInterval(1);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        templates.setTemplate(QStringLiteral("%IMAGING"), {QStringLiteral("<Template NAME=\"%IMAGING\"/>")});
        startOn(QStringLiteral("Template Registry"));
        prompts.clearShown();
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
        if (row.told)
            prompts.answer(IDOK, QString::fromLatin1(row.told), kLostTitle);
        prompts.answer(IDOK, QStringLiteral("you chose not to reconnect"));
        expectSignonDialog();
        bool closed = false;
        bool signedOnMeanwhile = true;
        prompts.onForm(QString::fromLatin1(row.form), [&](QDialog &form) {
            row.act(form);
            closed = waitForEvent([&] { return !form.isVisible(); }, 15000);
            signedOnMeanwhile = signedOn();
        });
        const int auths = signon.authCount();
        auto *frame = main->findChild<TfrTemplateRegistry *>();
        frame->findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(signedOnMeanwhile) << "the sign-on waits for the dialog to close";
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        const QStringList all = prompts.messages();
        ASSERT_EQ(all.size(), row.told ? 3 : 2) << qPrintable(all.join(u'|'));
        EXPECT_TRUE(all.front().contains(QLatin1String("Do you wish to reconnect")));
        EXPECT_TRUE(all.back().contains(QLatin1String("you chose not to reconnect"))) << qPrintable(all.back());
        for (const QString &text : all)
            EXPECT_FALSE(text.contains(QLatin1String("No active connection"))) << qPrintable(text);
        main->close();
    }
}

TEST_F(ManagerTest, ALostConnectionNotReconnectedSignsOnAgainToTheSameServer)
{
    server.setPollInterval(1);
    start(hostArguments() << QStringLiteral("-tab=3"));
    ASSERT_TRUE(siteFrame()->isBuilt());
    const int auths = signon.authCount();
    // No reconnection: that is said once, the frames are reset and a new sign-on begins.
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
    prompts.answer(IDOK, QStringLiteral("The connection to the server was lost, and you chose not to reconnect."));
    bool resetMeanwhile = false;
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        resetMeanwhile = !siteFrame()->isBuilt();
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccessCode);
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    server.closeAllConnections();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && siteFrame()->isBuilt(); }, 15000));
    EXPECT_TRUE(resetMeanwhile);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(signedOn());
    EXPECT_EQ(prompts.messages().size(), 2);
}

} // namespace
} // namespace zvManager::test

namespace zvManager::test {
namespace {

TEST_F(ManagerTest, ARightClickOnTheTabsListsThePagesByCaption)
{
    start(hostArguments());
    QTabBar *bar = main->pgMain->tabBar();
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(0).center());
    auto *menu = main->pgMain->findChild<QMenu *>(QStringLiteral("TabPopup"));
    ASSERT_TRUE(menu);
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0]->text(), QStringLiteral("About"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Monitor"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Object Registry"));
    EXPECT_EQ(items[3]->text(), QStringLiteral("Shutdown"));
    EXPECT_EQ(items[4]->text(), QStringLiteral("Site Parameters"));
    EXPECT_EQ(items[5]->text(), QStringLiteral("Template Registry"));
    items[4]->trigger();
    EXPECT_EQ(main->pgMain->currentIndex(), 3);
    EXPECT_TRUE(siteFrame()->isBuilt());
    menu->close();
}

TEST_F(ManagerTest, AboutShowsTheAboutPage)
{
    start(hostArguments() << QStringLiteral("/tab=3"));
    main->mnuHelpAbout->trigger();
    EXPECT_EQ(main->pgMain->tabText(main->pgMain->currentIndex()), QStringLiteral("About"));
    EXPECT_EQ(main->property("helpContext").toInt(), 162);
}

// The launcher starts the utility with the host and port: Cancel on its sign-on ends the
// program, and nothing calls that an error.
TEST_F(ManagerTest, CancelOnTheSignOnClosesTheProgramWithoutAWord)
{
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &form) {
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    start(hostArguments(), false);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return !main->isVisible(); }));
    EXPECT_FALSE(signedOn());
    EXPECT_EQ(prompts.messages(), QStringList());
}

} // namespace
} // namespace zvManager::test
