/*
 * Drives the shutdown page of the manager against a test server and checks three things after each
 * step: what the page shows, what the server's modules hold and which calls were logged. Dialogs
 * open while a button's click is still running, so their answers are queued in the prompts before
 * the click, in the order the dialogs come. The early tests cover the session list, messages,
 * shutdowns and the login switch. The later ones drop the connection or refuse a call and check
 * that the page reads the state back, or says it is unknown, without sending anything twice
 * unasked.
 */
#include "LostReplyFixture.h"
#include "SessionFixture.h"

#include "broker/signon/SignOn.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrmEditMessage.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"
#include "testkit/WaitFor.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zvManager::test {
namespace {

using zv::ui::IDNO;
using zv::ui::IDOK;
using zv::ui::IDYES;

// The message the page stores on the server when its box disables logins. Tests compare it in
// full, because a different login message means that somebody else, or a shutdown, disabled them.
const QString kOffline = QStringLiteral("Application is currently offline.  Please try again later.");

class ShutdownTest : public SessionTest
{
protected:
    // Three workstations share the utility's context, so with the utility's own session the page
    // lists 4. The fourth one runs in another context and must stay off the list; the counts of 4
    // in the tests below rest on this.
    void SetUp() override
    {
        SessionTest::SetUp();
        sessions.addWorkstation(workstation(1501, QStringLiteral("NURSE,ONE")));
        sessions.addWorkstation(workstation(1502, QStringLiteral("DOCTOR,TWO")));
        sessions.addWorkstation(workstation(1503, QStringLiteral("CLERK,THREE")));
        zv::testkit::VirtualWorkstation elsewhere = workstation(1504, QStringLiteral("OTHER,APP"));
        elsewhere.context = QStringLiteral("XANQ OTHER");
        sessions.addWorkstation(elsewhere);
    }

    // Every test starts here. The page is looked up as a child of the main form, which owns it,
    // and it must also be the form's current frame, since the clicks below act on its widgets.
    void openShutdown()
    {
        startOn(QStringLiteral("Shutdown"));
        frame = main->findChild<TfrShutdown *>();
        ASSERT_TRUE(frame);
        ASSERT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(frame));
    }

    // Answers the message dialog: checks what it says, types the text (empty: keeps it) and
    // presses OK. Returns the text it was opened with through shown.
    void expectMessageDialog(const QString &caption, const QString &information, const QString &typed,
                             QString *shown = nullptr)
    {
        // The form opens later, during the click, when this helper has returned. The texts are
        // therefore captured by value, while shown is a plain pointer whose target must still
        // exist at that time.
        prompts.onForm(QStringLiteral("TfrmEditMessage"), [=](QDialog &form) {
            auto &dialog = static_cast<TfrmEditMessage &>(form);
            EXPECT_EQ(dialog.windowTitle(), caption);
            EXPECT_EQ(dialog.lblInformation->text(), information + QStringLiteral("\nClick OK to proceed or Cancel to abort."));
            if (shown)
                *shown = dialog.memMessage->toPlainText();
            // With no text to type, the default message stays and goes out as offered, which is
            // how the shutdown tests check the page's own wording.
            if (!typed.isEmpty())
                dialog.memMessage->setPlainText(typed);
            dialog.cmdOK->click();
        });
    }

    // Replaces the selection instead of adding to it. Each number must be in the list at the time,
    // because rowOf gives null for a session it does not find.
    void select(std::initializer_list<int> numbers)
    {
        frame->lvSessions->clearSelection();
        for (int n : numbers)
            rowOf(frame->lvSessions, n)->setSelected(true);
    }

    // The parameters of the last call of the procedure, as "index subscript=value" texts.
    QStringList lastCall(const QString &rpc) const
    {
        // Each matching request starts the list anew, so the last one wins. A plain parameter has
        // an empty subscript and reads "1 =MESSAGE"; a list entry reads like 3 "UID","1501"=. The
        // result is empty both for a call without parameters and for no call at all, so tests
        // clear the server's log where the difference matters.
        QStringList out;
        for (const auto &logged : server.requests()) {
            if (logged.request.rpcName() != rpc)
                continue;
            out.clear();
            for (const auto &p : logged.request.params) {
                for (const auto &e : p.entries)
                    out << QStringLiteral("%1 %2=%3").arg(p.index).arg(e.subscript, e.value);
            }
        }
        return out;
    }

    // A second workstation signing on with the utility's codes; returns whether it got on.
    bool anotherSignOn()
    {
        // A broker of its own, so the attempt leaves the utility's connection alone.
        zv::TzvRPCBroker broker;
        zv::InstallSignOn(broker);
        broker.Options = zv::opNoDivPrompt;
        broker.RPCContext = QStringLiteral("XANQ ZOVANTI");
        broker.SetServer(QStringLiteral("127.0.0.1"));
        broker.SetPort(server.port());
        broker.UserName = kAccessCode;
        broker.Password = kVerifyCode;
        bool connected = false;
        // A refused sign-on may end in an exception or in a false return; both count as not
        // getting on.
        try {
            connected = broker.ConnectBroker() && broker.Connected();
        } catch (...) {
            connected = false;
        }
        // Disconnects even after success, so that no extra session stays behind on the server.
        broker.DisconnectBroker();
        return connected;
    }

    // Null until openShutdown has found the page; the main form owns it.
    TfrShutdown *frame = nullptr;
};

// Every button has its own access key, none of them the menu bar's, and the key presses it.
TEST_F(ShutdownTest, EveryButtonHasItsOwnAccessKey)
{
    openShutdown();
    QString keys;
    // The keys found so far are collected in a string, so a button that repeats an earlier one's
    // key fails at the second button.
    for (QPushButton *button : {frame->btnSend, frame->btnShutdown, frame->btnStartup}) {
        const QChar key = zv::testkit::mnemonicOf(button->text());
        ASSERT_FALSE(key.isNull()) << button->text().toStdString();
        EXPECT_FALSE(keys.contains(key)) << button->text().toStdString();
        EXPECT_FALSE(QStringLiteral("FTH").contains(key)) << button->text().toStdString();
        keys += key;
    }
    EXPECT_TRUE(zv::testkit::duplicateMnemonics(*main).isEmpty()) << zv::testkit::duplicateMnemonics(*main).join(u'\n').toStdString();
    // The shortcut needs an active window, so the test waits for that before it sends the key.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    bool asked = false;
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [&](QDialog &form) {
        asked = true;
        form.reject();
    });
    // Alt+S must reach the send button: that button opens the message dialog straight away, while
    // a shutdown would ask its question first. The dialog is rejected, so no message goes out.
    QTest::keyClick(main.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return asked; }));
}

TEST_F(ShutdownTest, ListsTheSessionsOfTheFrameworkAndFollowsLoginsAndLogouts)
{
    openShutdown();
    // The utility's own session is one of them; another application's is not.
    EXPECT_EQ(sessionsListed(frame->lvSessions),
              (QStringList{ownSession(), QStringLiteral("1501"), QStringLiteral("1502"), QStringLiteral("1503")}));
    // The own session and 1501 to 1503 make 4; 1504 runs in the other context and is not counted.
    EXPECT_EQ(frame->gboxSessions->title(), QStringLiteral(" Active Sessions (4): "));
    EXPECT_TRUE(server.isSubscribed(ownSession(), QStringLiteral("LOGIN")));
    EXPECT_TRUE(server.isSubscribed(ownSession(), QStringLiteral("LOGOUT")));
    EXPECT_FALSE(frame->chkDisableLogins->isChecked());
    // The box for the selected sessions shows only while something is selected, and a freshly
    // opened page has no selection.
    EXPECT_TRUE(frame->chkSelectedOnly->isHidden());
    EXPECT_EQ(frame->edtDelay->text(), QStringLiteral("1"));
    EXPECT_EQ(main->property("helpContext").toInt(), 225);

    // One login in the utility's context and one outside it. Both arrive as server events while
    // the page is open, without a refresh.
    sessions.addWorkstation(workstation(1505, QStringLiteral("LATE,ONE")));
    zv::testkit::VirtualWorkstation elsewhere = workstation(1506, QStringLiteral("OTHER,TWO"));
    elsewhere.context = QStringLiteral("XANQ OTHER");
    sessions.addWorkstation(elsewhere);
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, 1505) != nullptr; }));
    sessions.removeWorkstation(1502);
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, 1502) == nullptr; }));
    // Checked after the login of 1505 and the logout of 1502 have shown, so a row wrongly added
    // for 1506 has had its chance to appear.
    EXPECT_EQ(rowOf(frame->lvSessions, 1506), nullptr);
    // One session came and one went: 4 + 1 - 1 is 4 again.
    EXPECT_EQ(frame->gboxSessions->title(), QStringLiteral(" Active Sessions (4): "));

    // A new sign-on in the same context logs in, and out again.
    zv::TzvRPCBroker broker;
    // Unlike the workstations above, this is a complete sign-on through a second broker, so the
    // server itself has to report the login and the logout.
    zv::InstallSignOn(broker);
    broker.Options = zv::opNoDivPrompt;
    broker.RPCContext = QStringLiteral("XANQ ZOVANTI");
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetPort(server.port());
    broker.UserName = kAccessCode;
    broker.Password = kVerifyCode;
    ASSERT_TRUE(broker.ConnectBroker());
    // The number is kept before disconnecting, because the last wait still has to look for that
    // row.
    const int other = broker.SessionID;
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, other) != nullptr; }));
    broker.DisconnectBroker();
    ASSERT_TRUE(waitForEvent([&] { return rowOf(frame->lvSessions, other) == nullptr; }));
}

TEST_F(ShutdownTest, AMessageGoesToAllSessionsOrOnlyToTheSelectedOnes)
{
    openShutdown();
    expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to all sessions."),
                        QStringLiteral("Lunch is served"));
    // What went out, and to how many, is confirmed.
    prompts.answer(IDOK, QStringLiteral("Sent to all 4 sessions:\r\n\r\nLunch is served"), QStringLiteral("Send Message"));
    frame->btnSend->click();
    for (int n : {1501, 1502, 1503})
        EXPECT_EQ(sessions.messagesReceived(n), QStringList{QStringLiteral("Message from System Administrator^Lunch is served")}) << n;
    // A message for all sessions has just two parameters, the event and the text behind its title.
    // There is no third one, as a list of sessions would limit who gets it.
    EXPECT_EQ(lastCall(QStringLiteral("XANNBEVT BCAST")),
              (QStringList{QStringLiteral("1 =MESSAGE"), QStringLiteral("2 =Message from System Administrator^Lunch is served")}));

    // Clears the messages noted so far, so that the lists checked below hold the second message
    // alone and 1502 has to come out empty.
    sessions.clearLog();
    select({1501, 1503});
    ASSERT_FALSE(frame->chkSelectedOnly->isHidden());
    frame->chkSelectedOnly->setChecked(true);
    // The line break is typed as a bare line feed but goes out as carriage return and line feed,
    // both in the message and in its confirmation.
    expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to selected sessions."),
                        QStringLiteral("Two lines\nfor you"));
    prompts.answer(IDOK, QStringLiteral("Sent to the 2 selected sessions:\r\n\r\nTwo lines\r\nfor you"),
                   QStringLiteral("Send Message"));
    frame->btnSend->click();
    const QString text = QStringLiteral("Message from System Administrator^Two lines\r\nfor you");
    EXPECT_EQ(sessions.messagesReceived(1501), QStringList{text});
    EXPECT_EQ(sessions.messagesReceived(1503), QStringList{text});
    EXPECT_TRUE(sessions.messagesReceived(1502).isEmpty());
    const QStringList params = lastCall(QStringLiteral("XANNBEVT BCAST"));
    // The event, the text and one UID entry for each of the two sessions make 4. The entries are
    // looked up singly, so their order does not matter.
    ASSERT_EQ(params.size(), 4);
    EXPECT_TRUE(params.contains(QStringLiteral("3 \"UID\",\"1501\"=")));
    EXPECT_TRUE(params.contains(QStringLiteral("3 \"UID\",\"1503\"=")));

    // Nothing selected: the box hides, and although still checked, all sessions are meant.
    frame->lvSessions->clearSelection();
    EXPECT_TRUE(frame->chkSelectedOnly->isHidden());
    EXPECT_TRUE(frame->chkSelectedOnly->isChecked());
    EXPECT_FALSE(frame->selectedOnly());
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [](QDialog &form) {
        EXPECT_TRUE(static_cast<TfrmEditMessage &>(form).lblInformation->text().startsWith(
            QStringLiteral("Enter message to send to all sessions.")));
        form.reject();
    });
    // The earlier messages are still in the log; without clearing it, lastCall would return the
    // previous one and the cancelled send could not be seen.
    server.clearLog();
    frame->btnSend->click();
    EXPECT_TRUE(lastCall(QStringLiteral("XANNBEVT BCAST")).isEmpty()); // cancelled: nothing sent
}

TEST_F(ShutdownTest, AShutdownAnnouncesTheDelayInSecondsAndStartupCancelsIt)
{
    // The delay is typed in minutes and sent in seconds: 1 becomes 60 and 5 becomes 300. The two
    // rows also cover "minute" and "minutes" in the default message.
    const struct
    {
        const char *delay;
        int seconds;
        const char *message;
    } rows[] = {{"1", 60, "Application is shutting down in 1 minute.  Please log off."},
                {"5", 300, "Application is shutting down in 5 minutes.  Please log off."}};
    openShutdown();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.delay);
        frame->edtDelay->setText(QString::fromLatin1(row.delay));
        prompts.answer(IDYES, QStringLiteral("Are you sure you want to initiate a shutdown of Zovanti? "),
                       QStringLiteral("Confirm"));
        // Filled when the dialog opens, during the click on the shutdown button, so it can be
        // compared only after that click.
        QString offered;
        expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                            QStringLiteral("You may modify the default shutdown message below."), QString(), &offered);
        const QString answer = QStringLiteral("Shutdown of all sessions starts in %1 seconds.").arg(row.seconds);
        prompts.answer(IDOK, answer);
        frame->btnShutdown->click();
        EXPECT_EQ(offered, QString::fromLatin1(row.message));
        const zv::testkit::ShutdownRequest request = shutdownModule.shutdown();
        EXPECT_TRUE(request.pending);
        EXPECT_EQ(request.seconds, row.seconds);
        EXPECT_EQ(request.message, QString::fromLatin1(row.message));
        EXPECT_TRUE(request.allSessions);
        // The first parameter joins seconds and message with a caret, as in "300^Application is
        // shutting down in 5 minutes.  Please log off." The second is 1 for all sessions; a
        // shutdown of selected ones sends 0 and a list.
        EXPECT_EQ(lastCall(QStringLiteral("XANQUTIL SDINIT")),
                  (QStringList{QStringLiteral("1 =%1^%2").arg(row.seconds).arg(QString::fromLatin1(row.message)),
                               QStringLiteral("2 =1")}));
        // The server refuses logins while it shuts down; the page reads that back.
        EXPECT_TRUE(frame->chkDisableLogins->isChecked());

        prompts.answer(IDYES, QStringLiteral("Are you sure you want to abort a shutdown of Zovanti? "), QStringLiteral("Confirm"));
        prompts.answer(IDOK, QStringLiteral("Shutdown cancelled for all sessions."));
        // Calls this row's shutdown off, so that the next row starts with nothing pending and
        // logins allowed.
        frame->btnStartup->click();
        EXPECT_FALSE(shutdownModule.shutdown().pending);
        // Calling off for all sessions needs just the flag 1, with no message and no list of
        // sessions.
        EXPECT_EQ(lastCall(QStringLiteral("XANQUTIL SDABORT")), QStringList{QStringLiteral("1 =1")});
        EXPECT_FALSE(frame->chkDisableLogins->isChecked());
    }
}

TEST_F(ShutdownTest, ASelectedShutdownNamesItsSessionsAndEachStepCanBeCancelled)
{
    openShutdown();
    select({1502});
    frame->chkSelectedOnly->setChecked(true);

    // No at the question, then Cancel in the dialog: nothing is sent either time.
    prompts.answer(IDNO, QStringLiteral("initiate a shutdown of selected sessions"));
    frame->btnShutdown->click();
    prompts.answer(IDYES, QStringLiteral("initiate a shutdown of selected sessions"));
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [](QDialog &form) { form.reject(); });
    frame->btnShutdown->click();
    // One SDINIT call would have set pending, so both checks together cover the two refusals
    // above.
    EXPECT_FALSE(shutdownModule.shutdown().pending);
    EXPECT_TRUE(lastCall(QStringLiteral("XANQUTIL SDINIT")).isEmpty());

    prompts.answer(IDYES, QStringLiteral("initiate a shutdown of selected sessions"));
    expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                        QStringLiteral("You may modify the default shutdown message below."), QStringLiteral("Bye now."));
    prompts.answer(IDOK, QStringLiteral("Shutdown of 1 selected session starts in 60 seconds."));
    frame->btnShutdown->click();
    // The flag is 0 and the session follows as a list entry. The typed "Bye now." replaces the
    // default text, while the 60 still comes from the delay box, which holds 1.
    EXPECT_EQ(lastCall(QStringLiteral("XANQUTIL SDINIT")),
              (QStringList{QStringLiteral("1 =60^Bye now."), QStringLiteral("2 =0"), QStringLiteral("3 \"UID\",\"1502\"=")}));
    // A shutdown of selected sessions leaves logins open, unlike one for all sessions, so the box
    // has to stay clear.
    EXPECT_FALSE(frame->chkDisableLogins->isChecked());

    // No at the question leaves the shutdown pending; the Yes that follows calls off the same one.
    prompts.answer(IDNO, QStringLiteral("abort a shutdown of selected sessions"));
    frame->btnStartup->click();
    EXPECT_TRUE(shutdownModule.shutdown().pending);
    prompts.answer(IDYES, QStringLiteral("abort a shutdown of selected sessions"));
    prompts.answer(IDOK, QStringLiteral("Shutdown cancelled for 1 selected session."));
    frame->btnStartup->click();
    // Calling off repeats the selection: the flag 0 and the UID of 1502, so it reaches the session
    // the shutdown named.
    EXPECT_EQ(lastCall(QStringLiteral("XANQUTIL SDABORT")), (QStringList{QStringLiteral("1 =0"), QStringLiteral("2 \"UID\",\"1502\"=")}));
}

TEST_F(ShutdownTest, DisablingLoginsRefusesANewSignOnWithTheMessageUntilAllowedAgain)
{
    openShutdown();
    frame->chkDisableLogins->click();
    EXPECT_EQ(shutdownModule.loginMessage(), kOffline);
    EXPECT_TRUE(frame->chkDisableLogins->isChecked());
    EXPECT_EQ(lastCall(QStringLiteral("XANQUTIL MSGLOGIN")), QStringList{}); // read back without a parameter

    // The second broker shows the server's login message when it is turned away, and that box
    // needs an answer too.
    prompts.answer(IDOK, kOffline);
    EXPECT_FALSE(anotherSignOn());
    EXPECT_EQ(prompts.messages().last(), kOffline);

    frame->chkDisableLogins->click();
    // An empty login message is how the server holds that logins are allowed.
    EXPECT_TRUE(shutdownModule.loginMessage().isEmpty());
    EXPECT_FALSE(frame->chkDisableLogins->isChecked());
    EXPECT_TRUE(anotherSignOn());

    // Another administrator's change shows on the next refresh, without sending anything.
    server.clearLog();
    QStringList reply;
    // Sent past the page, so the page does not learn of it until it is refreshed.
    shared->SharedListCall(QStringLiteral("XANQUTIL MSGLOGIN"), {QStringLiteral("Closed.")}, reply);
    frame->mnuRefresh->trigger();
    EXPECT_TRUE(frame->chkDisableLogins->isChecked());
    // Had the refresh written the state instead of reading it, this text would have been replaced.
    EXPECT_EQ(shutdownModule.loginMessage(), QStringLiteral("Closed."));
}

TEST_F(ShutdownTest, ARefusedRequestIsReportedAndChangesNothingShown)
{
    openShutdown();
    // Without their handlers the server refuses both calls with an error that names the call. They
    // are removed after the page has opened, so opening it is not disturbed.
    server.removeHandler(QStringLiteral("XANQUTIL SDINIT"));
    server.removeHandler(QStringLiteral("XANQUTIL MSGLOGIN"));
    prompts.answer(IDYES, QStringLiteral("initiate a shutdown of Zovanti"));
    expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                        QStringLiteral("You may modify the default shutdown message below."), QString());
    prompts.answer(IDOK, QStringLiteral("XANQUTIL SDINIT"));
    frame->btnShutdown->click();
    EXPECT_FALSE(shutdownModule.shutdown().pending);
    // The edit dialog is a form and does not count among the messages. A third message would mean
    // that the page announced a shutdown that never started.
    ASSERT_EQ(prompts.messages().size(), 2); // the question and the error, no reply box

    // Logins stay as the server has them: the box goes back.
    prompts.answer(IDOK, QStringLiteral("XANQUTIL MSGLOGIN"));
    // The click ticks the box at once; when the call is refused the page has to untick it, since
    // logins are still allowed on the server.
    frame->chkDisableLogins->click();
    EXPECT_FALSE(frame->chkDisableLogins->isChecked());
    EXPECT_TRUE(shutdownModule.loginMessage().isEmpty());
}

// A message, a shutdown or a login switch whose reply is lost: what can be read back is, the
// rest is said to be unknown, and none of them is sent twice unasked.
TEST_F(ShutdownTest, AMessageWhoseReplyIsLostIsNotSentTwiceUnasked)
{
    openShutdown();
    const zv::testkit::FakeClock clock;
    expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to all sessions."),
                        QStringLiteral("Lunch is served"));
    // The server reads and runs the request, then closes the connection instead of replying. The
    // callback queues the answer to the sign-on dialog that comes with the reconnecting.
    loseReply(server, prompts, QStringLiteral("XANNBEVT BCAST"), Drop::CloseAfterRead, [this] { expectSignonDialog(); });
    prompts.answer(IDOK, QStringLiteral("The server did not answer, and it cannot be told whether the message went out; it may "
                                        "well have. It was not sent again."),
                   kLostTitle);
    frame->btnSend->click();
    ASSERT_TRUE(signedOn());
    // One message each shows that the first request did run and that the page did not repeat it
    // after signing on again.
    for (int n : {1501, 1502, 1503})
        EXPECT_EQ(sessions.messagesReceived(n).size(), 1) << n;

    // The same message again asks first; No (the default) sends nothing.
    expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to all sessions."),
                        QStringLiteral("Lunch is served"));
    // The question comes because the text equals that of the message whose fate is unknown; the
    // other text further down goes out without it.
    prompts.answer(IDNO, QStringLiteral("This message may have reached the sessions already"), QStringLiteral("Confirm"));
    server.clearLog();
    frame->btnSend->click();
    EXPECT_EQ(callCount(server, QStringLiteral("XANNBEVT BCAST")), 0);
    // The second button, No, is the default, so pressing Enter by habit sends nothing.
    EXPECT_TRUE(prompts.shown().last().flags & zv::ui::MB_DEFBUTTON2);
    // Another message goes as usual.
    expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to all sessions."),
                        QStringLiteral("Coffee too"));
    prompts.answer(IDOK, QStringLiteral("Sent to all 4 sessions"));
    frame->btnSend->click();
    EXPECT_EQ(callCount(server, QStringLiteral("XANNBEVT BCAST")), 1);
}

TEST_F(ShutdownTest, AShutdownOrALoginSwitchWhoseReplyIsLostIsReadBack)
{
    openShutdown();
    const zv::testkit::FakeClock clock;
    // The utility signs on again after the loss, logins disabled or not.
    shutdownModule.setMessageBlocksSignOn(false);
    // After a lost reply the page compares the login message with that of its shutdown, since a
    // shutdown of all sessions puts its message on the logins. Where this proves nothing, for
    // selected sessions or when the same message was there before, the page has to say that it
    // does not know.
    const struct
    {
        const char *name;
        bool selected;   // a shutdown of the selected sessions leaves logins alone: no trace to read
        Drop drop;
        const char *told;
        bool pending;    // the server holds the shutdown afterwards
        bool shownBefore = false; // logins showed the shutdown's message before it was sent
    } rows[] = {
        {"all sessions, reply lost", false, Drop::CloseAfterRead,
         "The server did not answer, but the shutdown was started: logins now get its message. Startup calls it off.", true},
        // Never read: logins do not get its message, so it was not started.
        {"all sessions, never read", false, Drop::CloseBeforeRead,
         "The server did not answer, and the shutdown was not started: logins do not get its message. You can start it again.",
         false},
        {"selected sessions, reply lost", true, Drop::CloseAfterRead,
         "it cannot be told whether the shutdown went out; it may well have.", true},
        // Its message on the logins already tells nothing of this one.
        {"all sessions, never read, its message shown before", false, Drop::CloseBeforeRead,
         "it cannot be told whether the shutdown went out; it may well have.", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The box ticked in the third row stays ticked, but it has no effect without a selection,
        // so the fourth row goes to all sessions again.
        frame->lvSessions->clearSelection();
        if (row.selected) {
            select({1502});
            frame->chkSelectedOnly->setChecked(true);
        }
        if (row.shownBefore) {
            // Puts the very text that a shutdown with a delay of 1 minute would put there. Finding
            // it after the loss then proves nothing about the request.
            shared->RPCBroker().CallRPC(QStringLiteral("XANQUTIL MSGLOGIN"),
                                        {QStringLiteral("Application is shutting down in 1 minute.  Please log off.")});
            // The page has to know the message before it sends; otherwise it would take the text
            // for a trace of its own shutdown.
            frame->ReadLoginState();
        }
        prompts.answer(IDYES, QStringLiteral("initiate a shutdown of"));
        expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                            QStringLiteral("You may modify the default shutdown message below."), QString());
        loseReply(server, prompts, QStringLiteral("XANQUTIL SDINIT"), row.drop, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QString::fromLatin1(row.told), kLostTitle);
        frame->btnShutdown->click();
        ASSERT_TRUE(signedOn());
        // Drop::CloseAfterRead leaves the shutdown pending, Drop::CloseBeforeRead does not,
        // whatever the page was able to tell about it.
        EXPECT_EQ(shutdownModule.shutdown().pending, row.pending);

        // Where the shutdown cannot be told, another one asks first.
        prompts.answer(IDYES, QStringLiteral("initiate a shutdown of"));
        expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                            QStringLiteral("You may modify the default shutdown message below."), QString());
        // True for the last two rows. There the page asks first and No keeps the count at 0; in
        // the first two the outcome is known, so the second shutdown goes out and the count is 1.
        const bool unsure = row.selected || row.shownBefore;
        if (unsure)
            prompts.answer(IDNO, QStringLiteral("A shutdown may be under way already"));
        else
            prompts.answer(IDOK, QStringLiteral("starts in 60 seconds"));
        // Drops the lost request from the log, so the count covers the second click alone.
        server.clearLog();
        frame->btnShutdown->click();
        EXPECT_EQ(callCount(server, QStringLiteral("XANQUTIL SDINIT")), unsure ? 0 : 1);

        // Each row ends with Startup, even where no shutdown is pending, so that the next one
        // starts from the same state.
        prompts.answer(IDYES, QStringLiteral("abort a shutdown of"));
        prompts.answer(IDOK);
        frame->btnStartup->click();
        EXPECT_FALSE(shutdownModule.shutdown().pending);
        // Here Startup had no shutdown to call off, so the message written by hand still keeps
        // logins disabled. One click on the box clears it.
        if (row.shownBefore)
            frame->chkDisableLogins->click(); // allowed again
        EXPECT_FALSE(frame->chkDisableLogins->isChecked());
    }

    // The login switch: what the server holds after the lost reply is what the box shows.
    frame->lvSessions->clearSelection();
    // The same switch is lost twice. Closed after reading, the server has stored the message and
    // the box must stay ticked; closed before reading, nothing was stored and the box must go
    // back.
    for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
        const bool ran = drop == Drop::CloseAfterRead;
        SCOPED_TRACE(ran ? "switched, reply lost" : "never read");
        loseReply(server, prompts, QStringLiteral("XANQUTIL MSGLOGIN"), drop, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, ran ? QStringLiteral("The server did not answer, but logins are disabled now.")
                                 : QStringLiteral("The server did not answer, and logins are still allowed: nothing was "
                                                  "changed. You can switch them again."),
                       kLostTitle);
        frame->chkDisableLogins->click();
        ASSERT_TRUE(signedOn());
        EXPECT_EQ(shutdownModule.loginMessage(), ran ? kOffline : QString());
        EXPECT_EQ(frame->chkDisableLogins->isChecked(), ran);
        // Switched back only when the first click took effect; otherwise this click would disable
        // logins instead.
        if (ran)
            frame->chkDisableLogins->click(); // allowed again
        EXPECT_TRUE(shutdownModule.loginMessage().isEmpty());
    }
}

// The login switch whose reply went with the connection (No to reconnecting): signed on from
// its box, the state is read at once and said, and the box shows it.
TEST_F(ShutdownTest, ALoginSwitchLostWithTheConnectionIsSaidOnceSignedOnFromTheBox)
{
    openShutdown();
    const zv::testkit::FakeClock clock;
    // Lets the utility sign on again although its own switch may just have disabled logins.
    shutdownModule.setMessageBlocksSignOn(false);
    for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
        const bool ran = drop == Drop::CloseAfterRead;
        SCOPED_TRACE(ran ? "switched, reply lost" : "never read");
        server.injectFault({'R', QStringLiteral("XANQUTIL MSGLOGIN")}, zv::testkit::Fault::dropping(drop));
        const QString told = ran ? QStringLiteral("The server did not answer, but logins are disabled now.")
                                 : QStringLiteral("The server did not answer, and logins are still allowed: nothing was "
                                                  "changed. You can switch them again.");
        // Queues the No to reconnecting with the text that the state is unknown, then the sign-on
        // from the box and the text told once the state has been read.
        declineReconnecting(prompts, QStringLiteral("cannot be told whether logins are disabled"), told,
                            [this] { expectSignonDialog(); });
        server.clearLog();
        frame->chkDisableLogins->click();
        ASSERT_TRUE(signedOn());
        // A request closed before reading is not logged, so it leaves just the later read, 1 call.
        // Closed after reading, the switch and the read make 2. A higher count would mean that the
        // switch was sent again.
        EXPECT_EQ(callCount(server, QStringLiteral("XANQUTIL MSGLOGIN")), ran ? 2 : 1) << "sent once, then read";
        EXPECT_EQ(shutdownModule.loginMessage(), ran ? kOffline : QString());
        EXPECT_EQ(frame->chkDisableLogins->isChecked(), ran);
        if (ran)
            frame->chkDisableLogins->click(); // allowed again
        EXPECT_TRUE(shutdownModule.loginMessage().isEmpty());
    }
}

// Startup whose reply is lost: the request may have gone, so it is said to be unknown and not
// sent again; the page shows the login state the server holds afterwards.
TEST_F(ShutdownTest, ACallingOffWhoseReplyIsLostIsToldAndNotSentAgain)
{
    openShutdown();
    const zv::testkit::FakeClock clock;
    shutdownModule.setMessageBlocksSignOn(false);
    for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
        const bool ran = drop == Drop::CloseAfterRead;
        SCOPED_TRACE(ran ? "called off, reply lost" : "never read");
        // Each pass starts a real shutdown first, so there is something to call off and the box
        // starts out ticked.
        prompts.answer(IDYES, QStringLiteral("initiate a shutdown of"));
        expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                            QStringLiteral("You may modify the default shutdown message below."), QString());
        prompts.answer(IDOK, QStringLiteral("starts in 60 seconds"));
        frame->btnShutdown->click();
        ASSERT_TRUE(shutdownModule.shutdown().pending);
        ASSERT_TRUE(frame->chkDisableLogins->isChecked());

        prompts.answer(IDYES, QStringLiteral("abort a shutdown of"));
        loseReply(server, prompts, QStringLiteral("XANQUTIL SDABORT"), drop, [this] { expectSignonDialog(); });
        prompts.answer(IDOK,
                       QStringLiteral("The server did not answer, and it cannot be told whether the request to call the "
                                      "shutdown off went out; it may well have. It was not sent again."),
                       kLostTitle);
        // The count below then covers the one click on Startup, including anything sent after the
        // new sign-on.
        server.clearLog();
        frame->btnStartup->click();
        ASSERT_TRUE(signedOn());
        // Read but unanswered, the request is logged once and the shutdown is gone. Never read, it
        // is not logged at all and the shutdown is still pending; the page says the same in both
        // cases.
        EXPECT_EQ(callCount(server, QStringLiteral("XANQUTIL SDABORT")), ran ? 1 : 0);
        EXPECT_EQ(shutdownModule.shutdown().pending, !ran);
        // The login message read again: a shutdown still under way shows as logins disabled.
        EXPECT_EQ(frame->chkDisableLogins->isChecked(), !ran);

        // The shutdown survived the lost request, so it is called off here with a reply that
        // arrives.
        if (!ran) {
            prompts.answer(IDYES, QStringLiteral("abort a shutdown of"));
            prompts.answer(IDOK);
            frame->btnStartup->click();
        }
        ASSERT_FALSE(shutdownModule.shutdown().pending);
    }
}

// An error reply without a word names what the server refused and the call; nothing shown
// changes (the login box goes back, no message is reported sent).
TEST_F(ShutdownTest, ARefusalWithoutAWordNamesWhatWasRefused)
{
    openShutdown();
    // Names the click that each row makes. The loop needs it twice, once to queue the dialogs that
    // come before the call and once to press the button.
    enum class Command { DisableLogins, Message, Shutdown, Startup };
    const struct
    {
        const char *name;
        Command command;
        const char *rpc;
        const char *refused;
    } rows[] = {
        {"disable logins", Command::DisableLogins, "XANQUTIL MSGLOGIN", "disable logins"},
        {"send a message", Command::Message, "XANNBEVT BCAST", "send the message"},
        {"start a shutdown", Command::Shutdown, "XANQUTIL SDINIT", "start the shutdown"},
        {"call it off", Command::Startup, "XANQUTIL SDABORT", "call the shutdown off"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString rpc = QString::fromLatin1(row.rpc);
        // The first call of the row's procedure gets an error reply without any text. It is set up
        // anew in each row, since every command uses another procedure.
        failNthCall(server, prompts, rpc, 1, StepFailure::WordlessErrorReply, [] {});
        // Forgets the boxes of the previous row, so that the messages examined below belong to
        // this command alone.
        prompts.clearShown();
        // The dialogs before the call are queued here, ahead of the refusal, because answers are
        // used in order. The login switch has none: it calls the server directly.
        switch (row.command) {
        case Command::DisableLogins:
            break;
        case Command::Message:
            expectMessageDialog(QStringLiteral("Send Message"), QStringLiteral("Enter message to send to all sessions."),
                                QStringLiteral("Lunch is served"));
            break;
        case Command::Shutdown:
            prompts.answer(IDYES, QStringLiteral("initiate a shutdown of"));
            expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                                QStringLiteral("You may modify the default shutdown message below."), QString());
            break;
        case Command::Startup:
            prompts.answer(IDYES, QStringLiteral("abort a shutdown of"));
            break;
        }
        const QString told = wordlessRefusal(QString::fromLatin1(row.refused), rpc);
        prompts.answer(IDOK, told);
        switch (row.command) {
        case Command::DisableLogins: frame->chkDisableLogins->click(); break;
        case Command::Message: frame->btnSend->click(); break;
        case Command::Shutdown: frame->btnShutdown->click(); break;
        case Command::Startup: frame->btnStartup->click(); break;
        }
        EXPECT_EQ(prompts.messages().last(), told);
        for (const QString &message : prompts.messages())
            EXPECT_FALSE(message.contains(QLatin1String("Remote Procedure Call"))) << message.toStdString();
        // Nothing may have changed on the page or on the server, whichever command was refused. It
        // also means that each row starts from the same state.
        EXPECT_FALSE(frame->chkDisableLogins->isChecked());
        EXPECT_TRUE(shutdownModule.loginMessage().isEmpty());
        EXPECT_FALSE(shutdownModule.shutdown().pending);
        for (int n : {1501, 1502, 1503})
            EXPECT_TRUE(sessions.messagesReceived(n).isEmpty()) << n;
    }
}

TEST_F(ShutdownTest, TheDelayBoxTakesDigitsOnlyTypedOrPastedAndAShutdownRefusesNoDelay)
{
    openShutdown();
    QLineEdit *delay = frame->edtDelay;
    delay->clear();
    // Of the typed characters just 1 and 2 are digits, so the box reads 12; the minus and the
    // point are dropped as well.
    QTest::keyClicks(delay, QStringLiteral("a1-2.b"));
    EXPECT_EQ(delay->text(), QStringLiteral("12"));
    delay->clear();
    // The digits in the pasted text are 9, 8, 7 and 6. The box takes three, so it keeps 987 and
    // drops the 6.
    QGuiApplication::clipboard()->setText(QStringLiteral("x9 y8^z7w6"));
    delay->paste();
    EXPECT_EQ(delay->text(), QStringLiteral("987"));

    // No delay is never taken for a minute behind the user's back: the shutdown is refused,
    // naming the range, before anything is asked or sent, and the box keeps what it holds.
    for (const char *text : {"", "0", "000"}) {
        SCOPED_TRACE(text);
        delay->setText(QString::fromLatin1(text));
        // Setting the text from code does not emit this signal, so it is sent by hand. A box that
        // corrected itself on leaving would turn the empty text into a number here.
        Q_EMIT delay->editingFinished();
        EXPECT_EQ(delay->text(), QString::fromLatin1(text));
        prompts.answer(IDOK, QStringLiteral("Minutes to Shutdown must be a whole number from 1 to 999."));
        server.clearLog();
        frame->btnShutdown->click();
        EXPECT_EQ(delay->text(), QString::fromLatin1(text));
        EXPECT_TRUE(lastCall(QStringLiteral("XANQUTIL SDINIT")).isEmpty());
    }
    // One refusal for each of the three texts. Any confirmation question would have raised the
    // count.
    EXPECT_EQ(prompts.messages().size(), 3); // the refusals, no question
    delay->setText(QStringLiteral("999"));
    prompts.answer(IDYES, QStringLiteral("initiate a shutdown"));
    expectMessageDialog(QStringLiteral("Edit Shutdown Message"),
                        QStringLiteral("You may modify the default shutdown message below."), QString());
    // The upper end of the range: 999 minutes are 999 * 60 = 59940 seconds.
    prompts.answer(IDOK, QStringLiteral("59940 seconds"));
    frame->btnShutdown->click();
    EXPECT_EQ(shutdownModule.shutdown().seconds, 999 * 60);
}

TEST_F(ShutdownTest, ASelectionNeitherMovesTheButtonsNorSqueezesTheNames)
{
    openShutdown();
    // Lets the pending layout work finish, so that the positions noted next are the settled ones.
    // The same is needed after the selection, or the comparison would pass before the box had
    // taken its room.
    QCoreApplication::processEvents();
    const QRect send = frame->btnSend->geometry();
    const QRect startup = frame->btnStartup->geometry();
    select({1501});
    ASSERT_FALSE(frame->chkSelectedOnly->isHidden());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->btnSend->geometry(), send);
    EXPECT_EQ(frame->btnStartup->geometry(), startup);

    // User and Station share the room the other columns leave; the names fit.
    QHeaderView *header = frame->lvSessions->header();
    // The width needed is that of the longest text in the column, its header included. The column
    // must be wider than this, which leaves some room beside the text.
    const QFontMetrics metrics = frame->lvSessions->fontMetrics();
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        int widest = metrics.horizontalAdvance(frame->lvSessions->headerItem()->text(column));
        for (int i = 0; i < frame->lvSessions->topLevelItemCount(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(frame->lvSessions->topLevelItem(i)->text(column)));
        EXPECT_GT(header->sectionSize(column), widest);
    }
    EXPECT_GT(header->sectionSize(0), 100);
    // The columns together fill the viewport exactly: less would leave a gap at the right, more
    // would need sideways scrolling.
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += header->sectionSize(column);
    EXPECT_EQ(total, frame->lvSessions->viewport()->width());
}

// Logging out after this page disabled logins would lock the administrator out: it asks.
TEST_F(ShutdownTest, LoggingOutAfterDisablingLoginsHereAsksFirst)
{
    const QString question = QStringLiteral("Logins are disabled. You will not be able to sign on again until they are enabled. "
                                            "Log out anyway?");
    openShutdown();
    frame->chkDisableLogins->click();
    ASSERT_TRUE(frame->chkDisableLogins->isChecked());
    // No must keep everything as it was: Logout reports false, the utility stays signed on and the
    // logins stay disabled.
    prompts.answer(IDNO, question, QStringLiteral("Confirm"));
    EXPECT_FALSE(main->Logout());
    EXPECT_TRUE(signedOn());
    EXPECT_EQ(shutdownModule.loginMessage(), kOffline);

    // Allowed again meanwhile by another administrator: nothing to ask.
    QStringList reply;
    // An empty message allows logins again. The page has not been refreshed and its box is still
    // ticked, so the absence of a question shows that the server's state counts here, not the box.
    shared->SharedListCall(QStringLiteral("XANQUTIL MSGLOGIN"), {QString()}, reply);
    EXPECT_TRUE(main->Logout());
    EXPECT_FALSE(signedOn());

    // Disabled by someone else, there is nothing to warn about either.
    expectSignonDialog();
    main->Login();
    ASSERT_TRUE(signedOn());
    ASSERT_EQ(main->currentFrame(), static_cast<IManagerFrame *>(frame));
    // The box is ticked after the refresh, but the message is not one this page has set, so
    // leaving asks nothing.
    shared->SharedListCall(QStringLiteral("XANQUTIL MSGLOGIN"), {QStringLiteral("Closed.")}, reply);
    frame->mnuRefresh->trigger();
    ASSERT_TRUE(frame->chkDisableLogins->isChecked());
    EXPECT_TRUE(frame->MayClose());

    // Allowed and disabled again here: Yes logs out all the same.
    frame->chkDisableLogins->click();
    frame->chkDisableLogins->click();
    ASSERT_EQ(shutdownModule.loginMessage(), kOffline);
    prompts.answer(IDYES, question, QStringLiteral("Confirm"));
    EXPECT_TRUE(main->Logout());
    EXPECT_FALSE(signedOn());
}

TEST_F(ShutdownTest, ResetForgetsTheSessionsUntilThePageIsShownAgain)
{
    openShutdown();
    select({1501});
    // Clearing the list drops the selection as well, so the box for the selected sessions has to
    // hide with it.
    frame->Reset();
    EXPECT_EQ(frame->lvSessions->topLevelItemCount(), 0);
    EXPECT_FALSE(frame->sessionsLoaded());
    EXPECT_TRUE(frame->chkSelectedOnly->isHidden());
    // Showing the page loads the sessions anew: the own one and 1501 to 1503.
    frame->Activate();
    EXPECT_EQ(frame->lvSessions->topLevelItemCount(), 4);
}

} // namespace
} // namespace zvManager::test
