/*
 * Drives the reading, caching and storing of user and framework parameters against a scripted
 * session. The fixture tests script a server reply for a call name and argument, announce the
 * message boxes they expect, and then check the value returned and often the calls recorded.
 * Parameter values are cached between calls, so the order of steps matters: a reply scripted later
 * is seen only if the earlier value was not kept. The later tests cover stores whose outcome is in
 * doubt, where the value is read back before the user is told anything.
 */
#include "SharedFixture.h"

#include "Objects/shared/LostReply.h"
#include "platform/ui/MessageFlags.h"

using namespace zv;
using testkit::FakeReply;

namespace {

// Builds the three-field argument both framework calls take. A read passes the name, an empty
// field and the instance; a store passes the name, the value and the level "USR". A scripted reply
// has to be registered with the same three fields.
com::Variant array(const QString &a, const QString &b, const QString &c)
{
    return modShared::ToVariantArray({a, b, c});
}

} // namespace

using SharedParams = SharedFixture;

TEST(ParamKeys, CacheNames)
{
    // User keys turn a hyphen into an underscore but keep blanks, so "A B-C" becomes "A B_C".
    // Framework keys replace both.
    EXPECT_EQ(modShared::UserParamKey(QStringLiteral("PovLookup-Opt")), QStringLiteral("TAVParam_PovLookup_Opt"));
    EXPECT_EQ(modShared::UserParamKey(QStringLiteral("A B-C")), QStringLiteral("TAVParam_A B_C"));
    // An empty instance counts as instance 1, and the instance ends the key, so instances of one
    // parameter do not share a cached value.
    EXPECT_EQ(modShared::FrameworkParamKey(QStringLiteral("TAV PL DEFAULT FILTER"), QString()),
              QStringLiteral("XANParam_TAV_PL_DEFAULT_FILTER_1"));
    EXPECT_EQ(modShared::FrameworkParamKey(QStringLiteral("A-B"), QStringLiteral("2")), QStringLiteral("XANParam_A_B_2"));
}

TEST_F(SharedParams, UserParamIsFetchedOnceAndEmptyGivesTheDefault)
{
    // The empty answer itself is what gets cached, not the default that stood in for it. The
    // second call therefore returns its own default "3" rather than the "2" of the first, although
    // only one request was sent.
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("Imm-LookupOpt")), FakeReply::text(QString()));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Imm-LookupOpt"), QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Imm-LookupOpt"), QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVUTL GETPARM")).size(), 1);
}

TEST_F(SharedParams, AFailedReadIsNotCached)
{
    // A failed call shows its box and yields the default, but leaves no cache entry. The "1"
    // scripted next can only be returned if the second read goes to the server again.
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("P")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("TAVUTL GETPARM"), QStringLiteral("System Error"));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("P"), QStringLiteral("def")), QStringLiteral("def"));
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("P")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("P"), QStringLiteral("def")), QStringLiteral("1"));

    // The framework read keeps the same rule. The key carries instance "1" because the calls below
    // name no instance.
    const auto key = array(QStringLiteral("F"), QString(), QStringLiteral("1"));
    session().reply(QStringLiteral("XANQMRPC GETPAR"), key, FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("XANQMRPC GETPAR"), QStringLiteral("System Error"));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("d"));
    session().reply(QStringLiteral("XANQMRPC GETPAR"), key, FakeReply::text(QStringLiteral("v")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("v"));
}

TEST_F(SharedParams, AnErrorReplyGivesTheDefaultAndIsNotCached)
{
    // The call succeeds here, but its text is a negative number followed by a caret and a message.
    // That is taken as an error, so the caller gets the default, and the next read asks again and
    // finds "1".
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
    // A user store sends name and value as one text joined by a caret. Once the server accepts it,
    // the value goes into the cache, which is why the following read finds "5" with no GETPARM
    // reply scripted.
    session().reply(set, com::Variant(QStringLiteral("Opt^5")), FakeReply::text(QStringLiteral("1")));
    EXPECT_TRUE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("5")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));

    // On a refusal the text after the caret becomes the box's message and the title names the
    // setting. The cache must keep the old "5", since the server never took the "6".
    session().reply(set, com::Variant(QStringLiteral("Opt^6")), FakeReply::text(QStringLiteral("-1^Not allowed")));
    prompts.answer(ui::IDOK, QStringLiteral("Not allowed"), QStringLiteral("Setting Parameter Opt"));
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("6")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));

    // A call that plainly failed is not read back, unlike one whose reply was lost; the transport
    // box is enough and "5" stays cached.
    session().reply(set, com::Variant(QStringLiteral("Opt^7")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("TAVUTL SETPARM"), QStringLiteral("System Error"));
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("7")));
    EXPECT_EQ(modShared::GetUserParam(QStringLiteral("Opt"), QString()), QStringLiteral("5"));
    // None of the three reads above reached the server: the first successful store filled the
    // cache.
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVUTL GETPARM")).isEmpty());
}

TEST_F(SharedParams, FrameworkParamReadsWithInstanceAndSetLeavesNoStaleValue)
{
    const QString get = QStringLiteral("XANQMRPC GETPAR");
    const QString setName = QStringLiteral("XANQMRPC SETPAR");
    // Two instances of one name get different replies, so a cache key that left out the instance
    // would return "old" for both.
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("1")), FakeReply::text(QStringLiteral("old")));
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("2")), FakeReply::text(QStringLiteral("two")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString()), QStringLiteral("old"));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString(), QStringLiteral("2")), QStringLiteral("two"));

    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("new"), QStringLiteral("USR")), FakeReply::text(QStringLiteral("1")));
    EXPECT_TRUE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("new")));
    // The server's answer changes along with the store. The next read may come from a refreshed
    // cache or from a new call, and both give "new"; only a leftover entry would give "old".
    session().reply(get, array(QStringLiteral("TAV F"), QString(), QStringLiteral("1")), FakeReply::text(QStringLiteral("new")));
    EXPECT_EQ(modShared::GetFrameworkParam(QStringLiteral("TAV F"), QString()), QStringLiteral("new"));

    // The framework store reports a refusal as "0^message", not with a negative number as the user
    // store does, and its box has a fixed title without the parameter's name.
    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("bad"), QStringLiteral("USR")),
                    FakeReply::text(QStringLiteral("0^Value out of range")));
    prompts.answer(ui::IDOK, QStringLiteral("Value out of range"), QStringLiteral("Error Saving Parameter"));
    EXPECT_FALSE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("bad")));

    session().reply(setName, array(QStringLiteral("TAV F"), QStringLiteral("x"), QStringLiteral("USR")), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("XANQMRPC SETPAR"), QStringLiteral("System Error"));
    EXPECT_FALSE(modShared::SetFrameworkParam(QStringLiteral("TAV F"), QStringLiteral("x")));
}

// A setting's store whose reply was lost: the value read back says whether it stands. Standing,
// it counts as stored without a word; otherwise the user hears in plain words that it was not
// saved, or may have been, and no "System Error" box. The last command's word stays on the
// status line throughout: a setting changes nothing it names.
TEST_F(SharedParams, ASettingWhoseReplyIsLostIsReadBack)
{
    // The numeric value also serves as a suffix, giving Opt0, Opt1 and Opt2, so that no row can be
    // answered from a value another row left in the cache.
    enum Read { Holds, HoldsNot, Fails };
    const struct
    {
        // The %1 in the told text is filled in twice, once with the user setting's name and once
        // with the framework parameter's.
        const char *name;
        Read read;
        const char *told; // "" none
    } rows[] = {
        {"stored", Holds, ""},
        {"not stored", HoldsNot, "The server did not answer, and the setting %1 is not on file: it was not saved."},
        {"the read-back fails", Fails, "The server did not answer, and it cannot be told whether the setting %1 was saved; it may well have been."},
    };
    // The patient is chosen before the word is set, because a change of patient would make the
    // next status update drop it.
    host.patient()->setDFN(7);
    const QString word = QStringLiteral("Added to today's visit: 99213.");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        modShared::SetCommandStatus(word);
        const QString userName = QStringLiteral("Opt") + QString::number(int(row.read));
        // The reply is scripted as a success and then marked as lost, so the caller learns nothing
        // from the store itself and has to ask for the value.
        session().reply(QStringLiteral("TAVUTL SETPARM"), com::Variant(userName + QStringLiteral("^5")), FakeReply::text(QStringLiteral("1")));
        session().loseReplies(QStringLiteral("TAVUTL SETPARM"));
        const QString frameworkName = QStringLiteral("TAV F") + QString::number(int(row.read));
        const auto key = array(frameworkName, QString(), QStringLiteral("1"));
        session().reply(QStringLiteral("XANQMRPC SETPAR"), array(frameworkName, QStringLiteral("2"), QStringLiteral("USR")),
                        FakeReply::text(QStringLiteral("0")));
        session().loseReplies(QStringLiteral("XANQMRPC SETPAR"));
        // The read-back decides the outcome by comparing with what was sent. For the user setting
        // 5 was sent, so 5 means stored and 4 means not stored; for the framework parameter 2 was
        // sent, so 2 and 1 play those parts.
        if (row.read == Fails) {
            session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(userName), FakeReply::failure(QStringLiteral("down")));
            session().reply(QStringLiteral("XANQMRPC GETPAR"), key, FakeReply::failure(QStringLiteral("down")));
        } else {
            session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(userName),
                            FakeReply::text(row.read == Holds ? QStringLiteral("5") : QStringLiteral("4")));
            session().reply(QStringLiteral("XANQMRPC GETPAR"), key,
                            FakeReply::text(row.read == Holds ? QStringLiteral("2") : QStringLiteral("1")));
        }
        // The list of shown boxes grows from row to row, so it is emptied here for the count below
        // to cover this row only.
        prompts.clearShown();
        if (*row.told) {
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told).arg(userName), modShared::LostReplyTitle());
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told).arg(frameworkName), modShared::LostReplyTitle());
        }
        // A failed read-back returns false just as a differing value does; only the box tells the
        // two apart.
        EXPECT_EQ(modShared::SetUserParam(userName, QStringLiteral("5")), row.read == Holds);
        EXPECT_EQ(modShared::SetFrameworkParam(frameworkName, QStringLiteral("2")), row.read == Holds);
        EXPECT_EQ(prompts.shown().size(), *row.told ? 2 : 0);
        EXPECT_EQ(session().statusText(), word);
        // Read back once each; a value that stands is kept, so the next read asks no more.
        EXPECT_EQ(session().callsOf(QStringLiteral("TAVUTL GETPARM")).size(), 1);
        // Clearing the calls lets the check below prove that the read came from the cache. It also
        // keeps this row's read-back out of the next row's count, which must be 1 again.
        session().clearCalls();
        if (row.read == Holds) {
            EXPECT_EQ(modShared::GetUserParam(userName, QString()), QStringLiteral("5"));
            EXPECT_TRUE(session().callsOf(QStringLiteral("TAVUTL GETPARM")).isEmpty());
        }
    }
}

// A setting's store sent and never run: the one field sent, the value, is compared as sent,
// so the value the server still holds is not taken for it.
TEST_F(SharedParams, ASettingNeverRunIsNotOnFile)
{
    // The value read back is "4" while "5" was sent, so the store does not stand and the user is
    // told so.
    session().reply(QStringLiteral("TAVUTL SETPARM"), com::Variant(QStringLiteral("OptN^5")), FakeReply::text(QStringLiteral("1")));
    session().neverRun(QStringLiteral("TAVUTL SETPARM"));
    session().reply(QStringLiteral("TAVUTL GETPARM"), com::Variant(QStringLiteral("OptN")), FakeReply::text(QStringLiteral("4")));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, and the setting OptN is not on file: it was not saved."),
                   modShared::LostReplyTitle());
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("OptN"), QStringLiteral("5")));
    // The store is sent once only: finding it missing does not make the code send it again.
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVUTL SETPARM")).size(), 1);
}

// A refusal without its message still names the setting it refused.
TEST_F(SharedParams, ASettingRefusedWithoutAWordIsNamed)
{
    // With nothing after the number there is no message to show, so a sentence is built from the
    // setting's name and the code. The code appears without its sign: "-1" is told as error 1.
    session().reply(QStringLiteral("TAVUTL SETPARM"), com::Variant(QStringLiteral("Opt^5")), FakeReply::text(QStringLiteral("-1")));
    prompts.answer(ui::IDOK, QStringLiteral("Saving the setting Opt was refused by the server (error 1), which gave no reason."),
                   QStringLiteral("Setting Parameter Opt"));
    EXPECT_FALSE(modShared::SetUserParam(QStringLiteral("Opt"), QStringLiteral("5")));
}
