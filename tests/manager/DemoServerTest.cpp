/*
 * Drives zvManager's main form through its own widgets against a loopback broker server filled
 * with demo data. Each test installs the data on the server, starts the form with a command line
 * that points at the server's port, waits until it has started or closed, and then checks the
 * pages, the server's log or the demo data itself. Dialogs are handled by functions given to the
 * scripted prompts before the click that opens them, since that click returns after the dialog has
 * closed. Messages are recorded by the same prompts, so a test can require that none appeared.
 */
#include "broker/TzvRPCBroker.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMMemo.h"
#include "manager/TdmodShared.h"
#include "broker/TPoll.h"
#include "manager/TfrMonitor.h"
#include "manager/TfrObjectRegistry.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrSiteParameters.h"
#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrTraceLog.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "manager/TfrmTemplateAssoc.h"
#include "manager/TfrmCopyRename.h"
#include "manager/TfrmTemplateDefaults.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/FakeClock.h"
#include "testkit/demo/DemoDataSet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

// What a new user meets: the demo codes sign on and the site page shows the demo site.
TEST(DemoServer, TheDemoUserSignsOnAndSeesTheDemoSite)
{
    // The order of these locals matters at the end of the test: C++ destroys them in reverse, so
    // the main form goes before the shared module it was built with, and both go before the server
    // and the prompts.
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    // The data has to be on the server before the form connects, because sign-on already uses the
    // demo codes.
    demo.install(server);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    // The page is given in the slash form here, while the other tests write -tab=. Codes in
    // -server= let the form sign on without anybody filling in the sign-on form.
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("/tab:3")},
                                 folder.path()});
    main.show();
    // A start that fails hides the form, which also ends the wait. The check of the connection on
    // the next line then tells the two outcomes apart.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    auto *frame = main.findChild<TfrSiteParameters *>();
    // findChild gives null when there is no such page, so the pointer is tested before it is used.
    ASSERT_TRUE(frame && frame->isBuilt());
    // The edit fields of this page carry the parameter's name as their object name, spaces
    // included.
    auto *name = frame->findChild<QLineEdit *>(QStringLiteral("XANQM SITE NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Demo Clinic"));
    // Signing on with valid codes must not raise a single message.
    EXPECT_TRUE(prompts.messages().isEmpty());
    main.close();
}

// The sign-on form's status line names the port the demo server listens on.
TEST(DemoServer, TheSignOnFormShowsThePortTheServerListensOn)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server(0);
    demo.install(server);
    // If the server happened to listen on 9000, a form that showed 9000 whatever its real port
    // would pass unnoticed.
    ASSERT_NE(server.port(), 9000);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    // Only host and port are given, no codes, so the sign-on form has to open and can be read.
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-host=127.0.0.1"),
                                  QStringLiteral("-port=") + QString::number(server.port())},
                                 folder.path()});
    // Filled in by the handler below. If the sign-on form never opens it stays empty and the
    // comparison at the end fails.
    QString shownPort;
    // Registered before the form is shown, because the sign-on form opens while the main form is
    // starting.
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        // Read first, as the click on OK at the end of the handler finishes with the form.
        shownPort = form.findChild<QLabel *>(QStringLiteral("spPort"))->text();
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    EXPECT_TRUE(shared.RPCBroker().Connected());
    EXPECT_EQ(shownPort, QString::number(server.port()));
    main.close();
}

// Both registry pages show the demo's objects and templates.
TEST(DemoServer, TheRegistryPagesShowTheDemoData)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=1")},
                                 folder.path()});
    main.resize(900, 620);
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    auto *registry = main.findChild<TfrObjectRegistry *>();
    // The page chosen with -tab=1 is already loaded when the start is reported, so no further wait
    // is needed.
    ASSERT_TRUE(registry && registry->isLoaded());
    EXPECT_EQ(registry->lboxObjects->count(), 3);
    const auto photo = registry->lboxObjects->findItems(QStringLiteral("zvPatPhoto.PatientPhoto"), Qt::MatchExactly);
    // Exactly one match: a missing object and one listed twice both fail here, before first() is
    // used on the list.
    ASSERT_EQ(photo.size(), 1);
    // Making the item current is enough to fill the fields on the right, and they are read at
    // once.
    registry->lboxObjects->setCurrentItem(photo.first());
    EXPECT_EQ(registry->edtVersion->text(), QStringLiteral("1.4.2.0"));
    EXPECT_EQ(registry->edtSource->text(), QStringLiteral("zvPatPhoto.ocx"));
    // The date service can be retrieved: its file and the one it requires lie in the default
    // source path.
    const auto dates = registry->lboxObjects->findItems(QStringLiteral("zvDate.zvDates"), Qt::MatchExactly);
    ASSERT_EQ(dates.size(), 1);
    registry->lboxObjects->setCurrentItem(dates.first());
    // The folder is taken from the shared module after sign-on, so the files are looked for where
    // zvManager itself would take them from.
    const QDir source(shared.DefaultSourcePath());
    EXPECT_TRUE(source.exists(registry->edtSource->text())) << source.path().toStdString();
    // Each line starts with a file name, with further fields after a semicolon. Section 0 is the
    // name alone: "a.dll;1.0" would give "a.dll".
    for (const QString &line : registry->memRequired->Lines())
        EXPECT_TRUE(source.exists(line.section(u';', 0, 0))) << line.toStdString();

    // Set ZV_SNAPSHOT_DIR to look at the pages.
    const QString dir = qEnvironmentVariable("ZV_SNAPSHOT_DIR");
    // With the variable unset the string is empty and no picture is saved. The checks are the same
    // either way.
    if (!dir.isEmpty()) {
        main.grab().save(dir + QStringLiteral("/zvManagerObjectRegistry.png"));
        // Turns to the third settings page for the second picture.
        registry->pgSettings->setCurrentIndex(2);
        main.grab().save(dir + QStringLiteral("/zvManagerObjectCategories.png"));
    }

    // Page numbers here count from zero like those of -tab=. The page loads during this call,
    // which is why it can be checked on the next lines without waiting.
    main.pgMain->setCurrentIndex(2);
    auto *templates = main.findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(templates && templates->isLoaded());
    EXPECT_EQ(templates->lboxTemplates->count(), 4);
    if (!dir.isEmpty())
        main.grab().save(dir + QStringLiteral("/zvManagerTemplateRegistry.png"));

    // Defaults at the system and at a division.
    prompts.onForm(QStringLiteral("frmTemplateDefaults"), [&dir](QDialog &form) {
        // The cast relies on the form name the handler was registered for, as the prompts hand
        // over a plain QDialog.
        auto &defaults = static_cast<TfrmTemplateDefaults &>(form);
        // The dialog opens on the system level and shows the system's default.
        EXPECT_EQ(defaults.lblTemplate->text(), QStringLiteral("Current Setting:  %CLINIC STANDARD"));
        // Choosing the division level fills the list with divisions, which is what the search
        // below looks through.
        defaults.entityButtons->button(TfrmTemplateDefaults::levelDivision)->click();
        const auto north = defaults.lboxItems->findItems(QStringLiteral("NORTH CLINIC"), Qt::MatchExactly);
        ASSERT_EQ(north.size(), 1);
        defaults.lboxItems->setCurrentItem(north.first());
        // A different template from the system's, which shows that the label follows the division
        // chosen and not the level the dialog opened with.
        EXPECT_EQ(defaults.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
        if (!dir.isEmpty())
            form.grab().save(dir + QStringLiteral("/zvManagerTemplateDefaults.png"));
        // Closes without applying, so the demo data stays as installed.
        form.reject();
    });
    templates->btnDefaults->click();
    prompts.onForm(QStringLiteral("frmTemplateAssoc"), [&dir](QDialog &form) {
        if (!dir.isEmpty())
            form.grab().save(dir + QStringLiteral("/zvManagerTemplateAssoc.png"));
        // Has to close the dialog even when no picture is taken, or the click that opened it would
        // not return.
        static_cast<TfrmTemplateAssoc &>(form).btnOK->click();
    });
    templates->btnAssoc->click();
    EXPECT_TRUE(prompts.messages().isEmpty());
    main.close();
}

// Default Templates by keyboard on the demo data: tabbing into the division list chooses no
// division and loads no setting, so Enter sets nothing; the first Down chooses the first
// division, NORTH CLINIC, and shows its %IMAGING; Alt+C closes.
TEST(DemoServer, TheDefaultTemplatesDivisionListChoosesNothingUntilAnArrowDoes)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=2")},
                                 folder.path()});
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    auto *templates = main.findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(templates && templates->isLoaded());
    // Counts the calls that would store a parameter, from the server's log. The comparison yields
    // true or false and so adds 1 or 0. The log can be emptied, so the result means "since the
    // last clearLog".
    const auto setCalls = [&server] {
        int n = 0;
        for (const auto &logged : server.requests())
            n += logged.request.type == 'R' && logged.request.rpcName() == QLatin1String("XANQMRPC SETPAR");
        return n;
    };

    // Set by the handler and checked after the dialog is gone, which also proves that the handler
    // ran at all.
    bool closed = false;
    prompts.onForm(QStringLiteral("frmTemplateDefaults"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmTemplateDefaults &>(form);
        dialog.activateWindow();
        // Key presses and focus depend on the dialog being the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The entities: Down from System checks Division, which lists the demo's divisions.
        QAbstractButton *system = dialog.entityButtons->button(TfrmTemplateDefaults::levelSystem);
        system->setFocus(Qt::TabFocusReason);
        QTest::keyClick(system, Qt::Key_Down);
        // The arrow key has both moved the focus and checked the button, so the list is filled
        // from here on.
        ASSERT_TRUE(dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision)->isChecked());
        // With a single division, "the first Down chooses the first one" would say little.
        ASSERT_GT(dialog.lboxItems->count(), 1);
        // Tab into the list.
        for (int i = 0; i < 8 && dialog.focusWidget() != dialog.lboxItems; ++i)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        // The loop gives up after eight Tabs, so a tab order that misses the list fails here
        // instead of running on forever.
        ASSERT_EQ(dialog.focusWidget(), dialog.lboxItems);
        // Focus alone must leave the list without a current item, as a current item would count as
        // a chosen division. The checks that follow look at the same state from the selection, the
        // entity, the template group and the label.
        EXPECT_EQ(dialog.lboxItems->currentItem(), nullptr);
        EXPECT_TRUE(dialog.lboxItems->selectedItems().isEmpty());
        EXPECT_TRUE(dialog.EntityText().isEmpty());
        EXPECT_FALSE(dialog.grpTemplates->isEnabled());
        EXPECT_TRUE(dialog.lblTemplate->text().isEmpty());

        // Enter presses Apply, which has nobody to set a template for.
        server.clearLog();
        QTest::keyClick(dialog.lboxItems, Qt::Key_Return);
        EXPECT_EQ(setCalls(), 0);
        // Enter must not close the dialog either.
        EXPECT_TRUE(dialog.isVisible());

        QTest::keyClick(dialog.lboxItems, Qt::Key_Down);
        // Checked first because the next lines use the item without testing it.
        ASSERT_TRUE(dialog.lboxItems->currentItem());
        EXPECT_EQ(dialog.lboxItems->currentItem()->text(), QStringLiteral("NORTH CLINIC"));
        EXPECT_TRUE(dialog.lboxItems->currentItem()->isSelected());
        EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
        // The template list moves along with the label to the division's own setting.
        EXPECT_EQ(dialog.lboxTemplates->currentItem()->text(), QStringLiteral("%IMAGING"));

        // The access key presses the button as a click would, a moment later.
        QTest::keyClick(dialog.lboxItems, Qt::Key_C, Qt::AltModifier);
        // The press comes after keyClick has returned, so the dialog is given time to disappear.
        closed = zv::testkit::waitFor([&] { return !dialog.isVisible(); });
        // If the access key did nothing, the dialog is closed here so that the click which opened
        // it returns and the test can fail properly.
        if (!closed)
            dialog.reject();
    });
    templates->btnDefaults->click();
    EXPECT_TRUE(closed);
    // The log was not cleared again, so this also covers the Down key and closing the dialog.
    EXPECT_EQ(setCalls(), 0);
    EXPECT_TRUE(prompts.messages().isEmpty());
    main.close();
}

// The shutdown and monitor pages show the demo's two workstations; the ward's pages and
// trace answer.
TEST(DemoServer, TheSessionPagesShowTheDemoWorkstations)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=4")},
                                 folder.path()});
    main.resize(900, 620);
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    // Some answers reach the pages through the poller. Waking it each time the condition is tried
    // saves waiting for its next regular turn. The poller is asked for anew every time and may be
    // null.
    const auto waitForEvent = [&](auto cond) {
        return zv::testkit::waitFor([&] {
            if (zv::TPoll *poller = shared.RPCBroker().Poller())
                poller->Wake();
            return cond();
        });
    };
    const QString dir = qEnvironmentVariable("ZV_SNAPSHOT_DIR");

    auto *shutdown = main.findChild<TfrShutdown *>();
    // The session list is loaded together with the page that -tab=4 opened.
    ASSERT_TRUE(shutdown && shutdown->sessionsLoaded());
    // The demo user's own session and the two workstations.
    EXPECT_EQ(shutdown->lvSessions->topLevelItemCount(), 3);
    shutdown->lvSessions->topLevelItem(0)->setSelected(true);
    if (!dir.isEmpty())
        main.grab().save(dir + QStringLiteral("/zvManagerShutdown.png"));

    main.pgMain->setCurrentIndex(5);
    auto *monitor = main.findChild<TfrMonitor *>();
    ASSERT_TRUE(monitor && monitor->sessionsLoaded());
    // One row fewer than on the Shutdown page, which lists three.
    ASSERT_EQ(monitor->lvSessions->topLevelItemCount(), 2);
    QTreeWidgetItem *ward = nullptr;
    // Searches by the workstation name in column 1, so the order of the rows does not matter.
    for (int i = 0; i < 2; ++i) {
        if (monitor->lvSessions->topLevelItem(i)->text(1) == QStringLiteral("WARD-3A"))
            ward = monitor->lvSessions->topLevelItem(i);
    }
    ASSERT_TRUE(ward);
    monitor->lvSessions->setCurrentItem(ward);
    // Selecting the ward sends it a question. The page control stays hidden until the answer has
    // come back, hence the wait.
    ASSERT_TRUE(waitForEvent([&] { return !monitor->pgMonitor->isHidden(); }));
    EXPECT_EQ(monitor->pgMonitor->count(), 4);
    // The first page is asked for once it is opened.
    QTabBar *tabs = monitor->pgMonitor->tabBar();
    // A real click in the middle of the first tab, as a user opens it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(waitForEvent([&] {
        // Both must hold: the page has its table, and its tab carries the image for data that has
        // arrived.
        QTreeWidget *table = monitor->pageTable(monitor->pgMonitor->currentIndex());
        return table && monitor->tabImage(monitor->pgMonitor->currentIndex()) == TfrMonitor::imgData;
    }));
    if (!dir.isEmpty())
        main.grab().save(dir + QStringLiteral("/zvManagerMonitorPage.png"));
    monitor->pgMonitor->setCurrentWidget(monitor->tbTraceLog);
    // The trace comes in after its tab is opened, so the count is awaited and not read once.
    ASSERT_TRUE(waitForEvent([&] { return monitor->frTraceLog->EntryCount() == 4; }));
    monitor->frTraceLog->refresh();
    if (!dir.isEmpty())
        main.grab().save(dir + QStringLiteral("/zvManagerMonitorTrace.png"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    main.close();
}

// The demo server's faults met by a new user: the sign-on's first call and the version check
// each lose their reply once, and Retry signs on.
TEST(DemoServer, ALostReplyWhileSigningOnIsTriedAgainOnTheDemoServer)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;
    const zv::testkit::FakeClock clock; // the broker's pauses pass at once
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    // Each pass signs on from the beginning with its own shared module and form, while the server
    // and its demo data carry over from the first pass to the second.
    for (const char *rpc : {"XANNBRPC AUTH", "XANQMRPC VERSION"}) {
        SCOPED_TRACE(rpc);
        // Empties the record of messages, so the count of one further down holds for each pass by
        // itself.
        prompts.clearShown();
        // The fault is tied to one remote procedure by request type and name, so other calls are
        // answered as usual.
        server.injectFault({'R', QString::fromLatin1(rpc)},
                           zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        // The answer is chosen by a part of the message's text and has to be ready before the form
        // is shown, since the message appears during the start.
        prompts.answer(zv::ui::IDRETRY, QStringLiteral("was lost while zvManager was"));
        TdmodShared shared;
        TfrmDefaultSourcePath sourcePath(shared);
        TfrmMain main(shared, sourcePath,
                      ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=3")},
                                     folder.path()});
        main.show();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
        EXPECT_TRUE(shared.RPCBroker().Connected());
        auto *frame = main.findChild<TfrSiteParameters *>();
        ASSERT_TRUE(frame && frame->isBuilt());
        EXPECT_EQ(frame->findChild<QLineEdit *>(QStringLiteral("XANQM SITE NAME"))->text(), QStringLiteral("Demo Clinic"));
        // One message means that a single Retry was enough. ASSERT guards the use of first() on
        // the next line.
        ASSERT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
        // A lost reply to the version check must not be reported as a version that does not fit.
        EXPECT_FALSE(prompts.messages().first().contains(QLatin1String("incompatible")));
        main.close();
    }
}

// Disable Logins on the demo's Shutdown page, then the connection drops: the demo server
// refuses the reconnection (it admits nobody while logins are disabled), zvManager says the
// change took and how it is undone, and ends; the next start is refused with the same words.
TEST(DemoServer, LoginsDisabledThenTheConnectionDroppedIsToldAsTaken)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    server.setPollInterval(1);
    QTemporaryDir folder;
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    // Both starts use this same command line, so what differs between them is the state of the
    // server.
    const ManagerStartup startup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=4")},
                                 folder.path()};
    {
        // The first run lives in a block of its own: its form and shared module are gone before
        // the second start builds new ones.
        TdmodShared shared;
        TfrmDefaultSourcePath sourcePath(shared);
        TfrmMain main(shared, sourcePath, startup);
        main.show();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
        auto *shutdown = main.findChild<TfrShutdown *>();
        ASSERT_TRUE(shutdown && shutdown->sessionsLoaded());
        shutdown->chkDisableLogins->click();
        // Read from the demo server's side, this proves the setting has arrived before the
        // connection is cut.
        ASSERT_FALSE(demo.shutdown().loginMessage().isEmpty());
        // Both answers are prepared before the connections close: first the offer to reconnect is
        // accepted, then the closing message is confirmed.
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
        prompts.answer(zv::ui::IDOK, QStringLiteral("zvManager closes now."));
        server.closeAllConnections();
        // Waking the poller makes the client use its connection and so notice that it is gone. The
        // form hiding itself is the sign that zvManager has ended, and 15000 replaces the wait's
        // default limit.
        ASSERT_TRUE(zv::testkit::waitFor([&] {
            if (zv::TPoll *poller = shared.RPCBroker().Poller())
                poller->Wake();
            return !main.isVisible();
        }, 15000)) << qPrintable(prompts.messages().join(u'|'));
        // The closing message comes after the offer to reconnect, so it is the last one recorded.
        const QString told = prompts.messages().last();
        EXPECT_TRUE(told.contains(QLatin1String("Logins are now disabled: the Disable Logins set on the Shutdown page has taken")))
            << qPrintable(told);
        // The server's own words for the refusal must be part of what the user is told.
        EXPECT_TRUE(told.contains(demo.shutdown().loginMessage()));
        EXPECT_TRUE(told.contains(QLatin1String("zvDemoServer")));
        EXPECT_FALSE(told.contains(QLatin1String("the sign-on opens again")));
    }
    // Drops the messages of the first run, so that the count at the end belongs to the second
    // start.
    prompts.clearShown();
    prompts.answer(zv::ui::IDOK, QStringLiteral("Logins are disabled on this server"));
    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    TfrmMain main(shared, sourcePath, startup);
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    // Here the wait is meant to end through its second half: the form closes without having
    // started.
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
}

// A rename on the demo's Template Registry page: the default template of the system and of
// NORTH CLINIC both named the template, and both name it under its new name afterwards.
TEST(DemoServer, ARenameMovesTheDefaultsOfTheSystemAndADivision)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;
    const QString kParameter = zv::testkit::TemplateModule::defaultParameter();
    const QString kOld = QStringLiteral("%CLINIC STANDARD");
    const QString kNew = QStringLiteral("%CLINIC MAIN");
    // NORTH CLINIC's default named the same template as the system's.
    QString north;
    // Goes through the entities that have a value for the parameter and keeps one that is not the
    // system. The demo's division is found this way without writing its identifier into the test.
    for (const auto &[entity, value] : demo.site().values(kParameter)) {
        if (entity != QLatin1String("SYS"))
            north = entity;
    }
    ASSERT_FALSE(north.isEmpty());
    // Done on the server's data before the form starts, so the page loads with both defaults
    // already naming the old template.
    demo.site().setValue(kParameter, north, kOld);

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("-tab=2")},
                                 folder.path()});
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    auto *templates = main.findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(templates && templates->isLoaded());
    // value(0) gives null for an empty result, where first() would be undefined. The rename then
    // has no item to work on and the checks below fail.
    templates->lboxTemplates->setCurrentItem(templates->lboxTemplates->findItems(kOld, Qt::MatchExactly).value(0));
    prompts.onForm(QStringLiteral("frmCopyRename"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmCopyRename &>(form);
        dialog.edtTemplate->setText(kNew);
        dialog.btnOK->click();
    });
    // Returns after the dialog has closed, so the outcome can be checked directly.
    templates->btnRename->click();
    // Looks at the stored values on the server and not at the screen, first for the system, then
    // for the division.
    EXPECT_EQ(demo.site().value(kParameter, QStringLiteral("SYS")), kNew);
    EXPECT_EQ(demo.site().value(kParameter, north), kNew);
    // The old name must be gone as well, otherwise this would have been a copy.
    EXPECT_FALSE(demo.templates().templateNames().contains(kOld));
    EXPECT_TRUE(demo.templates().templateNames().contains(kNew));
    EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    // The defaults dialog shows the system's setting under the new name.
    prompts.onForm(QStringLiteral("frmTemplateDefaults"), [&](QDialog &form) {
        EXPECT_EQ(static_cast<TfrmTemplateDefaults &>(form).lblTemplate->text(), QStringLiteral("Current Setting:  ") + kNew);
        form.reject();
    });
    // Opens the dialog afresh, so its label is loaded after the rename.
    templates->btnDefaults->click();
    main.close();
}

} // namespace
} // namespace zvManager::test
