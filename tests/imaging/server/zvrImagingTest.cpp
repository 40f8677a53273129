/*
 * Checks the calls that imaging makes to the server: which arguments go out, how the replies are
 * cut up, and what the caller gets when a call fails. Replies come from the fixture's imaging and
 * visit fakes, which also record the calls, so the tests can check counts and last arguments. The
 * imaging switch, the user's keys and the share list are cached after the first question. A test
 * that changes the fake's answer for one of them must call ResetImagingCaches before the change
 * can be seen.
 */
#include "imaging/server/zvrImaging.h"

#include "tests/imaging/ImagingHost.h"
#include "tests/imaging/RecordEntries.h"

using namespace zvImaging70;
using namespace capture;
using zv::testkit::FakeReply;

namespace {

using ServerCalls = ImagingHost;

} // namespace

TEST_F(ServerCalls, TheImagingSwitchIsAskedOncePerProcess)
{
    EXPECT_TRUE(ImagingEnabled());
    // Switched off only at the fake server. The second question still gets true from the cache,
    // and the call count stays at 1.
    imaging.enabled = false;
    EXPECT_TRUE(ImagingEnabled());
    EXPECT_EQ(visit.countOf(QStringLiteral("XANQMRPC GETPAR")), 1);

    // A first call that fails leaves it off for good.
    ResetImagingCaches();
    // Installed after the reset, so the next question really goes out and fails. It throws once;
    // the one after it answers false without a call, which makes the total 2: one before the reset
    // and one after.
    visit.onFailure(QStringLiteral("XANQMRPC GETPAR"), QStringLiteral("no such parameter"));
    EXPECT_THROW(ImagingEnabled(), zv::Error);
    EXPECT_FALSE(ImagingEnabled());
    EXPECT_EQ(visit.countOf(QStringLiteral("XANQMRPC GETPAR")), 2);
}

TEST_F(ServerCalls, OtherParametersGoToTheAnswersInstalledBefore)
{
    // The order of installing is what is tested: the plain "7" goes in first and the imaging
    // answers on top of it. They answer the parameter they know with "1" and leave OTHER to the
    // "7" beneath.
    zv::testkit::VisitFixture fresh(*host.session());
    fresh.onText(QStringLiteral("XANQMRPC GETPAR"), QStringLiteral("7"));
    zv::testkit::ImagingAnswers answers(fresh);
    EXPECT_EQ(zv::CallRPCStr(QStringLiteral("XANQMRPC GETPAR"), {QStringLiteral("OTHER")}), QStringLiteral("7"));
    EXPECT_EQ(zv::CallRPCStr(QStringLiteral("XANQMRPC GETPAR"), {QStringLiteral("QUNTMAG IMAGING ENABLED")}),
              QStringLiteral("1"));
}

TEST_F(ServerCalls, KeysAreAskedOnlyWhileImagingIsEnabled)
{
    // The first question below uses lower case, so the match has to ignore case. The three
    // questions together cost one call, as the key list is kept.
    imaging.userKeys = {QStringLiteral("MAG DELETE"), QStringLiteral("MAGCAP TIU")};
    EXPECT_TRUE(UserHasKey(QStringLiteral("mag delete")));
    EXPECT_TRUE(UserHasKey(QStringLiteral("MAGCAP TIU")));
    EXPECT_FALSE(UserHasKey(QStringLiteral("CAPTURE KEYS OFF")));
    EXPECT_EQ(visit.countOf(QStringLiteral("MAGGUSERKEYS")), 1);

    // The key cache is emptied too, yet the count stays at 1: with imaging off, the question is
    // answered before the keys are fetched.
    ResetImagingCaches();
    imaging.enabled = false;
    EXPECT_FALSE(UserHasKey(QStringLiteral("MAG DELETE")));
    EXPECT_EQ(visit.countOf(QStringLiteral("MAGGUSERKEYS")), 1);
}

TEST_F(ServerCalls, CredentialsComeFromTheAskedLocationOnly)
{
    // Piece 1 is the location, pieces 5 and 6 the user and password. Pieces are cut at each caret,
    // so "secret^two" yields "secret". Location 3 stands first in the list and so serves the rows
    // that give no usable number.
    imaging.shares = {QStringLiteral("3^SHARE^^^ALICE^secret one"), QStringLiteral("7^SHARE^^^BOB^secret^two")};
    const struct
    {
        const char *location;
        const char *answer;
    } rows[] = {
        {"", "ALICE^secret one"},
        {"0", "ALICE^secret one"},
        {"x", "ALICE^secret one"}, // no number counts as none given
        {"7", "BOB^secret"},
        {"9", ""}, // no line carries it: nothing, not another share's credentials
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(GetUserPass(QString::fromLatin1(row.location)), QString::fromLatin1(row.answer));
    }
    // Five lookups above, one call: the list is fetched once and searched for each location.
    EXPECT_EQ(visit.countOf(QStringLiteral("QUNTMAG SHARE")), 1);

    // Without the reset the old list would still answer. An empty list gives an empty string even
    // where no location was asked for.
    ResetImagingCaches();
    imaging.shares.clear();
    EXPECT_EQ(GetUserPass(QString()), QString());
}

TEST_F(ServerCalls, PhotoRecordOrNothing)
{
    EXPECT_EQ(GetPatientPhotoDetails(42), QString());
    // The record comes back unchanged, backslashes and empty first piece included; turning the
    // path round is left to the caller.
    imaging.photo = QStringLiteral("^77^a\\b.jpg^a\\b.abs^Photo");
    EXPECT_EQ(GetPatientPhotoDetails(42), imaging.photo);
    EXPECT_EQ(visit.lastArgument(QStringLiteral("QUNTMAG PAT PHOTOS")), QStringLiteral("42"));
}

TEST_F(ServerCalls, NewImageRecordsListTheirEntriesInOrder)
{
    QString reply;
    // Input chosen for its clean-up: the extension carries a dot and lower case, the description a
    // caret, and the long text both kinds of line end. The entries expected below have "JPG",
    // "Chestview" and three separate lines.
    ASSERT_TRUE(ImportMedImage(QStringLiteral("12"), QStringLiteral(".jpg"), QStringLiteral("3240115"), QStringLiteral("ECHO"),
                               QStringLiteral("Chest^view"), QStringLiteral("one\r\ntwo\nthree"), reply));
    ASSERT_TRUE(ImportAdminDoc(QString(), QStringLiteral("jpg"), QStringLiteral("3240115"), QStringLiteral("8"),
                               QStringLiteral("Consent"), QString(), reply));
    ASSERT_TRUE(ImportImageGroup(QStringLiteral("3240115"), QStringLiteral("ECHO"), QStringLiteral("Series"), QString(),
                                 QString(), reply));
    ASSERT_TRUE(ImportPatientPhotoID(QStringLiteral(".png"), QStringLiteral("3240115"), QStringLiteral("Photo"), QString(), reply));
    ASSERT_EQ(imaging.addedImages.size(), 4);

    // A caret separates the pieces of an entry, so the one in the description has to go or it
    // would shift what follows. Long text is numbered from 000 with three digits, one entry a
    // line.
    const QStringList med = common(QStringLiteral("ECHO"), QStringLiteral("3240115"), QStringLiteral("Chestview"))
                            + QStringList{entry(QStringLiteral("LONGDES000"), QStringLiteral("11^one")),
                                          entry(QStringLiteral("LONGDES001"), QStringLiteral("11^two")),
                                          entry(QStringLiteral("LONGDES002"), QStringLiteral("11^three"))}
                            + single(QStringLiteral("JPG"), QStringLiteral("12"));
    EXPECT_EQ(imaging.addedImages.at(0), med);
    // The class ADMIN is not passed in but set by the call, and the category "8" becomes an entry
    // of its own. The first argument was empty, so single() is given no second value.
    EXPECT_EQ(imaging.addedImages.at(1), common(QStringLiteral("ADMIN"), QStringLiteral("3240115"), QStringLiteral("Consent"))
                                             + QStringList{entry(QStringLiteral("DESCCAT"), QStringLiteral("100^8"))}
                                             + single(QStringLiteral("JPG")));
    // A group has no picture file of its own, so the entries from single() are absent. The
    // description appears a second time under GROUPDESC.
    const QStringList group = common(QStringLiteral("ECHO"), QStringLiteral("3240115"), QStringLiteral("Series"))
                              + QStringList{entry(QStringLiteral("GROUPDESC"), QStringLiteral("10^Series")),
                                            entry(QStringLiteral("CHILDOFGROUP"), QStringLiteral("2005.04^0")),
                                            entry(QStringLiteral("OBJTYPE"), QStringLiteral("3^11"))};
    EXPECT_EQ(imaging.addedImages.at(2), group);
    // As with ADMIN, PHOTO ID comes from the call itself; the caller gives no class.
    EXPECT_EQ(imaging.addedImages.at(3), common(QStringLiteral("PHOTO ID"), QStringLiteral("3240115"), QStringLiteral("Photo"))
                                             + single(QStringLiteral("PNG")));
}

TEST_F(ServerCalls, NewImageRepliesGiveThePathOrTheMessage)
{
    QString reply;
    // Only the second piece, the folder, has its backslashes turned into slashes. The last piece
    // keeps its own, as x\y shows.
    imaging.addImageReply = QStringLiteral("5001^\\\\share\\img\\^QUN5001.JPG^x\\y");
    EXPECT_TRUE(ImportNoteImage(QString(), QStringLiteral("jpg"), QString(), QString(), QString(), reply));
    EXPECT_EQ(reply, QStringLiteral("5001^//share/img/^QUN5001.JPG^x\\y"));

    // A first piece of 0 means failure. The two calls cut the message differently: ImportMedImage
    // gives piece 2 alone, ImportImageGroup everything after the first caret.
    imaging.addImageReply = QStringLiteral("0^No share available^try later");
    EXPECT_FALSE(ImportMedImage(QString(), QStringLiteral("jpg"), QString(), QString(), QString(), QString(), reply));
    EXPECT_EQ(reply, QStringLiteral("No share available"));
    EXPECT_FALSE(ImportImageGroup(QString(), QString(), QString(), QString(), QString(), reply));
    EXPECT_EQ(reply, QStringLiteral("No share available^try later"));
}

TEST_F(ServerCalls, DeletionTellsWhyItFailed)
{
    // Filled beforehand, so the test can tell that success empties the text rather than leaving it
    // alone.
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(DeleteImage(QStringLiteral("77"), error));
    EXPECT_TRUE(error.isEmpty());
    imaging.deleteReply = QStringLiteral("0^The image is locked");
    EXPECT_FALSE(DeleteImage(QStringLiteral("77"), error));
    EXPECT_EQ(error, QStringLiteral("The image is locked"));
    // A call that fails altogether does not throw out of DeleteImage. Its message lands in the
    // same error text as a refusal by the server.
    visit.onFailure(QStringLiteral("MAGG IMAGE DELETE"), QStringLiteral("connection lost"));
    EXPECT_FALSE(DeleteImage(QStringLiteral("77"), error));
    EXPECT_EQ(error, QStringLiteral("connection lost"));
}

TEST_F(ServerCalls, ListsAndLookups)
{
    // Lines come in as name, number, class. The result keeps those of the asked class in the
    // server's order and puts the number first: "Consent^8^ADMIN" becomes "8^Consent".
    imaging.categories = {QStringLiteral("Consent^8^ADMIN"), QStringLiteral("Scan^9^CLIN"), QStringLiteral("Advance^10^ADMIN")};
    QStringList list;
    GetCategoriesByClass(QStringLiteral("ADMIN"), list);
    EXPECT_EQ(list, QStringList({"8^Consent", "10^Advance"}));

    // The first line of the reply is a heading and is dropped. The 42 in the argument checked
    // below is added by the call, not passed in.
    visit.onList(QStringLiteral("MAGGPATPROC"), {QStringLiteral("header"), QStringLiteral("1^ECHO")});
    ListProcedures(list, QStringLiteral("CARD"));
    EXPECT_EQ(list, QStringList({"1^ECHO"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("MAGGPATPROC")), QStringLiteral("CARD^42"));
    // A reply without even a heading must give an empty list, and the line left from the call
    // before has to be cleared.
    visit.onList(QStringLiteral("MAGGPATPROC"), {});
    ListProcedures(list, QStringLiteral("CARD"));
    EXPECT_TRUE(list.isEmpty());

    visit.onList(QStringLiteral("MAG3 LOOKUP ANY"), {QStringLiteral("1^X")});
    // What the user typed is put in upper case and loses its caret, which would otherwise split
    // the argument: "sm^ith" goes out as "SMITH". The 50 between the two pieces is added by the
    // call.
    FileLookup(list, QStringLiteral("200"), QStringLiteral("sm^ith"));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("MAG3 LOOKUP ANY")), QStringLiteral("200^50^SMITH"));

    LogViewImage(QStringLiteral("77"));
    EXPECT_EQ(imaging.viewLog, QStringList({"IMG^42^77"}));
    imaging.urls.insert(QStringLiteral("77"), QStringLiteral("https://pacs.example/77"));
    EXPECT_EQ(GetImageURL(QStringLiteral("77")), QStringLiteral("https://pacs.example/77"));
}

TEST_F(ServerCalls, AFailedSpecialtyFilingKeepsThePatientImage)
{
    visit.onText(QStringLiteral("MAG3 TIU IMAGE"), QStringLiteral("0^Note is signed"));
    // The failure is told through this prompt and FileTIUPointers returns normally, so the prompt
    // needs its answer queued before the call.
    prompts.answer(zv::ui::IDOK, QStringLiteral("ERROR adding images to TIU"));
    FileTIUPointers(QStringLiteral("77"), QStringLiteral("123^Progress note"), QStringLiteral("the note"));
    // Only the number in front of the caret goes to the server; the title "Progress note" is left
    // off. The third argument serves the message alone, as the next check shows.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("MAG3 TIU IMAGE")), QStringLiteral("77^123"));
    EXPECT_TRUE(prompts.messages().first().endsWith(QStringLiteral("not associated with the note")));
}
