/*
 * Exercises GridListReply, which shows a status text, calls an RPC with one argument and hands
 * back the reply as an optional string. The fixture scripts the RPC's answer and records the
 * status text from inside the call, while the prompts stand in for the user who sees an error. An
 * empty optional means there is nothing to fill a grid with: the call failed, the reply was an
 * error, or the control ended meanwhile.
 */
#include "Objects/shared/control/GridListReply.h"

#include "../SharedFixture.h"

#include "platform/ui/MessageFlags.h"
#include "testkit/host/VisitFixture.h"

using namespace modShared;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

const QString rpc = QStringLiteral("TAVVSK GET");

} // namespace

class GridListReplyTest : public SharedFixture
{
protected:
    // Rpc answers Reply (or fails), noting the status bar's text while it is asked.
    void answer(const FakeReply &Reply)
    {
        // The text has to be caught inside the handler, since it is cleared again by the time
        // GridListReply returns. Reply is captured by value because the handler runs after
        // answer() has returned.
        visit.on(rpc, [this, Reply](const FakeCall &) {
            statusDuringCall = session().statusText();
            return Reply;
        });
    }

    zv::testkit::VisitFixture visit{session()};
    QString statusDuringCall;
};

TEST_F(GridListReplyTest, AListOrAnEmptyOneComesBackUnderTheStatusAndTheStatusClears)
{
    answer(FakeReply::text(QStringLiteral("S^1\r\nS^2\r\n")));
    EXPECT_EQ(GridListReply(QStringLiteral("Loading Skin Tests"), rpc, QStringLiteral("7")), QStringLiteral("S^1\r\nS^2\r\n"));
    EXPECT_EQ(statusDuringCall, QStringLiteral("Loading Skin Tests"));
    EXPECT_EQ(session().statusText(), QString());
    EXPECT_EQ(visit.argumentsOf(rpc), QStringList{"7"});

    // An empty reply is still a list: the optional holds a value, an empty string, which lets a
    // caller tell "no entries" from a failure.
    answer(FakeReply::text(QString()));
    const std::optional<QString> empty = GridListReply(QStringLiteral("Loading"), rpc, QStringLiteral("7"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(GridListReplyTest, AFailedCallAndAnErrorReplyGiveNoListAndAreShown)
{
    answer(FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVSK GET"));
    EXPECT_FALSE(GridListReply(QStringLiteral("Loading"), rpc, QStringLiteral("7")));
    EXPECT_EQ(session().statusText(), QString());

    // The call itself succeeds here; the leading -1 marks the reply as an error, and the text
    // after the caret is what the user is shown.
    answer(FakeReply::text(QStringLiteral("-1^Patient is locked")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Patient is locked"), QStringLiteral("Error"));
    EXPECT_FALSE(GridListReply(QStringLiteral("Loading"), rpc, QStringLiteral("7")));
}

TEST_F(GridListReplyTest, AControlThatEndedDuringTheCallGetsNoListAndShowsNoError)
{
    bool ended = false;
    // The control ends while the call is running, so the predicate turns true only between the
    // request and the handling of its reply.
    visit.on(rpc, [&](const FakeCall &) {
        ended = true;
        return FakeReply::text(QStringLiteral("-1^Patient is locked"));
    });
    EXPECT_FALSE(GridListReply(QStringLiteral("Loading"), rpc, QStringLiteral("7"), [&] { return ended; }));
    EXPECT_EQ(session().statusText(), QString());

    visit.onText(rpc, QStringLiteral("S^1\r\n"));
    EXPECT_FALSE(GridListReply(QStringLiteral("Loading"), rpc, QStringLiteral("7"), [&] { return ended; }));
}
