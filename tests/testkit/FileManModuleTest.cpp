/*
 * Drives the emulated FileMan procedures over a real loopback connection and compares their
 * replies line by line. Each test gets its own store, filled in SetUp with a small registry file,
 * its category subfile and the file the categories point to. A request goes from named entries
 * through call, the socket and the server to the module, and comes back as text split into lines.
 * Changes are then checked either by a second request or by looking straight into the store
 * through withStore. Record numbers follow the order of insertion in SetUp, so a record added or
 * moved there changes many expected replies.
 */
#include "testkit/broker/FileManModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

using Entries = std::vector<raw::Entry>;

// Named entries of one parameter, as the client's list parameters carry them.
using Pairs = std::vector<std::pair<QByteArray, QByteArray>>;

// Puts the name in double quotes, as list subscripts travel: {"FILE", "19930.2"} with index 1
// becomes the entry {1, "\"FILE\"", "19930.2"}. The order of the pairs is kept.
Entries named(int index, const Pairs &entries)
{
    Entries out;
    for (const auto &[name, value] : entries)
        out.push_back({index, '"' + name + '"', value});
    return out;
}

// Joins two entry lists with the left one first. The left list is taken by value, so the caller's
// copy stays as it was.
Entries operator+(Entries a, const Entries &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GoogleTest builds a new fixture for every test, so records filed, renamed or deleted by one test
// never reach another.
class FileManModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data is uneven on purpose: record 3 has no ALLOW MULTIPLE value, one name starts in
        // lower case, and HEIGHT is set nowhere. The expectations on empty values and on sort
        // order rest on this.
        fileman.withStore([](FileManStore &store) {
            FileManFile registry{QStringLiteral("19930.2"), QStringLiteral("OBJECT REGISTRY"), {}, {}, {}, {}};
            registry.fields = {
                FileManField::freeText(".01", "PROGID", true).withHelp({"Enter the programmatic identifier.", "Letters and dots."}),
                FileManField::freeText("1", "NAME", true, 30),
                FileManField::numeric("4", "HEIGHT", 0, 9999),
                FileManField::set("12", "ALLOW MULTIPLE", {{"1", "YES"}, {"0", "NO"}}).withHelp({"Answer YES or NO."}),
                FileManField::multiple("7", "CATEGORIES", "19930.206"),
                FileManField::wordProcessing("99", "GENERAL INFO"),
            };
            // NAME is what the WID option adds to a listed record, such as the last piece of
            // "1^zvDate.zvDates^1^Date Service".
            registry.writeIdentifiers = {"1"};
            store.defineFile(registry);
            store.defineFile({"19930.21", "CATEGORY", {}, {FileManField::freeText(".01", "NAME", true)}, {}, {}});
            // The third value names the parent file, which makes this a subfile. Its records are
            // addressed by their own number and then the parent's, as in "1,1,".
            store.defineFile({"19930.206", "CATEGORIES", "19930.2",
                              {FileManField::pointer(".01", "CATEGORY", "19930.21")}, {}, {}});

            // The numbers in the trailing comments are used literally by the tests; the pointers
            // stored below refer to these two categories as 1 and 2.
            store.addRecord("19930.21", {}, {{".01", "Clinical"}}); // 1
            store.addRecord("19930.21", {}, {{".01", "Admin"}});    // 2
            store.addRecord("19930.2", {}, {{".01", "zvDate.zvDates"}, {"1", "Date Service"}, {"12", "1"}}); // 1
            store.addRecord("19930.2", {}, {{".01", "KepTav.Visit"}, {"1", "Visit"}, {"12", "0"}});          // 2
            store.addRecord("19930.2", {}, {{".01", "KepTav.Pat"}, {"1", "Patient"}});                        // 3
            store.addRecord("19930.2", {}, {{".01", "XAN_Frame.Main"}, {"1", "Frame"}});                      // 4
            // The empty middle line must come back as a line of its own, or the count of 3 in the
            // data header would not fit the lines after it.
            store.setText("19930.2", "1,", "99", {"First line", "", "Third line"});
            // Entry 1 points to category 2 and entry 2 to category 1. The crossed numbers let a
            // test tell an entry number from a pointer value, and one order from the other.
            store.addRecord("19930.206", "1,", {{".01", "2"}});
            store.addRecord("19930.206", "1,", {{".01", "1"}});
        });
        server.installModule(fileman);
    }

    // Sends one procedure call and returns its reply as lines. An empty reply gives a list holding
    // one empty string, not an empty list. The reply code has to be 0 even when the procedure
    // refuses, since refusals travel as error sections in the data. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QStringList call(const QByteArray &rpc, const Entries &params)
    {
        const raw::Reply reply = raw::split(socket.request(++sequence, raw::rpcPayload(rpc, params)));
        EXPECT_EQ(reply.code, 0) << reply.data.constData();
        return QString::fromLatin1(reply.data).split(QStringLiteral("\r\n"));
    }

    // All settings of the lister travel as named entries of parameter 1.
    QStringList lister(const Pairs &entries)
    {
        return call("DDR LISTER", named(1, entries));
    }

    // The order of the members matters: the socket's initializer asks the server for its port, so
    // the server has to come first. Destruction runs backwards, so the module outlives the server
    // it is installed in.
    FileManModule fileman;
    LoopbackBrokerServer server;
    // The connection opens while the fixture is constructed, before SetUp installs the module, so
    // the procedures must become available to a connection that is already open.
    raw::Socket socket = raw::Socket::connectTo(server.port());
    quint8 sequence = 0;
};

} // namespace

TEST_F(FileManModuleTest, PackedListGivesRecordsInIndexOrderWithMore)
{
    // With MAX at 2 and four records, the reply starts with a [Misc] section whose MORE line
    // carries the index value and number of the last record given, here KepTav.Visit and 2.
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;1;"}, {"FLAGS", "P"}, {"MAX", "2"}, {"OPTIONS", ""}}),
              (QStringList{"[Misc]", "MORE^KepTav.Visit^2", "[BEGIN_diDATA]", "3^KepTav.Pat^Patient",
                           "2^KepTav.Visit^Visit", "[END_diDATA]"}));
    // Everything fits: no [Misc]; index order is by character code, so upper case comes first.
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"MAX", "*"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "3^KepTav.Pat", "2^KepTav.Visit", "4^XAN_Frame.Main", "1^zvDate.zvDates",
                           "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, PackedListHonoursInternalBackwardsPartAndWriteIdentifiers)
{
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;12;"}, {"FLAGS", "P"}, {"PART", "kep"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "3^KepTav.Pat^", "2^KepTav.Visit^NO", "[END_diDATA]"}));
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;12;"}, {"FLAGS", "IBP"}, {"MAX", "2"}, {"OPTIONS", "WID"}}),
              (QStringList{"[Misc]", "MORE^XAN_Frame.Main^4", "[BEGIN_diDATA]", "1^zvDate.zvDates^1^Date Service",
                           "4^XAN_Frame.Main^^Frame", "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, UnpackedListCarriesIensIndexIdentifierAndWriteIdentifierBlocks)
{
    // Without the P flag each kind of information has its own block, and the blocks are matched by
    // position. Record 3 has no value for field 12, so an empty line holds its place; dropping it
    // would shift KepTav.Visit into the wrong field. OPTIONS names both extra blocks in one
    // string, WID and IX.
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;12;"}, {"MAX", "2"}, {"OPTIONS", "WIDIX"}}),
              (QStringList{"[Misc]", "MORE^KepTav.Visit^2",
                           "BEGIN_IENs", "3", "2", "END_IENs",
                           "BEGIN_IXVALUES", "1", "KepTav.Pat", "KepTav.Visit", "END_IXVALUES",
                           "BEGIN_IDVALUES", ".01;12^2", "KepTav.Pat", "", "KepTav.Visit", "NO", "END_IDVALUES",
                           "BEGIN_WIDVALUES", "WID^3^1", "Patient", "WID^2^1", "Visit", "END_WIDVALUES"}));
}

TEST_F(FileManModuleTest, SubfileListNamesItsParentInTheIens)
{
    // The empty piece before the first comma stands for the entries to be listed, and the 1 after
    // it is the parent record. Entry 2 leads because it points to category 1, although Admin would
    // come first by name.
    EXPECT_EQ(lister({{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"IENS", ",1,"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "2^Clinical", "1^Admin", "[END_diDATA]"})); // by pointer value
    // Record 2 exists but has no categories, so the answer is an empty data section and no error.
    // A parent that does not exist is refused instead, as the "missing parent" row of the error
    // test shows.
    EXPECT_EQ(lister({{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"IENS", ",2,"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, ListerScreensOnlyWithRegisteredCode)
{
    // The store maps the exact screen text to a C++ predicate. Only record 1 has the value 1 in
    // field 12, so it alone passes; text that was never registered is refused, as the "unknown
    // screen" row shows.
    fileman.withStore([](FileManStore &store) {
        store.setScreen("I $P(^(0),U,13)=1", [](const FileManRecord &r, int) { return r.values.value("12") == "1"; });
    });
    EXPECT_EQ(lister({{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"SCREEN", "I $P(^(0),U,13)=1"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "1^zvDate.zvDates", "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, ListerReportsBadRequestsAsErrorSections)
{
    struct Row
    {
        const char *name;
        Pairs entries;
        QString header;
    };
    // The pieces of a header are the error code, a 1, the file, the IENS, the field and the number
    // of parameter lines that follow. Pieces that do not apply stay empty but keep their carets.
    const Row rows[] = {
        {"no file", {{"FIELDS", ".01;"}, {"OPTIONS", ""}}, "202^1^^^^1"},
        {"unknown file", {{"FILE", "123"}, {"FIELDS", ".01;"}, {"OPTIONS", ""}}, "401^1^^^^1"},
        {"unknown field", {{"FILE", "19930.2"}, {"FIELDS", ".01;77;"}, {"OPTIONS", ""}}, "501^1^19930.2^^77^2"},
        {"word processing", {{"FILE", "19930.2"}, {"FIELDS", "99;"}, {"OPTIONS", ""}}, "520^1^19930.2^^99^1"},
        {"bad flag", {{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"FLAGS", "PZ"}, {"OPTIONS", ""}}, "301^1^^^^1"},
        {"unknown screen", {{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"SCREEN", "I 1"}, {"OPTIONS", ""}}, "202^1^^^^1"},
        {"subfile without parent", {{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"OPTIONS", ""}}, "202^1^19930.206^^^1"},
        {"missing parent", {{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"IENS", ",9,"}, {"OPTIONS", ""}}, "601^1^19930.206^,9,^^0"},
        {"bad max", {{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"MAX", "x"}, {"OPTIONS", ""}}, "202^1^^^^1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList reply = lister(row.entries);
        // A section has the opening marker, the header, the parameters, one message line and the
        // closing marker. With a sixth piece of 1 that makes 3 + 1 + 1 = 5 lines. As at least 4
        // lines are demanded even for a malformed header, the calls to first and at below cannot
        // run past the list.
        ASSERT_EQ(reply.size(), 3 + reply.value(1).section('^', 5, 5).toInt() + 1);
        EXPECT_EQ(reply.first(), "[BEGIN_diERRORS]");
        EXPECT_EQ(reply.at(1), row.header);
        EXPECT_EQ(reply.last(), "[END_diERRORS]");
    }
    // One reply is compared in full, since the table checks neither the parameter lines nor the
    // message.
    EXPECT_EQ(lister({{"FILE", "123"}, {"FIELDS", ".01;"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diERRORS]", "401^1^^^^1", "123", "File #123 does not exist.", "[END_diERRORS]"}));
}

TEST_F(FileManModuleTest, FindOneAnswersTheEntryZeroOrAnAmbiguityError)
{
    struct Row
    {
        const char *name;
        QByteArray value, flags;
        QStringList reply;
    };
    // A found entry is answered by its number alone and a miss by 0, with no error section in
    // either case. Without flags the beginning of a name is enough, in any letter case: "xan"
    // finds XAN_Frame.Main.
    const Row rows[] = {
        {"exact, any letter case", "ZVDATE.ZVDATES", "X", {"1"}},
        {"exact only, no beginning", "KEPTAV.PAT", "X", {"3"}},
        {"nothing", "NOPE", "X", {"0"}},
        {"beginning, unique", "xan", "", {"4"}},
        {"numeric as entry number", "2", "A", {"2"}},
        {"only exact with O", "keptav.pat", "O", {"3"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Entries params = named(1, {{"FILE", "19930.2"}, {"VALUE", row.value}});
        // For a row without flags the FLAGS entry is left out altogether, not sent empty.
        if (!row.flags.isEmpty())
            params = params + named(1, {{"FLAGS", row.flags}});
        EXPECT_EQ(call("DDR FIND1", params), row.reply);
    }
    // KepTav begins the names of records 2 and 3. The line for the answer stays empty, neither 0
    // nor a number, and the error section follows it.
    const QStringList ambiguous = call("DDR FIND1", named(1, {{"FILE", "19930.2"}, {"VALUE", "KepTav"}}));
    EXPECT_EQ(ambiguous, (QStringList{"", "[BEGIN_diERRORS]", "299^1^19930.2^^^1", "KepTav",
                                      "More than one entry matches the value 'KepTav'.", "[END_diERRORS]"}));
    // The text is matched against the name of the category pointed to. The answer is the subfile
    // entry, 1, not the number of the Admin category, 2.
    EXPECT_EQ(call("DDR FIND1", named(1, {{"FILE", "19930.206"}, {"VALUE", "adm"}, {"IENS", ",1,"}})),
              QStringList{"1"});
}

TEST_F(FileManModuleTest, GetsGivesBothFormsWordProcessingLinesAndHelp)
{
    // The ? in OPTIONS asks for the help section; the requests below with U alone get none.
    const QStringList reply = call("DDR GETS ENTRY DATA",
                                   named(1, {{"FILE", "19930.2"}, {"FIELDS", ".01;12;99;4;"}, {"IENS", "1,"},
                                             {"FLAGS", "IE"}, {"OPTIONS", "U?"}}));
    // A data header ends in the form and the number of lines after it. Form B gives two lines, the
    // external value and then the internal one, as in YES and 1. HEIGHT was never set and still
    // takes two empty lines. Fields without help text, here 99 and 4, are missing from the help
    // section.
    EXPECT_EQ(reply, (QStringList{"[BEGIN_diDATA]",
                                  "19930.2^1,^.01^B^2", "zvDate.zvDates", "zvDate.zvDates",
                                  "19930.2^1,^12^B^2", "YES", "1",
                                  "19930.2^1,^99^W^3", "First line", "", "Third line",
                                  "19930.2^1,^4^B^2", "", "",
                                  "[END_diDATA]",
                                  "[BEGIN_diHELP]",
                                  "19930.2^.01^?^2", "Enter the programmatic identifier.", "Letters and dots.",
                                  "19930.2^12^?^1", "Answer YES or NO.",
                                  "[END_diHELP]"}));
    EXPECT_EQ(call("DDR GETS ENTRY DATA",
                   named(1, {{"FILE", "19930.2"}, {"FIELDS", "12;"}, {"IENS", "1,"}, {"FLAGS", "I"}, {"OPTIONS", "U"}})),
              (QStringList{"[BEGIN_diDATA]", "19930.2^1,^12^I^1", "1", "[END_diDATA]"}));
    EXPECT_EQ(call("DDR GETS ENTRY DATA",
                   named(1, {{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"IENS", "1,1,"}, {"FLAGS", "IE"}, {"OPTIONS", "U"}})),
              (QStringList{"[BEGIN_diDATA]", "19930.206^1,1,^.01^B^2", "Admin", "2", "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, GetsOfAMissingRecordKeepsAnEmptyDataSectionBeforeTheErrors)
{
    // The client skips the first line and reads field headers until a marker, so errors never
    // come first.
    EXPECT_EQ(call("DDR GETS ENTRY DATA",
                   named(1, {{"FILE", "19930.2"}, {"FIELDS", ".01;"}, {"IENS", "9,"}, {"FLAGS", "IE"}, {"OPTIONS", "U"}})),
              (QStringList{"[BEGIN_diDATA]", "[END_diDATA]", "[BEGIN_diERRORS]", "601^1^19930.2^9,^^0",
                           "The entry does not exist.", "[END_diERRORS]"}));
}

TEST_F(FileManModuleTest, ValidatorTurnsTypedValuesIntoBothForms)
{
    struct Row
    {
        const char *name;
        QByteArray field, value;
        QStringList reply;
    };
    // The validator answers the internal value before the external one, the reverse of form B in
    // the data reply: "y" gives 1 and then YES. For a cleared optional field the @ itself is the
    // internal value and the external line is empty.
    const Row rows[] = {
        {"set by label prefix", "12", "y", {"[Data]", "1", "YES"}},
        {"set by code", "12", "0", {"[Data]", "0", "NO"}},
        {"number made canonic", "4", "0120", {"[Data]", "120", "120"}},
        {"free text", "1", "A name", {"[Data]", "A name", "A name"}},
        {"optional cleared", "4", "@", {"[Data]", "@", ""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Parameter 1 carries a plain value and the named entries together, under the same index.
        Entries params{{1, "", ".DDR"}};
        params = params + named(1, {{"FILE", "19930.2"}, {"IENS", "1,"}, {"FIELD", row.field}, {"VALUE", row.value}});
        EXPECT_EQ(call("DDR VALIDATOR", params), row.reply);
    }
    // "+1,1," is an entry still to be added under record 1, so a value can be checked before its
    // record exists. "clin" is resolved through the pointer to category 1.
    Entries pointer{{1, "", ".DDR"}};
    pointer = pointer + named(1, {{"FILE", "19930.206"}, {"IENS", "+1,1,"}, {"FIELD", ".01"}, {"VALUE", "clin"}});
    EXPECT_EQ(call("DDR VALIDATOR", pointer), (QStringList{"[Data]", "1", "Clinical"}));
}

TEST_F(FileManModuleTest, ValidatorRefusesWithCaretHelpAndErrors)
{
    Entries params{{1, "", ".DDR"}};
    params = params + named(1, {{"FILE", "19930.2"}, {"IENS", "+1,"}, {"FIELD", "12"}, {"VALUE", "maybe"}});
    // A refusal puts a caret where the internal value would be, then the field's help, then the
    // errors. The header announces three parameters: the value, the field's name and the file's
    // name.
    EXPECT_EQ(call("DDR VALIDATOR", params),
              (QStringList{"[Data]", "^", "[BEGIN_diHELP]", "19930.2^12^?^1", "Answer YES or NO.", "[END_diHELP]",
                           "[BEGIN_diERRORS]", "701^1^19930.2^+1,^12^3", "maybe", "ALLOW MULTIPLE", "OBJECT REGISTRY",
                           "The value 'maybe' for field ALLOW MULTIPLE in file OBJECT REGISTRY is not valid.",
                           "[END_diERRORS]"}));
    struct Row
    {
        const char *name;
        QByteArray iens, field, value;
        QString header;
    };
    // Each bad value lies just past a rule set up in SetUp: 10000 against the HEIGHT maximum of
    // 9999, 31 characters against the NAME limit of 30, and @ for a field that is required. The
    // last two rows fail on the record and on the field, before any value matters.
    const Row rows[] = {
        {"number out of range", "1,", "4", "10000", "701^1^19930.2^1,^4^3"},
        {"decimals not allowed", "1,", "4", "1.5", "701^1^19930.2^1,^4^3"},
        {"caret in text", "1,", "1", "a^b", "701^1^19930.2^1,^1^3"},
        {"too long", "1,", "1", QByteArray(31, 'x'), "701^1^19930.2^1,^1^3"},
        {"required cleared", "1,", "1", "@", "712^1^19930.2^1,^1^0"},
        {"missing record", "9,", "1", "x", "601^1^19930.2^9,^^0"},
        {"unknown field", "1,", "55", "x", "501^1^19930.2^^55^2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList reply =
            call("DDR VALIDATOR", named(1, {{"FILE", "19930.2"}, {"IENS", row.iens}, {"FIELD", row.field}, {"VALUE", row.value}}));
        ASSERT_GE(reply.size(), 2);
        EXPECT_EQ(reply.mid(0, 2), (QStringList{"[Data]", "^"}));
        // The errors are found by their marker instead of a fixed position, because a help section
        // may stand before them, as in the reply above.
        const qsizetype at = reply.indexOf("[BEGIN_diERRORS]");
        ASSERT_GE(at, 0);
        EXPECT_EQ(reply.value(at + 1), row.header);
    }
}

TEST_F(FileManModuleTest, FilerAddsARecordWithWordProcessingTextAndReturnsItsNumber)
{
    // Parameter 1 is the action, and each numbered entry of parameter 2 is file^field^IENS^value.
    // The value DDRROOT(3) sends the filer to the entries with subscripts "3","1" and "3","2" for
    // the lines of the text. The last entry changes existing record 1, so one ADD can both add and
    // edit.
    Entries params{{1, "", "ADD"},
                   {2, "\"1\"", "19930.2^.01^+1,^New.Object"},
                   {2, "\"2\"", "19930.2^1^+1,^New"},
                   {2, "\"3\"", "19930.2^99^+1,^DDRROOT(3)"},
                   {2, "\"3\",\"1\"", "one"},
                   {2, "\"3\",\"2\"", "two"},
                   {2, "\"4\"", "19930.2^12^1,^0"}};
    // The reply pairs the placeholder's number with the record it became: +1 is now 5, the next
    // number after the four from SetUp. The edit of record 1 gets no line.
    EXPECT_EQ(call("DDR FILER", params), (QStringList{"[Data]", "1^5"}));
    EXPECT_EQ(call("DDR GETS ENTRY DATA",
                   named(1, {{"FILE", "19930.2"}, {"FIELDS", ".01;99;"}, {"IENS", "5,"}, {"FLAGS", "IE"}, {"OPTIONS", "U"}})),
              (QStringList{"[BEGIN_diDATA]", "19930.2^5,^.01^B^2", "New.Object", "New.Object", "19930.2^5,^99^W^2",
                           "one", "two", "[END_diDATA]"}));
    fileman.withStore([](FileManStore &store) { EXPECT_EQ(store.record("19930.2", "1,")->values.value("12"), "0"); });

    // A subfile entry under an existing record.
    EXPECT_EQ(call("DDR FILER", {{1, "", "ADD"}, {2, "\"1\"", "19930.206^.01^+1,5,^1"}}), (QStringList{"[Data]", "1^1"}));
    // Entry numbers count separately under each parent. Record 1 already has entries 1 and 2, yet
    // the first one under record 5 is again number 1.
    EXPECT_EQ(lister({{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"IENS", ",5,"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "1^Clinical", "[END_diDATA]"}));
}

TEST_F(FileManModuleTest, FilerFindsOrAddsWithQuestionMarkPlaceholders)
{
    // ?+1 looks the .01 value up first and adds only when nothing is found. KepTav.Pat exists, so
    // the placeholder becomes 3 and that record's NAME is changed.
    EXPECT_EQ(call("DDR FILER", {{1, "", "ADD"}, {2, "\"1\"", "19930.2^.01^?+1,^KepTav.Pat"}, {2, "\"2\"", "19930.2^1^?+1,^Renamed"}}),
              (QStringList{"[Data]", "1^3"}));
    // Brand.New is not found, so the same placeholder form adds it as record 5.
    EXPECT_EQ(call("DDR FILER", {{1, "", "ADD"}, {2, "\"1\"", "19930.2^.01^?+1,^Brand.New"}, {2, "\"2\"", "19930.2^1^?+1,^New"}}),
              (QStringList{"[Data]", "1^5"}));
    fileman.withStore([](FileManStore &store) {
        EXPECT_EQ(store.record("19930.2", "3,")->values.value("1"), "Renamed");
        EXPECT_EQ(store.record("19930.2", "5,")->values.value(".01"), "Brand.New");
    });
    // ?1 without the plus only looks up. The error names the placeholder as it was sent, because
    // no record number was ever put in its place.
    const QStringList missing = call("DDR FILER", {{1, "", "ADD"}, {2, "\"1\"", "19930.2^.01^?1,^No.Such"}});
    EXPECT_EQ(missing.value(2), "601^1^19930.2^?1,^^0");
}

TEST_F(FileManModuleTest, FilerEditsAndEmptiesWordProcessingText)
{
    // A text made of one empty line removes the whole text, and @ removes a value. The K flag in
    // parameter 3 asks for locks, which nobody else holds here. With no placeholder to report, the
    // reply is the [Data] line alone.
    EXPECT_EQ(call("DDR FILER", {{1, "", "EDIT"},
                                 {2, "\"1\"", "19930.2^1^2,^Renamed"},
                                 {2, "\"2\"", "19930.2^99^1,^DDRROOT(2)"},
                                 {2, "\"2\",\"1\"", ""},
                                 {2, "\"3\"", "19930.2^12^2,^@"},
                                 {3, "", "K"}}),
              QStringList{"[Data]"});
    // A removed value or text loses its key in the store; it is not kept as an empty string.
    fileman.withStore([](FileManStore &store) {
        EXPECT_EQ(store.record("19930.2", "2,")->values.value("1"), "Renamed");
        EXPECT_FALSE(store.record("19930.2", "2,")->values.contains("12"));
        EXPECT_FALSE(store.record("19930.2", "1,")->text.contains("99"));
    });
}

TEST_F(FileManModuleTest, FailedFilingChangesNothing)
{
    struct Row
    {
        const char *name;
        Entries params;
        QString header;
    };
    // The second row is the one that shows filing is all or nothing: "Good" is valid and comes
    // first, yet it must not be stored when the 7 beside it is refused.
    const Row rows[] = {
        {"new record without a required field",
         {{1, "", "ADD"}, {2, "\"1\"", "19930.2^.01^+1,^Half.Object"}},
         "311^1^19930.2^+1,^^1"},
        {"invalid value beside a good one",
         {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^2,^Good"}, {2, "\"2\"", "19930.2^12^2,^7"}},
         "701^1^19930.2^2,^12^3"},
        {"required field deleted", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^2,^@"}}, "712^1^19930.2^2,^1^0"},
        {"placeholder in an edit", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^+1,^x"}}, "202^1^19930.2^+1,^^1"},
        {"missing record", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^9,^x"}}, "601^1^19930.2^9,^^0"},
        {"IENS without final comma", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^2^x"}}, "304^1^19930.2^2^^1"},
        {"unknown action", {{1, "", "MERGE"}, {2, "\"1\"", "19930.2^1^2,^x"}}, "301^1^^^^1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList reply = call("DDR FILER", row.params);
        ASSERT_GE(reply.size(), 3);
        EXPECT_EQ(reply.mid(0, 3), (QStringList{"[Data]", "[BEGIN_diERRORS]", row.header}));
        // The same store serves all rows, so these checks after each row also ensure that the next
        // one starts from unchanged data.
        fileman.withStore([](FileManStore &store) {
            EXPECT_EQ(store.entries("19930.2", {})->records.size(), 4u);
            EXPECT_EQ(store.record("19930.2", "2,")->values.value("1"), "Visit");
            EXPECT_EQ(store.record("19930.2", "2,")->values.value("12"), "0");
        });
    }
    // The number a failed addition would have used is still free.
    EXPECT_EQ(call("DDR FILER", {{1, "", "ADD"}, {2, "\"1\"", "19930.2^.01^+1,^A.B"}, {2, "\"2\"", "19930.2^1^+1,^AB"}}),
              (QStringList{"[Data]", "1^5"}));
}

TEST_F(FileManModuleTest, LockFlagRefusesARecordHeldElsewhere)
{
    // The lock is held for the rest of the test. Deleting is refused because of it without any
    // flag, whereas an edit respects it only when K is sent.
    fileman.withStore([](FileManStore &store) { store.holdLock("19930.2", "2,"); });
    const QStringList locked = call("DDR FILER", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^2,^Other"}, {3, "", "K"}});
    EXPECT_EQ(locked.value(2), "110^1^19930.2^2,^^0");
    EXPECT_EQ(call("DDR DELETE ENTRY", named(1, {{"FILE", "19930.2"}, {"IENS", "2,"}})).value(0), "0");
    // Without the flag the edit goes through.
    EXPECT_EQ(call("DDR FILER", {{1, "", "EDIT"}, {2, "\"1\"", "19930.2^1^2,^Other"}}), QStringList{"[Data]"});
}

TEST_F(FileManModuleTest, DeleteEntryAnswersOneOrZeroWithErrors)
{
    EXPECT_EQ(call("DDR DELETE ENTRY", named(1, {{"FILE", "19930.2"}, {"IENS", "3,"}})), QStringList{"1"});
    // A search for the deleted name answers a plain 0, while deleting the record a second time
    // answers 0 together with an error section.
    EXPECT_EQ(call("DDR FIND1", named(1, {{"FILE", "19930.2"}, {"VALUE", "KEPTAV.PAT"}, {"FLAGS", "X"}})), QStringList{"0"});
    EXPECT_EQ(call("DDR DELETE ENTRY", named(1, {{"FILE", "19930.2"}, {"IENS", "3,"}})),
              (QStringList{"0", "[BEGIN_diERRORS]", "601^1^19930.2^3,^^0", "The entry does not exist.", "[END_diERRORS]"}));
    EXPECT_EQ(call("DDR DELETE ENTRY", named(1, {{"FILE", "19930.206"}, {"IENS", "1,1,"}})), QStringList{"1"});
    // The entry that is left keeps its number 2; deleting entry 1 does not renumber the others.
    EXPECT_EQ(lister({{"FILE", "19930.206"}, {"FIELDS", ".01;"}, {"FLAGS", "P"}, {"IENS", ",1,"}, {"OPTIONS", ""}}),
              (QStringList{"[BEGIN_diDATA]", "2^Clinical", "[END_diDATA]"}));
}
