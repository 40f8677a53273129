/*
 * Tests looking up a single record by value and deleting one by its number. The finder tests set
 * Value, flags and options on a finder and read the result of FindIEN, which has three outcomes: a
 * record number, "0" for no match, or an empty string when the lookup gave no usable answer. The
 * deletion test calls a free function, so it uses the base fixture without a finder.
 */
#include "broker/fileman/TFMFindOne.h"

#include "broker/fileman/FMDeleteEntry.h"
#include "broker/fileman/FMExceptions.h"
#include "tests/broker/fileman/FileManFixture.h"

namespace zv::fmtest {
namespace {

class TFMFindOneTest : public FileManTest
{
protected:
    void SetUp() override
    {
        FileManTest::SetUp();
        finder.setObjectName(QStringLiteral("FMFindOne"));
        finder.RPCBroker = broker.get();
        finder.FileNumber = kFile;
    }

    TFMFindOne finder;
};

TEST_F(TFMFindOneTest, FindsTheOneMatchingRecord)
{
    // The lookup ignores case and accepts the beginning of a name: "ECH" finds ECHO, record 5.
    // With fnfXactMatch the same text has to be the whole name and gives "0". With fnfAllowNumeric
    // "4" is taken as the record number.
    struct Row
    {
        const char *name;
        QString value;
        unsigned flags;
        QString expected;
    } rows[] = {
        {"exact name", QStringLiteral("charlie"), 0, QStringLiteral("3")},
        {"beginning of a name", QStringLiteral("ECH"), 0, QStringLiteral("5")},
        {"no match", QStringLiteral("ZULU"), 0, QStringLiteral("0")},
        {"only whole values", QStringLiteral("ECH"), fnfXactMatch, QStringLiteral("0")},
        {"a record number", QStringLiteral("4"), fnfAllowNumeric, QStringLiteral("4")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The finder is reused, so value and flags are both set for each row.
        finder.Value = row.value;
        finder.FinderFlags = row.flags;
        EXPECT_EQ(finder.FindIEN(), row.expected);
        // Finding nothing is a normal result, not an error.
        EXPECT_TRUE(finder.Errors.empty());
    }
}

TEST_F(TFMFindOneTest, ReportsAnAmbiguousValueAsAnError)
{
    fileman.withStore([](testkit::FileManStore &store) {
        // ALPHA and ALPHABET now both begin with ALP, so the value no longer names one record.
        store.addRecord(kFile, {}, {{QStringLiteral(".01"), QStringLiteral("ALPHABET")}});
    });
    finder.Value = QStringLiteral("ALP");
    // Empty rather than "0": several matches must stay distinguishable from none.
    EXPECT_EQ(finder.FindIEN(), QString());
    ASSERT_EQ(finder.Errors.size(), 1u);
    EXPECT_EQ(finder.Errors[0].ErrorNumber, QStringLiteral("299"));
}

TEST_F(TFMFindOneTest, SendsItsEntriesInTheirFixedOrder)
{
    // An empty reply is enough here, since only the request is examined; it also makes FindIEN
    // return an empty string.
    server->setHandler(QStringLiteral("DDR FIND1"), [](const testkit::RpcContext &) { return testkit::RpcReply::text({}); });
    finder.Value = QStringLiteral("A");
    // Combined in a different order from the one sent: the letters go out as AMOQX however the
    // flags are written here.
    finder.FinderFlags = fnfXactMatch | fnfAllowNumeric | fnfQuickLookup | fnfOnlyExact | fnfMultipleIndex;
    finder.FindOneOptions = foRecall;
    finder.FMIndex = QStringLiteral("B");
    EXPECT_EQ(finder.FindIEN(), QString());
    const auto request = lastRequest(QStringLiteral("DDR FIND1"));
    QStringList order;
    // Gathers the subscripts as the server received them, so that their sequence is compared and
    // not just their presence.
    for (const auto &entry : request.param(1)->entries)
        order << entry.subscript;
    EXPECT_EQ(order, (QStringList{QStringLiteral("\"FILE\""), QStringLiteral("\"VALUE\""), QStringLiteral("\"FLAGS\""),
                                  QStringLiteral("\"XREF\""), QStringLiteral("\"OPTIONS\"")}));
    EXPECT_EQ(named(request, QStringLiteral("FLAGS")), QStringLiteral("AMOQX"));
    EXPECT_EQ(named(request, QStringLiteral("OPTIONS")), QStringLiteral("R"));
    EXPECT_EQ(request.namedValue(u"VER"), QStringLiteral("1"));

    // A lookup without a value is refused with an exception.
    finder.Value.clear();
    EXPECT_THROW(finder.FindIEN(), EMissingProp);
}

TEST_F(FileManTest, DeleteEntryRemovesTheRecordAndReportsFailures)
{
    EXPECT_TRUE(DeleteEntry(broker.get(), kFile, QStringLiteral("3,")));
    // The marker text shows that the whole record is gone, not just its name.
    EXPECT_EQ(storedValue(QStringLiteral("3,"), QStringLiteral(".01")), QStringLiteral("<no record>"));
    const auto request = lastRequest(QStringLiteral("DDR DELETE ENTRY"));
    EXPECT_EQ(named(request, QStringLiteral("FILE")), kFile);
    EXPECT_EQ(named(request, QStringLiteral("IENS")), QStringLiteral("3,"));

    // Gone already, or held by another session: not deleted.
    EXPECT_FALSE(DeleteEntry(broker.get(), kFile, QStringLiteral("3,")));
    fileman.withStore([](testkit::FileManStore &store) { store.holdLock(kFile, QStringLiteral("4,")); });
    // A held lock makes the deletion return false, and record 4 must still have its name
    // afterwards.
    EXPECT_FALSE(DeleteEntry(broker.get(), kFile, QStringLiteral("4,")));
    EXPECT_EQ(storedValue(QStringLiteral("4,"), QStringLiteral(".01")), QStringLiteral("DELTA"));

    // The three bad calls below must fail before anything is sent, which the equal count at the
    // end proves.
    const int before = server->requestCount('R');
    EXPECT_THROW(DeleteEntry(broker.get(), kFile, QString()), ENullParam);
    EXPECT_THROW(DeleteEntry(broker.get(), QString(), QStringLiteral("4,")), ENullParam);
    // Caught by hand because the message text is checked too; reaching the line after the call
    // means that nothing was thrown.
    try {
        DeleteEntry(nullptr, kFile, QStringLiteral("4,"));
        ADD_FAILURE() << "no exception";
    } catch (const ENoBrokerLink &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record deletion requires valid broker reference."));
    }
    EXPECT_EQ(server->requestCount('R'), before);
}

} // namespace
} // namespace zv::fmtest
