/*
 * Checks the answers a VisitFixture gives to remote calls made through the FakeSession it is built
 * on. The tests send calls by name through the session, then compare the replies with the
 * fixture's public fields, which both feed replies and record changes. The fixture also keeps a
 * call log, so expected names and counts depend on the calls made earlier in the same test.
 */
#include "testkit/host/VisitFixture.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using zv::com::Variant;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;
using zv::testkit::FakeSession;
using zv::testkit::VisitFixture;

namespace {

class VisitFixtureTest : public ::testing::Test
{
protected:
    // Must stay declared before visit: members are initialised in declaration order, and visit's
    // initialiser dereferences this pointer.
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    VisitFixture visit{*session};
};

} // namespace

TEST_F(VisitFixtureTest, AnswersTheStandardCallsAndLogsThem)
{
    visit.userParams.insert(QStringLiteral("Caption-Facility"), QStringLiteral("&Clinic"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL CHKSEC"), Variant(QStringLiteral("x"))), visit.securityReply);
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL GETPARM"), Variant(QStringLiteral("Caption-Facility"))),
              QStringLiteral("&Clinic"));
    // The argument splits at the caret, so "A-B^7" stores 7 under the key A-B.
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL SETPARM"), Variant(QStringLiteral("A-B^7"))), QStringLiteral("1"));
    EXPECT_EQ(visit.userParams.value(QStringLiteral("A-B")), QStringLiteral("7"));
    // In a text reply the last line also ends with CRLF, hence the extra one after the join.
    EXPECT_EQ(session->RPCText(QStringLiteral("TAVUTL DICLKUP"), Variant(QStringLiteral("9002084.8^^^^^^.03=1^^.01"))),
              visit.reactions.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL VFDEL"), Variant(QStringLiteral("9000010.18^44"))), QStringLiteral("1"));
    EXPECT_EQ(visit.deletedEntries, QStringList{QStringLiteral("9000010.18^44")});
    EXPECT_EQ(visit.calledNames(), (QStringList{QStringLiteral("TAVUTL CHKSEC"), QStringLiteral("TAVUTL GETPARM"),
                                                QStringLiteral("TAVUTL SETPARM"), QStringLiteral("TAVUTL DICLKUP"),
                                                QStringLiteral("TAVUTL VFDEL")}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVUTL SETPARM")), QStringLiteral("A-B^7"));
}

TEST_F(VisitFixtureTest, StoresAndDeletesVisitEntries)
{
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVVPOV SET"), Variant(QStringLiteral("^1^`5"))), QStringLiteral("5001"));
    // Entry numbers run on across different SET calls: 5001 went to TAVVPOV, so TAVVHF gets 5002.
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVVHF SET"), Variant(QStringLiteral("3^^1"))), QStringLiteral("5002"));
    // With this set, the next TAVVCPT SET returns an error string ending in 77 instead of a new
    // entry number.
    visit.cptDuplicateEntry = QStringLiteral("77");
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVVCPT SET"), Variant(QStringLiteral("1^2"))),
              QStringLiteral("-1068^The procedure is already on this visit^77"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVVPED DEL"), Variant(QStringLiteral("12"))), QStringLiteral("1"));
    EXPECT_EQ(visit.deletedEntries, QStringList{QStringLiteral("TAVVPED^12")});
}

TEST_F(VisitFixtureTest, HandlersCanBeAddedReplacedAndRemoved)
{
    visit.on(QStringLiteral("TAVCPTPR GETCATS"), [](const FakeCall &call) {
        return FakeReply::list({QStringLiteral("1^Clinic^") + VisitFixture::argumentText(call.params)});
    });
    EXPECT_EQ(session->RPCText(QStringLiteral("TAVCPTPR GETCATS"), Variant(QStringLiteral("x"))),
              QStringLiteral("1^Clinic^x\r\n"));
    visit.onText(QStringLiteral("TAVUTL CHKSEC"), QStringLiteral("0|0|1|0^0~"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL CHKSEC"), Variant()), QStringLiteral("0|0|1|0^0~"));
    visit.onFailure(QStringLiteral("TAVVSK SET"), QStringLiteral("link down"));
    EXPECT_THROW(session->RPCStr(QStringLiteral("TAVVSK SET"), Variant()), zv::com::ComError);
    visit.remove(QStringLiteral("TAVCPTPR GETCATS"));
    EXPECT_THROW(session->RPCText(QStringLiteral("TAVCPTPR GETCATS"), Variant()), zv::com::ComError);
    // The count is 2 because the call that threw after removal is logged too, and remove leaves
    // earlier log entries in place.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVCPTPR GETCATS")), 2);
}
