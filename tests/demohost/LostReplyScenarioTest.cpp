#include "DemoScenario.h"

#include "platform/com/ComError.h"
#include "platform/ui/MessageFlags.h"

namespace {

using LostReplyScenario = DemoScenario;

// The outcome of one call through the host's session, as a control's wrapper sees it.
zv::CallOutcome outcomeOf(zvDemoHost::DemoSession &session, const QString &rpc, const QString &argument)
{
    try {
        session.RPCStr(rpc, zv::com::Variant(argument));
        return zv::CallOutcome::Done;
    } catch (const zv::com::ComError &e) {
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
    EXPECT_EQ(argumentsOf(QStringLiteral("ZZ ECHO")), QStringList{QStringLiteral("once")});
    EXPECT_TRUE(host->broker().Connected());

    // The server's own refusal did nothing; the next call goes through.
    EXPECT_EQ(outcomeOf(session, QStringLiteral("ZZ REFUSE"), QString()), zv::CallOutcome::Refused);
    EXPECT_EQ(outcomeOf(session, QStringLiteral("ZZ ECHO"), QStringLiteral("after")), zv::CallOutcome::Done);
}
