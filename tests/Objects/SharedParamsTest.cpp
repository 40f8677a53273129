#include "SharedFixture.h"

#include "platform/ui/MessageFlags.h"

using namespace zv;
using testkit::FakeReply;

namespace {

com::Variant array(const QString &a, const QString &b, const QString &c)
{
    return modShared::ToVariantArray({a, b, c});
}

} // namespace

using SharedParams = SharedFixture;

TEST(ParamKeys, CacheNames)
{
    EXPECT_EQ(modShared::UserParamKey(QStringLiteral("PovLookup-Opt")), QStringLiteral("TAVParam_PovLookup_Opt"));
    EXPECT_EQ(modShared::UserParamKey(QStringLiteral("A B-C")), QStringLiteral("TAVParam_A B_C"));
    EXPECT_EQ(modShared::FrameworkParamKey(QStringLiteral("TAV PL DEFAULT FILTER"), QString()),
              QStringLiteral("XANParam_TAV_PL_DEFAULT_FILTER_1"));
    EXPECT_EQ(modShared::FrameworkParamKey(QStringLiteral("A-B"), QStringLiteral("2")), QStringLiteral("XANParam_A_B_2"));
}

TEST_F(SharedParams, UserParamIsFetchedOnceAndEmptyGivesTheDefault)
{
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("Imm-LookupOpt")), FakeReply::text(QString()));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Imm-LookupOpt"), QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Imm-LookupOpt"), QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVUTL GETPARM")).size(), 1);
}

TEST_F(SharedParams, AFailedReadIsNotCached)
{
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("P")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("TAVUTL GETPARM"), QStringLiteral("System Error"));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("P"), QStringLiteral("def")), QStringLiteral("def"));
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("P")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("P"), QStringLiteral("def")), QStringLiteral("1"));

    const auto key = array(QStringLiteral("F"), QString(), QStringLiteral("1"));
    session().reply(QStringLiteral("XANQMRPC GETPAR"), key, FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("XANQMRPC GETPAR"), QStringLiteral("System Error"));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("d"));
    session().reply(QStringLiteral("XANQMRPC GETPAR"), key, FakeReply::text(QStringLiteral("v")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("v"));
}

TEST_F(SharedParams, AnErrorReplyGivesTheDefaultAndIsNotCached)
{
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("E")),
                    FakeReply::text(QStringLiteral("-1^Parameter not defined")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("E"), QStringLiteral("def")), QStringLiteral("def"));
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("E")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("E"), QStringLiteral("def")), QStringLiteral("1"));
    // A value that only starts with a minus sign is a value.
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("N")), FakeReply::text(QStringLiteral("-30")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("N"), QStringLiteral("def")), QStringLiteral("-30"));
}

TEST_F(SharedParams, SetUserParamCachesOnlyWhatTheServerStored)
{
    const QString set = QStringLiteral("TAVUTL SETPARM");
    session().reply(set, com::Variant(QStringLiteral("Opt^5")), FakeReply::text(QStringLiteral("1")));
    EXPECT_TRUE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("5")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));

    session().reply(set, com::Variant(QStringLiteral("Opt^6")), FakeReply::text(QStringLiteral("-1^Not allowed")));
    prompts.answer(ui::IDOK, QStringLiteral("Not allowed"), QStringLiteral("Setting Parameter Opt"));
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("6")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));

    session().reply(set, com::Variant(QStringLiteral("Opt^7")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("TAVUTL SETPARM"), QStringLiteral("System Error"));
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("7")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVUTL GETPARM")).isEmpty());
}

TEST_F(SharedParams, FrameworkParamReadsWithInstanceAndSetLeavesNoStaleValue)
{
    const QString get = QStringLiteral("XANQMRPC GETPAR");
    const QString setName = QStringLiteral("XANQMRPC SETPAR");
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("1")), FakeReply::text(QStringLiteral("old")));
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("2")), FakeReply::text(QStringLiteral("two")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString()), QStringLiteral("old"));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString(), QStringLiteral("2")), QStringLiteral("two"));

    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("new"), QStringLiteral("USR")), FakeReply::text(QStringLiteral("1")));
    EXPECT_TRUE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("new")));
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("1")), FakeReply::text(QStringLiteral("new")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString()), QStringLiteral("new"));

    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("bad"), QStringLiteral("USR")),
                    FakeReply::text(QStringLiteral("0^Value out of range")));
    prompts.answer(ui::IDOK, QStringLiteral("Value out of range"), QStringLiteral("Error Saving Parameter"));
    EXPECT_FALSE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("bad")));

    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("x"), QStringLiteral("USR")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("XANQMRPC SETPAR"), QStringLiteral("System Error"));
    EXPECT_FALSE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("x")));
}
