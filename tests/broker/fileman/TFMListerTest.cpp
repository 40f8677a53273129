/*
 * Follows a TFMLister from its properties to the parsed result. FetchList turns the properties
 * into a DDR LISTER request, reads the reply into Records, MoreData, the continuation values and
 * Errors, and writes a display line per record into the string list it is handed. Some tests let
 * the fixture's file store answer, which ties request and result together; others install a fixed
 * reply to control its exact lines. The last test covers the record number helper by itself.
 */
#include "broker/fileman/TFMLister.h"

#include "broker/fileman/FMExceptions.h"
#include "tests/broker/fileman/FileManFixture.h"

namespace zv::fmtest {
namespace {

class TFMListerTest : public FileManTest
{
protected:
    void SetUp() override
    {
        FileManTest::SetUp();
        lister.setObjectName(QStringLiteral("FMLister"));
        lister.RPCBroker = broker.get();
        lister.FileNumber = kFile;
    }

    TFMLister lister;
};

TEST_F(TFMListerTest, PagesThroughTheFileWithPackedReplies)
{
    // The empty entry is dropped when the list is sent, so FIELDS becomes .01;1; with no stray
    // semicolon.
    lister.FieldNumbers = {QStringLiteral(".01"), QStringLiteral("1"), QString()};
    lister.DisplayFields = {QStringLiteral(".01"), QStringLiteral("1")};
    lister.ListerOptions = loPackedResults;
    // Two records are asked for, so the reply stops at BRAVO, record 2, and the lister keeps both
    // name and number as the point to go on from.
    lister.Number = QStringLiteral("2");
    QStringList lines;
    lister.FetchList(&lines);

    EXPECT_EQ(lines, (QStringList{QStringLiteral("ALPHA    1"), QStringLiteral("BRAVO    2")}));
    ASSERT_EQ(lister.Records.size(), 2u);
    EXPECT_EQ(lister.Records[1].first, QStringLiteral("2"));
    const TFMFieldObj *name = lister.Records[1].second->FieldByNumber(QStringLiteral(".01"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->ExternalValue, QStringLiteral("BRAVO"));
    EXPECT_EQ(name->IENS(), QStringLiteral("2,"));
    EXPECT_TRUE(lister.MoreData);
    EXPECT_EQ(lister.ContinueFrom, QStringList{QStringLiteral("BRAVO")});
    EXPECT_EQ(lister.ContinueFromIEN, QStringLiteral("2"));
    EXPECT_TRUE(lister.Errors.empty());

    const auto request = lastRequest(QStringLiteral("DDR LISTER"));
    EXPECT_EQ(named(request, QStringLiteral("FILE")), kFile);
    EXPECT_EQ(named(request, QStringLiteral("FIELDS")), QStringLiteral(".01;1;"));
    EXPECT_EQ(named(request, QStringLiteral("FLAGS")), QStringLiteral("P"));
    EXPECT_EQ(named(request, QStringLiteral("MAX")), QStringLiteral("2"));
    EXPECT_EQ(named(request, QStringLiteral("OPTIONS")), QString());
    // The helper tells an entry sent empty, as OPTIONS is here, from one not sent: the latter
    // gives nullopt.
    EXPECT_EQ(named(request, QStringLiteral("IENS")), std::nullopt);

    // The next page starts from the last name shown.
    lister.PartList = {QStringLiteral("C")};
    lister.Number = QStringLiteral("*");
    lister.FetchList(&lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("CHARLIE    3")});
    EXPECT_FALSE(lister.MoreData);
    EXPECT_EQ(named(lastRequest(QStringLiteral("DDR LISTER")), QStringLiteral("PART")), QStringLiteral("C"));
}

TEST_F(TFMListerTest, ReadsUnpackedRepliesWithIndexAndWriteIdentifierValues)
{
    fileman.withStore([](testkit::FileManStore &store) {
        // The callback is registered under the same text that goes into Identifier below; the
        // store uses it to answer with a line per record, such as id 5 for the record whose field
        // 1 is 5.
        store.setIdentifier(QStringLiteral("D ID^X"), [](const testkit::FileManRecord &r, int) {
            return QStringList{QStringLiteral("id ") + r.values.value(QStringLiteral("1"))};
        });
    });
    lister.FieldNumbers = {QStringLiteral(".01"), QStringLiteral("2")};
    // Columns follow this order and not the order of FieldNumbers, so YES or NO stands before the
    // name.
    lister.DisplayFields = {QStringLiteral("2"), QStringLiteral(".01")};
    // Read backwards, the three records asked for are 5, 4 and 3; ALPHA and BRAVO remain, hence
    // MoreData.
    lister.ListerFlags = lfBackwards;
    lister.ListerOptions = loReturnWriteIDs | loReturnIXValues;
    lister.Identifier = QStringLiteral("D ID^X");
    lister.Number = QStringLiteral("3");
    QStringList lines;
    lister.FetchList(&lines);

    EXPECT_EQ(lines, (QStringList{QStringLiteral("YES    ECHO"), QStringLiteral("NO    DELTA"),
                                  QStringLiteral("YES    CHARLIE")}));
    ASSERT_EQ(lister.Records.size(), 3u);
    const TFMRecordObj &echo = *lister.Records[0].second;
    EXPECT_EQ(echo.IEN, QStringLiteral("5"));
    EXPECT_EQ(echo.IXExternal, QStringList{QStringLiteral("ECHO")});
    EXPECT_EQ(echo.WriteIDs, QStringList{QStringLiteral("id 5")});
    EXPECT_TRUE(lister.MoreData);

    const auto request = lastRequest(QStringLiteral("DDR LISTER"));
    EXPECT_EQ(named(request, QStringLiteral("FLAGS")), QStringLiteral("B"));
    EXPECT_EQ(named(request, QStringLiteral("ID")), QStringLiteral("D ID^X"));
    // The identifier and the write-identifier option ask for "WID" once.
    EXPECT_EQ(named(request, QStringLiteral("OPTIONS")), QStringLiteral("WIDIX"));
}

TEST_F(TFMListerTest, SendsFlagsInTheirFixedOrderAndLeavesOutEmptyEntries)
{
    server->setHandler(QStringLiteral("DDR LISTER"), [](const testkit::RpcContext &) { return testkit::RpcReply::text({}); });
    // The bits are combined in another order than they are sent: FLAGS comes out as IBPQM, while
    // the option for index values goes into OPTIONS as IX.
    lister.ListerFlags = lfBackwards | lfInternal;
    lister.ListerOptions = loPackedResults | loQuickList | loMnemonicSuppression | loReturnIXValues;
    // Without a number the MAX entry is left out altogether instead of going out empty.
    lister.Number.clear();
    lister.SetIENS(QStringLiteral(",5"));
    lister.FMIndex = QStringLiteral("C");
    lister.Screen = QStringLiteral("I 1");
    lister.FetchList();
    const auto request = lastRequest(QStringLiteral("DDR LISTER"));
    EXPECT_EQ(named(request, QStringLiteral("FLAGS")), QStringLiteral("IBPQM"));
    EXPECT_EQ(named(request, QStringLiteral("MAX")), std::nullopt);
    EXPECT_EQ(named(request, QStringLiteral("IENS")), QStringLiteral(",5"));
    EXPECT_EQ(named(request, QStringLiteral("XREF")), QStringLiteral("C"));
    EXPECT_EQ(named(request, QStringLiteral("SCREEN")), QStringLiteral("I 1"));
    EXPECT_EQ(named(request, QStringLiteral("OPTIONS")), QStringLiteral("IX"));
    EXPECT_TRUE(lister.Records.empty());
    EXPECT_TRUE(lister.Errors.empty());
}

TEST_F(TFMListerTest, ReadsTheContinuationAndErrorsOfAReply)
{
    server->setHandler(QStringLiteral("DDR LISTER"), [](const testkit::RpcContext &) {
        return testkit::RpcReply::lines({QStringLiteral("[Misc]"), QStringLiteral("MORE^ABC^17"),
                                         QStringLiteral("[BEGIN_diDATA]"), QStringLiteral("5^One^w1^w2"),
                                         QStringLiteral("[END_diDATA]"), QStringLiteral("[BEGIN_diERRORS]"),
                                         QStringLiteral("701^2^19930.2^5,^.01^1"), QStringLiteral("param"),
                                         QStringLiteral("message 1"), QStringLiteral("message 2"),
                                         QStringLiteral("[END_diERRORS]")});
    });
    lister.ListerOptions = loPackedResults | loReturnWriteIDs;
    QStringList lines;
    lister.FetchList(&lines);
    EXPECT_TRUE(lister.MoreData);
    EXPECT_EQ(lister.ContinueFrom, QStringList{QStringLiteral("ABC")});
    EXPECT_EQ(lister.ContinueFromIEN, QStringLiteral("17"));
    ASSERT_EQ(lister.Records.size(), 1u);
    EXPECT_EQ(lister.Records[0].second->FieldByNumber(QStringLiteral(".01"))->IENS(), QStringLiteral("5,"));
    EXPECT_EQ(lister.Records[0].second->WriteIDs, (QStringList{QStringLiteral("w1"), QStringLiteral("w2")}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("One")});
    ASSERT_EQ(lister.Errors.size(), 1u);
    const TFMErrorObj &e = lister.Errors[0];
    EXPECT_EQ(e.ErrorNumber, QStringLiteral("701"));
    EXPECT_EQ(e.FileNumber, QStringLiteral("19930.2"));
    EXPECT_EQ(e.IENS, QStringLiteral("5,"));
    EXPECT_EQ(e.FieldNumber, QStringLiteral(".01"));
    EXPECT_EQ(e.ErrorParams, QStringList{QStringLiteral("param")});
    EXPECT_EQ(e.ErrorLines, (QStringList{QStringLiteral("message 1"), QStringLiteral("message 2")}));
}

TEST_F(TFMListerTest, RefusesToRunWithoutBrokerOrFile)
{
    // Both refusals must come before a request is sent, so the count taken here has to be
    // unchanged at the end.
    const int before = server->requestCount('R');
    TFMLister bare;
    bare.setObjectName(QStringLiteral("FMLister"));
    bare.FileNumber = kFile;
    try {
        bare.FetchList();
        // A non-fatal failure, so that the second refusal is still tried.
        ADD_FAILURE() << "no exception";
    } catch (const ENoBrokerLink &e) {
        EXPECT_EQ(e.message(), QStringLiteral("RPCBroker not defined for FMLister"));
    }
    lister.FileNumber.clear();
    try {
        lister.FetchList();
        ADD_FAILURE() << "no exception";
    } catch (const EMissingProp &e) {
        EXPECT_EQ(e.message(), QStringLiteral("FMLister File Number is not properly initialized."));
    }
    EXPECT_EQ(server->requestCount('R'), before);
}

TEST_F(TFMListerTest, ReadsBrokenRepliesWithoutReadingPastTheirEnd)
{
    // Each row is a damaged reply and the number of records that must survive it. A count may not
    // be used as it comes: 2147483647 is the largest 32-bit signed number, so adding a line
    // position to it would overflow. Reading has to stop at the last line there is, and a negative
    // count has to read as nothing.
    struct Row
    {
        const char *name;
        unsigned options;
        QStringList reply;
        size_t records;
    } rows[] = {
        {"huge index count", 0,
         {"BEGIN_IENs", "1", "2", "END_IENs", "BEGIN_IXVALUES", "2147483647", "A", "BEGIN_IDVALUES", ".01^2147483647", "x"},
         2},
        {"negative counts", 0, {"BEGIN_IENs", "1", "END_IENs", "BEGIN_IDVALUES", ".01^-4", "BEGIN_IXVALUES", "-1"}, 1},
        {"markers without their lines", 0, {"BEGIN_IDVALUES", "[Misc]", "BEGIN_IENs"}, 0},
        {"write identifiers past the end", loReturnWriteIDs,
         {"BEGIN_IENs", "1", "END_IENs", "BEGIN_WIDVALUES", "WID^1^99", "w"}, 1},
        {"packed data without its end", loPackedResults, {"[Misc]", "MORE", "[BEGIN_diDATA]", "1"}, 1},
        {"error header past the end", loPackedResults, {"[BEGIN_diERRORS]", "701^99^f^i^.01^99", "p"}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server->setHandler(QStringLiteral("DDR LISTER"), [reply = row.reply](const testkit::RpcContext &) {
            return testkit::RpcReply::lines(reply);
        });
        lister.ListerOptions = row.options;
        QStringList lines;
        lister.FetchList(&lines);
        EXPECT_EQ(lister.Records.size(), row.records);
        EXPECT_EQ(size_t(lines.size()), row.records);
    }
    // Still the result of the last row, so that row must stay last: it announced 99 parameters,
    // one line was there, and p is kept.
    EXPECT_EQ(lister.Errors.size(), 1u);
    EXPECT_EQ(lister.Errors[0].ErrorParams, QStringList{QStringLiteral("p")});
}

TEST(NormalizeIENS, AppendsTheCommaOnlyWhenMissing)
{
    EXPECT_EQ(NormalizeIENS(QStringLiteral("12")), QStringLiteral("12,"));
    // One comma anywhere is enough to leave the text alone, and empty text stays empty instead of
    // turning into a lone comma.
    EXPECT_EQ(NormalizeIENS(QStringLiteral("3,12")), QStringLiteral("3,12"));
    EXPECT_EQ(NormalizeIENS(QString()), QString());
    EXPECT_EQ(NormalizeIENS(QStringLiteral("+1,")), QStringLiteral("+1,"));
}

} // namespace
} // namespace zv::fmtest
