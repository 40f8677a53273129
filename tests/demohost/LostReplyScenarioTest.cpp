/*
 * Runs calls that fail through the host's session against the scripted demo server and checks what
 * the caller learns: Unknown when the server may have run the call, Refused when it surely did
 * not. The first test follows single calls of RPCStr, the second crosses a table of losses with a
 * table of typed calls. Faults and answers to boxes are set before the call they belong to,
 * because the boxes open while it runs. In the second test each pass must use up its answers and
 * leave the host signed on, since the next pass shares the same server and session.
 */
#include "DemoScenario.h"

#include "common/dialogs/ModelessDialog.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageFlags.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <utility>

namespace {

using LostReplyScenario = DemoScenario;

// The outcome of one call through the host's session, as a control's wrapper sees it.
zv::CallOutcome outcomeOf(zvDemoHost::DemoSession &session, const QString &rpc, const QString &argument)
{
    try {
        session.RPCStr(rpc, zv::com::Variant(argument));
        return zv::CallOutcome::Done;
    } catch (const zv::com::ComError &e) {
        // Only a ComError is turned into an outcome; an exception of another type leaves the
        // helper and fails the test.
        return zv::CallOutcomeOf(e);
    }
}

} // namespace

TEST_F(LostReplyScenario, TheHostSessionSaysWhetherTheServerMayHaveRunAFailedCall)
{
    zvDemoHost::DemoSession &session = *host->session();
    server.setHandler(QStringLiteral("ZZ ECHO"), [](const zv::testkit::RpcContext &context) {
        return zv::testkit::RpcReply::text(context.request.paramText(1));
    });
    server.setHandler(QStringLiteral("ZZ REFUSE"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::error(3, QStringLiteral("refused"));
    });

    // Run, then the connection closed instead of the reply; the user reconnects.
    server.injectFault({'R', QStringLiteral("ZZ ECHO")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    EXPECT_EQ(outcomeOf(session, QStringLiteral("ZZ ECHO"), QStringLiteral("once")), zv::CallOutcome::Unknown);
    // One entry, not two: after the reconnection the broker must not send the call again, since
    // the server already ran it.
    EXPECT_EQ(argumentsOf(QStringLiteral("ZZ ECHO")), QStringList{QStringLiteral("once")});
    EXPECT_TRUE(host->broker().Connected());

    // The server's own refusal did nothing; the next call goes through.
    EXPECT_EQ(outcomeOf(session, QStringLiteral("ZZ REFUSE"), QString()), zv::CallOutcome::Refused);
    // The fault was used up by the first call, so the same RPC now gets its reply.
    EXPECT_EQ(outcomeOf(session, QStringLiteral("ZZ ECHO"), QStringLiteral("after")), zv::CallOutcome::Done);
}

// Each typed call of the host's session turns the broker's error into its own: the outcome
// goes with it, however the loss ends (reconnected, declined, every attempt failed, Escape in
// the Reconnecting window). Given up, the error names the call in plain words, never the socket's.
TEST_F(LostReplyScenario, EveryTypedCallOfTheHostSessionKeepsTheOutcomeOfItsFailure)
{
    using zv::testkit::Fault;
    enum class Failure { ReplyLost, NeverSent, ServerError };
    enum class Then { Reconnected, Declined, AttemptsFailed, Stopped };
    // The outcome follows from the failure alone: a lost reply is Unknown in all four endings, a
    // call never sent is Refused in all three.
    const struct
    {
        const char *name;
        Failure failure;
        // For the server's error, Reconnected just means that the connection stays, so no box is
        // scripted and no text about a gone connection is expected.
        Then then;
        zv::CallOutcome outcome;
    } rows[] = {
        {"reply lost, reconnected", Failure::ReplyLost, Then::Reconnected, zv::CallOutcome::Unknown},
        {"reply lost, reconnection declined", Failure::ReplyLost, Then::Declined, zv::CallOutcome::Unknown},
        {"reply lost, every attempt failed", Failure::ReplyLost, Then::AttemptsFailed, zv::CallOutcome::Unknown},
        {"never sent, reconnection declined", Failure::NeverSent, Then::Declined, zv::CallOutcome::Refused},
        {"never sent, every attempt failed", Failure::NeverSent, Then::AttemptsFailed, zv::CallOutcome::Refused},
        {"reply lost, Escape in the Reconnecting window", Failure::ReplyLost, Then::Stopped, zv::CallOutcome::Unknown},
        {"never sent, Escape in the Reconnecting window", Failure::NeverSent, Then::Stopped, zv::CallOutcome::Refused},
        {"the server's error", Failure::ServerError, Then::Reconnected, zv::CallOutcome::Refused},
    };
    using Call = std::function<void(zvDemoHost::DemoSession &, const QString &)>;
    const zv::com::Variant argument(QStringLiteral("1"));
    const std::pair<const char *, Call> typedCalls[] = {
        {"RPCStr", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCStr(rpc, argument); }},
        {"RPCText", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCText(rpc, argument); }},
        {"RPCList", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCList(rpc, argument); }},
        {"RPCInt", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCInt(rpc, argument); }},
        {"RPCBool", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCBool(rpc, argument); }},
        {"RPCDate", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCDate(rpc, argument); }},
        {"RPCAsync", [&](zvDemoHost::DemoSession &s, const QString &rpc) { s.RPCAsync(rpc, argument, nullptr, true); }},
    };
    server.setHandler(QStringLiteral("ZZ STORE"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::text(QStringLiteral("1"));
    });
    server.setHandler(QStringLiteral("ZZ REFUSE"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::error(3, QStringLiteral("refused"));
    });
    // Receiver of the queued key presses: Qt drops those still pending when it is destroyed, so
    // none runs after the test's locals are gone.
    QObject context;
    // Looks for the visible window and, until there is one, queues itself again. Waiting in a loop
    // here would block the event loop that has to show the window.
    std::function<void()> pressEscape = [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *notice = qobject_cast<zv::TfrmModelessDialog *>(w);
            if (notice && notice->isVisible()) {
                QTest::keyClick(notice, Qt::Key_Escape);
                return;
            }
        }
        QMetaObject::invokeMethod(&context, pressEscape, Qt::QueuedConnection);
    };
    // Eight rows by seven calls, less the one pair skipped below, make 55 passes.
    for (const auto &row : rows) {
        for (const auto &[callName, call] : typedCalls) {
            // The server's error of an asynchronous call reaches its sink later, by its handle.
            if (row.failure == Failure::ServerError && QLatin1String(callName) == QLatin1String("RPCAsync"))
                continue;
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(callName);
            zvDemoHost::DemoSession &session = *host->session();
            // The poller may still be null here, so the pointer is tested before its cycles are
            // read.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return host->broker().Poller() && host->broker().Poller()->Cycles() >= 1; }));
            QString rpc = QStringLiteral("ZZ STORE");
            if (row.failure == Failure::ServerError) {
                rpc = QStringLiteral("ZZ REFUSE");
            } else if (row.failure == Failure::ReplyLost) {
                server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
            } else {
                server.closeAllConnections();
                // Without this wait the call could start on a connection still open, and would not
                // be the never-sent case.
                ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
            }
            // The server's error keeps the connection, so an answer scripted for it would stay
            // unused and fail the wait at the end of the pass.
            if (row.failure != Failure::ServerError) {
                prompts.answer(row.then == Then::Declined ? zv::ui::IDNO : zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"))
                    .during([&] {
                        // Set while the question is open, after the loss and before the first
                        // attempt. Stopped needs the refusals too: a successful attempt would end
                        // the reconnecting before Escape is pressed.
                        server.setRefuseConnections(row.then == Then::AttemptsFailed || row.then == Then::Stopped);
                        if (row.then == Then::Stopped)
                            QMetaObject::invokeMethod(&context, pressEscape, Qt::QueuedConnection);
                    });
            }
            if (row.then != Then::Reconnected)
                prompts.answer(zv::ui::IDNO, QStringLiteral("signs on later"), QStringLiteral("zvDemoHost"));
            // No row expects Done, so a call that wrongly returns without throwing fails the
            // comparison.
            zv::CallOutcome outcome = zv::CallOutcome::Done;
            QString error;
            try {
                call(session, rpc);
            } catch (const zv::com::ComError &e) {
                outcome = zv::CallOutcomeOf(e);
                error = e.message();
            }
            EXPECT_EQ(outcome, row.outcome);
            if (row.then != Then::Reconnected) {
                EXPECT_EQ(error, zvDemoHost::DemoSession::GoneCallText(rpc, row.outcome));
                EXPECT_FALSE(error.contains(QLatin1String("TCP"))) << qPrintable(error);
            }
            // The host's own box may open after the call has returned; an answer left over would
            // be taken by a later pass.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
            // Must come before the sign-on below, which the server would otherwise refuse.
            server.setRefuseConnections(false);
            if (!host->broker().Connected()) {
                host->setServer(server.address(), server.port(), zv::testkit::DemoDataSet::accessCode(),
                                zv::testkit::DemoDataSet::verifyCode());
                ASSERT_TRUE(host->signOnAgain());
            }
        }
    }
}
