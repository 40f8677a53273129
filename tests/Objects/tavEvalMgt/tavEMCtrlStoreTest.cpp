/*
 * Drives the level-of-service control through its grid against a scripted server and checks the
 * calls sent, the boxes shown and what the table holds afterwards. Each test sets the visit's
 * services, builds the control with makeControl(), clicks or types, then compares saves(),
 * deletes(), checks() and cell() with the expected values. Answers to message boxes are queued
 * before the action that opens them, and the call log is cleared where only later calls should
 * count. The last tests run tables of cases in which one chosen call fails, and most of those
 * repeat the action once the server accepts it.
 */
#include "EMFixture.h"

#include "../ContextChanges.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

using KepTavEM::tavEMCtrl;
using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// Builds the argument expected for one TAVVCPT SET call, for visit 456 and patient 7. An empty ien
// stands for a new entry, a filled one for a change of that entry. The parameters run ien,
// quantity, narrative, while service() is called with ien, narrative, quantity, so swapping the
// two helpers' arguments gives a plausible but wrong string.
QString level(const char *code, const char *ien = "", const char *quantity = "", const char *narrative = "")
{
    // The quantity is the fifth piece, the entry the tenth and the narrative the eleventh:
    // level("99291", "5001", "1", "50 MINUTES") gives 456^99291^7^^1^^^^^5001^50 MINUTES. All four
    // values go into one arg() call, which fills the markers in a single pass, so a value that
    // itself contained a percent marker would not be replaced again.
    return QStringLiteral("456^%1^7^^%2^^^^^%3^%4")
        .arg(QString::fromLatin1(code), QString::fromLatin1(quantity), QString::fromLatin1(ien), QString::fromLatin1(narrative));
}

} // namespace

// The order matters because a store may fail: while the old entry is still on the visit there is a
// level to fall back on. The test stores row 3, moves to row 2 and then clears row 2, so entries
// 5001 and 5002 are created and removed in turn.
TEST_F(EMFixture, AnExclusiveLevelIsStoredBeforeTheOneItReplacesGoes)
{
    makeControl();
    ASSERT_EQ(grid().header(1), "History and Exam");
    space(3);
    // One character per grid row, starting with row 1, so 00100 means that only row 3 is checked.
    EXPECT_EQ(checks(), "00100");
    EXPECT_EQ(saves(), QStringList{level("99213")});
    EXPECT_EQ(cell(3, Column::ColVcptIen), "5001");
    EXPECT_EQ(grid().row(), 3);

    // Emptied so that the sequence below holds just the calls of the second click; the lists of
    // deletes from here on add up until the log is cleared again.
    visit.clearLog();
    space(2);
    EXPECT_EQ(checks(), "01000");
    // The visit's services are read before anything changes, while the replaced level is still
    // there to take over from.
    EXPECT_EQ(visit.calledNames().filter(QStringLiteral("TAVVCPT")),
              (QStringList{"TAVVCPT GET", "TAVVCPT SET", "TAVVCPT DEL"}));
    EXPECT_EQ(deletes(), QStringList{"5001"});
    EXPECT_EQ(cell(3, Column::ColVcptIen), "");

    // A click on the stored row's text removes it at once.
    clickText(2);
    EXPECT_EQ(checks(), "00000");
    // 5002 is the entry the server gave the level in row 2. 5001 is still in the list because the
    // log was not cleared between the two clicks.
    EXPECT_EQ(deletes(), (QStringList{"5001", "5002"}));
    EXPECT_LE(grid().row(), 0);
}

// Storing 99214 has two kinds of removal behind it: the checked row it replaces, and then levels
// found on the visit that this table does not show. Emergency, hospital and unreadable codes must
// survive the clean-up.
TEST_F(EMFixture, StoringALevelRemovesTheVisitsOtherOfficeAndConsultationLevels)
{
    // Of these seven, 99203, 99245, 99213 and 99272 fall under the clean-up or the replacement.
    // 99283, 99232 and ABCDE do not, so entries 602, 603 and 605 must be missing from the deletes.
    server.services = {service("99203", "601"), service("99283", "602"), service("99232", "603"), service("99245", "604"),
                       service("ABCDE", "605"), service("99213", "606"), service("99272", "607")};
    // What the server removes it lists no more.
    visit.on(QStringLiteral("TAVVCPT DEL"), [this, next = visit.handler(QStringLiteral("TAVVCPT DEL"))](const FakeCall &call) {
        // The handler in place before is fetched while the lambda is being built, that is before
        // on() installs the new one, so next is the earlier handler and the call does not loop
        // back into itself.
        const QString ien = testkit::VisitFixture::argumentText(call.params);
        // section() counts from 0, so index 10 is the eleventh piece, where a service line carries
        // its entry number. Without this the next read of the visit would still offer a level that
        // has already been removed.
        server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == ien; });
        return next(call);
    });
    makeControl();
    ASSERT_EQ(checks(), "00100") << "99213 is on the visit";
    clickText(4);
    EXPECT_EQ(saves(), QStringList{level("99214")});
    // Row 3 held 99213, so 606 goes first. The others follow in the order the visit lists them:
    // 601 for 99203, 604 for 99245, 607 for 99272.
    EXPECT_EQ(deletes(), (QStringList{"606", "601", "604", "607"})) << "the replaced row first, then the clean-up";
    EXPECT_EQ(checks(), "00010");
}

// Three outcomes of a removal must be kept apart: an empty reply counts as done, a failed call as
// not done, and an error reply likewise. Reading the empty reply as a failure would leave two rows
// checked or take the new level off again.
TEST_F(EMFixture, AnEmptyDeleteReplyIsARemovalAndOnlyAFailedCallOrAnErrorReplyKeepsTheRow)
{
    server.services = {service("99213", "601")};
    // What the server removes it lists no more.
    visit.on(QStringLiteral("TAVVCPT DEL"), [this, next = visit.handler(QStringLiteral("TAVVCPT DEL"))](const FakeCall &call) {
        const QString ien = testkit::VisitFixture::argumentText(call.params);
        server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == ien; });
        return next(call);
    });
    makeControl();
    ASSERT_EQ(checks(), "00100");
    // A server that answers a removal with nothing: the level went, once, and one row is checked.
    server.deleteReply = QString();
    space(2);
    EXPECT_EQ(deletes(), QStringList{"601"});
    EXPECT_EQ(checks(), "01000");
    EXPECT_EQ(cell(3, Column::ColVcptIen), "");

    // A call that failed removed nothing: the row stays checked with its entry (and so does the
    // new level, whose removal fails as well).
    visit.onFailure(QStringLiteral("TAVVCPT DEL"), QStringLiteral("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("both are on the visit"), QStringLiteral("Level of Service Changed"));
    space(4);
    EXPECT_EQ(checks(), "01010");
    // Row 2 must keep its entry number, since a later click needs it to send the removal again.
    EXPECT_EQ(cell(2, Column::ColVcptIen), "5001");
}

// Changing the level keeps what the service held: the new level is stored with its diagnosis,
// principal flag and modifiers in one step, before the old one is removed. What cannot be taken
// over is said; when the take-over cannot be worked out, or the new level is refused, the old
// level stays as it was and nothing is removed.
TEST_F(EMFixture, ANewLevelTakesOverTheDiagnosisPrincipalFlagAndModifiersOfTheOneItReplaces)
{
    const QString diabetes = QStringLiteral("DIABETES MELLITUS TYPE II");
    // A diagnosis line with its name in the sixth piece and its code in the seventeenth. The
    // service names its diagnosis only by text, so the code 250 for the new level has to be found
    // by matching that text against this line.
    const QString pov = zv::testkit::ServiceAnswers::record({{6, diabetes}, {17, QStringLiteral("250")}});
    // The number before the tilde is what reaches the store call: this one appears as 1 in the
    // seventh piece, and the 2 of a second modifier in the twelfth piece.
    const QString modifier = QStringLiteral("1~25 - SIGNIFICANT, SEPARATE E&M SERVICE");
    // The expected save shows what was taken over. In 456^99214^7^^^250^1^^Y^^ the sixth piece is
    // the diagnosis code, the seventh the first modifier and the ninth the principal flag; the
    // tenth is empty because the entry is new.
    const struct
    {
        const char *name;
        QString modifier2;
        QStringList povs;      // the visit's diagnoses
        bool refuse;           // the server refuses the new level
        bool refuseRemoval = false; // the server refuses to remove the old one
        QStringList saves;
        QStringList deletes;
        const char *checks;
        QString told;          // the last box, "" when nothing is said
    } rows[] = {
        {"all of it", {}, {pov}, false, false, {"456^99214^7^^^250^1^^Y^^"}, {"601"}, "00010", {}},
        {"two modifiers", QStringLiteral("2~59 - DISTINCT PROCEDURAL SERVICE"), {pov}, false, false,
         {"456^99214^7^^^250^1^9^Y^^^2"}, {"601"}, "00010", {}},
        {"the diagnosis no longer on the visit", {}, {}, false, false, {"456^99214^7^^^^1^^Y^^"}, {"601"}, "00010",
         "The level 99214 is stored, but it did not take over from the level it replaced:\r\n\r\n"
         "99213: the diagnosis Diabetes Mellitus Type II (not found among the visit's diagnoses)"},
        {"the visit's diagnoses unread", {}, {"-1^Diagnoses locked"}, false, false, {}, {}, "00100",
         "The visit's diagnoses could not be read, so 99214 was not stored: it could not take over the diagnosis of "
         "99213.\r\n\r\n99213 stays on the visit."},
        {"the new level refused", {}, {pov}, true, false, {"456^99214^7^^^250^1^^Y^^"}, {}, "00100",
         "99214 could not be stored.\r\n\r\n99213 stays on the visit."},
        // Taken off again, the new level gives the principal flag back to the old one.
        {"the old level's removal refused", {}, {pov}, false, true, {"456^99214^7^^^250^1^^Y^^", "456^99213^7^^^250^1^^Y^601^"},
         {"601", "5001"}, "00100",
         "99213 could not be removed, so 99214 was taken off the visit again.\r\n\r\n99213 stays on the visit."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // Restarted for each case so that the new level is entry 5001 every time, which the case
        // of the refused removal names in its deletes.
        visit.nextEntry = 5001;
        // The level being replaced, stored as entry 601 with diagnosis, principal flag and
        // modifiers. Positions in record() count from 1, so {11, 601} is the piece that section()
        // reads at index 10.
        server.services = {zv::testkit::ServiceAnswers::record({{4, QStringLiteral("99213")},
                                                                 {7, diabetes},
                                                                 {8, QStringLiteral("Y")},
                                                                 {9, modifier},
                                                                 {10, row.modifier2},
                                                                 {11, QStringLiteral("601")}})};
        // An empty list means the visit has no diagnoses, so the level is stored without one and
        // the user is told. The single line starting with -1 is an error reply, and then nothing
        // is stored at all.
        visit.onList(QStringLiteral("TAVVPOV GET"), row.povs);
        const auto next = visit.handler(QStringLiteral("TAVVCPT SET"));
        // Wrapped around the normal handler, so the refused call is still logged and shows up in
        // saves(), while no entry is created for it.
        visit.on(QStringLiteral("TAVVCPT SET"), [&, next](const FakeCall &call) {
            if (row.refuse)
                return FakeReply::text(QStringLiteral("-1^Modifier 25 does not go with 99214"));
            return next(call);
        });
        if (row.refuse)
            prompts.answer(ui::IDOK, QStringLiteral("Modifier 25 does not go with 99214"));
        const auto remove = visit.handler(QStringLiteral("TAVVCPT DEL"));
        if (row.refuseRemoval) {
            // Only the removal of the old entry 601 is refused. The removal of 5001 goes through,
            // which lets the control take the new level off again and store 99213 under its own
            // entry 601 with its principal flag.
            visit.on(QStringLiteral("TAVVCPT DEL"), [remove](const FakeCall &call) {
                if (testkit::VisitFixture::argumentText(call.params) == QLatin1String("601"))
                    return FakeReply::text(QStringLiteral("-1^The level is billed"));
                return remove(call);
            });
            prompts.answer(ui::IDOK, QStringLiteral("The level is billed"));
        }
        if (!row.told.isEmpty())
            prompts.answer(ui::IDOK, row.told);
        makeControl();
        ASSERT_EQ(checks(), "00100");
        clickText(4);
        EXPECT_EQ(saves(), row.saves) << "no bare level first";
        EXPECT_EQ(deletes(), row.deletes) << "the old level goes only after the new one stands whole";
        EXPECT_EQ(checks(), QString::fromLatin1(row.checks));
        // The diagnoses may be read once for a change of level, not once for each value that is
        // taken over.
        EXPECT_LE(visit.countOf(QStringLiteral("TAVVPOV GET")), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Both original handlers go back before the next case. Otherwise handler() would return
        // this case's wrapper, and the refusal of the new level would still apply to the case
        // after it, where 99214 has to be stored.
        visit.on(QStringLiteral("TAVVCPT SET"), next);
        visit.on(QStringLiteral("TAVVCPT DEL"), remove);
        control->Terminate();
        control.reset();
    }
}

// Checks both ends of the three ranges the clean-up covers: 99201 to 99215, 99241 to 99245 and
// 99271 to 99275. An off-by-one at either end shows as an entry missing from the deletes or as one
// too many.
TEST_F(EMFixture, TheReplacedLevelsAreTheOfficeAndConsultationCodesToTheEndsOfTheirRanges)
{
    // The services list has to shrink with each removal here too, so that a read after a removal
    // does not list the entry again.
    visit.on(QStringLiteral("TAVVCPT DEL"), [this, next = visit.handler(QStringLiteral("TAVVCPT DEL"))](const FakeCall &call) {
        const QString ien = testkit::VisitFixture::argumentText(call.params);
        server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == ien; });
        return next(call);
    });
    // The ends of each range, and the codes just outside them, which stay; the levels stored
    // are of another type of service than the ends, so only the clean-up removes them.
    const struct
    {
        const char *type;
        int row;
        const char *code;
        QStringList services; // code:ien
        QStringList removed;
    } rows[] = {
        {"Consultation", 3, "99243",
         {"99200:700", "99201:701", "99215:715", "99216:716", "99270:770", "99271:771", "99275:775", "99276:776"},
         {"701", "715", "771", "775"}},
        {"Office Visit", 3, "99213", {"99240:740", "99241:741", "99245:745", "99246:746"}, {"741", "745"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        server.services.clear();
        // Splits pairs such as 99201:701 into code and entry. The pointers handed to service()
        // belong to temporaries that last only to the end of this statement, so they cannot be
        // kept for later use.
        for (const QString &entry : row.services)
            server.services << service(entry.section(u':', 0, 0).toLatin1().constData(), entry.section(u':', 1).toLatin1().constData());
        makeControl();
        chooseType(QString::fromLatin1(row.type));
        // Guards the row number: if the table were ordered differently, the press below would
        // store another code and the comparison would mislead.
        ASSERT_EQ(cell(row.row, Column::ColCode), QString::fromLatin1(row.code));
        // Choosing the type comes before this point, so only calls made by the press itself are
        // compared.
        visit.clearLog();
        space(row.row);
        EXPECT_EQ(saves(), QStringList{level(row.code)});
        EXPECT_EQ(deletes(), row.removed) << "a replaced level left on the visit, or a code outside the ranges removed";
        control->Terminate();
        control.reset();
    }
}

// A host may commit another patient and keep the visit: the tables follow the patient (here a
// first visit, so new-patient levels), and a level stored then is the one the user sees.
TEST_F(EMFixture, AnotherPatientAtTheSameVisitGetsTheTablesOfThatPatient)
{
    // Only patient 8 is on a first visit. The reply therefore decides which table loads,
    // new-patient levels for 8 and established ones for 7.
    visit.on(QStringLiteral("TAVUTL FIRVIS"), [](const FakeCall &call) {
        return FakeReply::text(testkit::VisitFixture::argumentText(call.params) == QLatin1String("8") ? QStringLiteral("1")
                                                                                                       : QStringLiteral("0"));
    });
    makeControl();
    ASSERT_TRUE(control->opt[1]->isChecked()) << "established";
    ASSERT_EQ(cell(3, Column::ColCode), "99213");

    host.changePatient(ContextChange::OtherDFN, QStringLiteral("OTHER,PATIENT"));
    // The tables are reloaded after the patient change, so the test waits until the server has
    // been asked about patient 8 before it looks at the grid.
    ASSERT_TRUE(testkit::waitFor([&] { return visit.lastArgument(QStringLiteral("TAVUTL FIRVIS")) == QLatin1String("8"); }));
    EXPECT_TRUE(control->opt[0]->isChecked()) << "a new patient";
    EXPECT_EQ(cell(3, Column::ColCode), "99203");
    visit.clearLog();
    space(3);
    // Written out because level() is fixed to patient 7. The third piece must be 8, which shows
    // that the store uses the new patient and not the one the control was built with.
    EXPECT_EQ(saves(), QStringList{"456^99203^8^^^^^^^^"});

    // A host that commits the visit as well reloads once for both.
    const int loads = visit.countOf(QStringLiteral("TAVUTL FIRVIS"));
    // Both commits are fired before the event loop runs again. The count may then rise by one
    // only; a reload started directly by each commit would raise it by two.
    host.patient()->setDFN(7);
    host.patient()->fireCommitted();
    host.encounter()->fireCommitted();
    QCoreApplication::processEvents();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL FIRVIS")), loads + 1);
    EXPECT_TRUE(control->opt[1]->isChecked());
}

// A refused store must leave the table as it was: row 3 loses its check again, 99212 keeps its
// own, and no removal is sent. The second half repeats this with a call that does not go through
// at all.
TEST_F(EMFixture, AFailedStoreUnchecksItsRowAndRemovesNothing)
{
    server.services = {service("99212", "601")};
    makeControl();
    ASSERT_EQ(checks(), "01000");
    // Taken after loading, so the difference below counts only reads caused by the press. One is
    // expected, before the store, and none after the failure.
    const int gets = visit.countOf(QStringLiteral("TAVVCPT GET"));
    visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-2^The visit is locked"));
    // Two boxes follow one refused store: first the server's own text, then the control's message
    // naming the level that stays on the visit.
    prompts.answer(ui::IDOK, QStringLiteral("The visit is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("99213 could not be stored.\r\n\r\n99212 stays on the visit."),
                   QStringLiteral("Level of Service Not Changed"));
    space(3);
    EXPECT_EQ(checks(), "01000");
    EXPECT_EQ(cell(3, Column::ColVcptIen), "");
    EXPECT_TRUE(deletes().isEmpty());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT GET")), gets + 1) << "read once, before the store";

    prompts.answer(ui::IDOK, QStringLiteral("gone"));
    prompts.answer(ui::IDOK, QStringLiteral("99214 could not be stored."), QStringLiteral("Level of Service Not Changed"));
    visit.onFailure(QStringLiteral("TAVVCPT SET"), QStringLiteral("gone"));
    space(4);
    EXPECT_EQ(checks(), "01000") << "a failed call is no store";
}

// In this table checking one row does not clear another, so rows 1 and 3 stay checked together and
// no removal is sent. Each row has its own entry, 5001 and 5002, and is removed only by its own
// press.
TEST_F(EMFixture, OpenTableRowsStandAloneAndAFailedRemovalKeepsTheRow)
{
    makeControl();
    chooseType(QStringLiteral("Newborn Care"));
    space(1);
    space(3);
    EXPECT_EQ(checks(), "101000");
    EXPECT_EQ(saves(), (QStringList{level("99431"), level("99433")}));
    EXPECT_TRUE(deletes().isEmpty());

    // The error reply has to put the check back and keep entry 5001; the press after it, with an
    // accepting reply, needs that entry to send the removal again.
    server.deleteReply = QStringLiteral("-1^Entry is locked");
    prompts.answer(ui::IDOK, QStringLiteral("Entry is locked"));
    space(1);
    EXPECT_EQ(checks(), "101000");
    EXPECT_EQ(cell(1, Column::ColVcptIen), "5001");

    server.deleteReply = QStringLiteral("1");
    space(1);
    EXPECT_EQ(checks(), "001000");
    EXPECT_EQ(cell(1, Column::ColVcptIen), "");

    // A store the server refuses leaves the row unchecked.
    visit.onText(QStringLiteral("TAVVCPT SET"), QStringLiteral("-1^No"));
    prompts.answer(ui::IDOK, QStringLiteral("No"));
    clickText(2);
    EXPECT_EQ(checks(), "001000");
}

// The grid has already changed the box when the host refuses the visit, so the control must clear
// it again. Otherwise the row would look stored although no call was sent.
TEST_F(EMFixture, AClickRefusedForWantOfAnActiveVisitPutsTheBoxBack)
{
    makeControl();
    // Makes the host's Prepare fail for the argument 44, the one the control passes before it
    // stores a level.
    host.encounter()->setPrepareResult(44, false);
    prompts.answer(ui::IDOK, QStringLiteral("Cannot add the E&M code because an active visit has not been selected."),
                   QStringLiteral("Active Visit Not Selected"));
    space(2);
    EXPECT_EQ(checks(), "00000");
    EXPECT_TRUE(saves().isEmpty());
}

// Follows rows of minutes through a series of values. One row can stand for two entries, a first
// code and an add-on code with a quantity, and each new value decides which entries are created,
// changed or removed.
TEST_F(EMFixture, CriticalCareMinutesStoreTheirCodesAndFollowEachChange)
{
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    space(1);
    ASSERT_TRUE(editor()) << "a checked minutes row opens its minutes";
    ASSERT_TRUE(typeMinutes(QStringLiteral("120")));
    // 120 minutes give the first code once and the add-on twice, as two stores. Both carry the
    // minutes as their narrative, and the row keeps the two entry numbers joined with a caret,
    // first code first.
    EXPECT_EQ(saves(), (QStringList{level("99291", "", "1", "120 MINUTES"), level("99292", "", "2", "120 MINUTES")}));
    EXPECT_EQ(cell(1, Column::ColCode), "99291, 99292 x 2");
    EXPECT_EQ(cell(1, Column::ColVcptIen), "5001^5002");
    EXPECT_EQ(cell(1, Column::ColTime), "120");

    // 50: the first entry changes in place, the add-on goes.
    ASSERT_TRUE(grid().editCell(1, 3));
    ASSERT_TRUE(typeMinutes(QStringLiteral("50")));
    // The tenth piece now holds 5001, so the server changes that entry and does not add a second
    // 99291. The add-on has no place in 50 minutes, and its entry 5002 is removed.
    EXPECT_EQ(saves().last(), level("99291", "5001", "1", "50 MINUTES"));
    EXPECT_EQ(deletes(), QStringList{"5002"});
    EXPECT_EQ(cell(1, Column::ColVcptIen), "5001");
    EXPECT_EQ(cell(1, Column::ColCode), "99291");

    // Texts that are no positive number of minutes keep the cell open and store nothing.
    ASSERT_TRUE(grid().editCell(1, 3));
    // Remembered so that later checks can show nothing was stored in between, and so that
    // mid(stored) further down picks out just the stores for 75 minutes.
    const qsizetype stored = saves().size();
    for (const char *bad : {"abc", "12abc", "0", "-5"}) {
        SCOPED_TRACE(bad);
        // A false result means the text was not accepted and the cell is still open, so the next
        // text goes into the same editor without another editCell().
        EXPECT_FALSE(typeMinutes(QString::fromLatin1(bad)));
    }
    EXPECT_EQ(saves().size(), stored);

    // 20 removes the entry; the row stays checked with its minutes.
    ASSERT_TRUE(typeMinutes(QStringLiteral("20")));
    // 5002 was removed at 50 minutes; this change adds only 5001, the last entry the row had.
    EXPECT_EQ(deletes(), (QStringList{"5002", "5001"}));
    EXPECT_EQ(cell(1, Column::ColVcptIen), "");
    EXPECT_EQ(cell(1, Column::ColCode), "");
    EXPECT_EQ(checks(), "10");

    // 500 on a row without codes stores nothing.
    space(2);
    // Unlike the texts refused above, 500 is accepted and the cell closes; it just leads to no
    // code in this row. 75 in the same row gives 99289 and one 99290.
    ASSERT_TRUE(typeMinutes(QStringLiteral("500")));
    EXPECT_EQ(saves().size(), stored);
    ASSERT_TRUE(grid().editCell(2, 3));
    ASSERT_TRUE(typeMinutes(QStringLiteral("75")));
    EXPECT_EQ(saves().mid(stored), (QStringList{level("99289", "", "1", "75 MINUTES"), level("99290", "", "1", "75 MINUTES")}));
    EXPECT_EQ(cell(2, Column::ColCode), "99289, 99290 x 1");
}

// Typed straight into a row whose box is clear, minutes come without the click that asks for
// a visit: they ask for it themselves, and without one store nothing.
TEST_F(EMFixture, MinutesTypedIntoAnUncheckedRowAskForAVisitFirst)
{
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    host.encounter()->setPrepareResult(44, false);
    grid().setFocus();
    grid().setRow(1);
    grid().setCol(Column::ColTime);
    // Typing a digit on the focused minutes cell opens its editor with that digit already in it,
    // so the 5 typed next makes 45, a value that leads to a code and so needs a visit.
    QTest::keyClick(&grid(), Qt::Key_4);
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), QStringLiteral("5"));
    prompts.answer(ui::IDOK, QStringLiteral("Cannot add the E&M code because an active visit has not been selected."),
                   QStringLiteral("Active Visit Not Selected"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.encounter()->prepareCalls().contains(44));
    EXPECT_TRUE(saves().isEmpty());
    EXPECT_EQ(checks(), "00");
    EXPECT_EQ(cell(1, Column::ColCode), "");

    // Minutes that give no code yet need no visit.
    host.encounter()->setPrepareResult(44, true);
    // Counted before the next entry because 20 minutes give no code. The host must not be asked
    // for a visit when there is nothing to store.
    const qsizetype asked = host.encounter()->prepareCalls().size();
    ASSERT_TRUE(typeMinutes(QStringLiteral("20")));
    EXPECT_EQ(host.encounter()->prepareCalls().size(), asked);
    EXPECT_TRUE(saves().isEmpty());
}

// The visit is available here, so 45 minutes typed into a clear row store 99291 and check the box.
// For the other row, blanks must count as an empty cell; if they passed as minutes, the row could
// be left checked without any time.
TEST_F(EMFixture, MinutesTypedIntoAnUncheckedRowCheckItAndBlanksAreNoMinutes)
{
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    ASSERT_EQ(checks(), "00");
    // Typed straight into the minutes of a row whose box is clear: the code stored checks it.
    grid().setFocus();
    grid().setRow(1);
    grid().setCol(Column::ColTime);
    QTest::keyClick(&grid(), Qt::Key_4);
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), QStringLiteral("5"));
    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_TRUE(testkit::waitFor([&] { return !grid().isEditing(); }));
    EXPECT_EQ(saves(), QStringList{level("99291", "", "1", "45 MINUTES")});
    EXPECT_EQ(checks(), "10");

    // Blanks typed into the other row's minutes are none: leaving asks for the time.
    space(2);
    ASSERT_TRUE(editor());
    // The blanks are accepted and the cell closes, yet its text ends up empty. That is why moving
    // away from the row brings up the question about the time.
    ASSERT_TRUE(typeMinutes(QStringLiteral("   ")));
    EXPECT_EQ(cell(2, Column::ColTime), "");
    prompts.answer(ui::IDYES, QStringLiteral("Entry of the provider's time is required.\r\nDo you wish to Cancel the Entry?"),
                   QStringLiteral("Time Required"));
    QTest::keyClick(&grid(), Qt::Key_Up);
    QCoreApplication::processEvents();
    // Answering yes clears row 2 only; row 1 keeps its check and its stored 45 minutes, and no
    // further store is sent.
    EXPECT_EQ(checks(), "10");
    EXPECT_EQ(saves().size(), 1);
}

// The visit holds only the add-on code, so the row's entries read ^502 with nothing before the
// caret. Entering 95 minutes must create the first code as 5001 and change 502 in place; losing
// the position would store 99291 under the add-on's entry.
TEST_F(EMFixture, ANewEntryFillsTheEmptySideOfAStoredMinutesRow)
{
    server.services = {service("99292", "502", "90 MINUTES", "1")};
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    ASSERT_EQ(cell(1, Column::ColVcptIen), "^502");
    ASSERT_TRUE(grid().editCell(1, 3));
    ASSERT_TRUE(typeMinutes(QStringLiteral("95")));
    EXPECT_EQ(saves(), (QStringList{level("99291", "", "1", "95 MINUTES"), level("99292", "502", "1", "95 MINUTES")}));
    EXPECT_EQ(cell(1, Column::ColVcptIen), "5001^502");
}

// Minutes can stand for more than one entry, so clearing such a row asks first. No leaves the box
// checked and sends nothing; yes removes the entry and empties the minutes, codes and entry
// numbers of the row.
TEST_F(EMFixture, AStoredMinutesRowIsRemovedOnlyAfterTheQuestion)
{
    server.services = {service("99291", "501", "45 MINUTES")};
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    ASSERT_EQ(checks(), "10");

    prompts.answer(ui::IDNO, QStringLiteral("Do you wish to delete this record?"), QStringLiteral("Delete Record?"));
    space(1);
    EXPECT_EQ(checks(), "10");
    EXPECT_TRUE(deletes().isEmpty());

    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete this record?"));
    space(1);
    EXPECT_EQ(checks(), "00");
    EXPECT_EQ(deletes(), QStringList{"501"});
    EXPECT_EQ(cell(1, Column::ColTime), "");
    EXPECT_EQ(cell(1, Column::ColCode), "");
    EXPECT_EQ(cell(1, Column::ColVcptIen), "");
}

// A checked minutes row without minutes cannot be left unnoticed. No keeps the user in row 1 with
// its editor open again, yes clears row 1 and lets the move to row 2 go on. Nothing was stored, so
// no removal is needed either way.
TEST_F(EMFixture, LeavingEmptyMinutesAsksForTheTimeFirst)
{
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    space(1);
    ASSERT_TRUE(editor());
    // Escape closes the editor without a value but leaves the row checked, which is the state the
    // question is about.
    QTest::keyClick(editor(), Qt::Key_Escape);
    ASSERT_TRUE(testkit::waitFor([&] { return !grid().isEditing(); }));

    // No: the cell stays and opens again.
    prompts.answer(ui::IDNO, QStringLiteral("Entry of the provider's time is required.\r\nDo you wish to Cancel the Entry?"),
                   QStringLiteral("Time Required"));
    QTest::keyClick(&grid(), Qt::Key_Down);
    ASSERT_TRUE(testkit::waitFor([&] { return editor() != nullptr; }));
    EXPECT_EQ(grid().row(), 1);
    QTest::keyClick(editor(), Qt::Key_Escape);
    ASSERT_TRUE(testkit::waitFor([&] { return !grid().isEditing(); }));

    // Yes: the row goes unchecked and the next one takes its minutes.
    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to Cancel the Entry?"));
    QTest::keyClick(&grid(), Qt::Key_Down);
    ASSERT_TRUE(testkit::waitFor([&] { return editor() != nullptr; }));
    // Row 2 is checked by moving into it and its editor opens, just as a press of the space bar
    // would do.
    EXPECT_EQ(checks(), "01");
    EXPECT_EQ(grid().row(), 2);
    EXPECT_TRUE(saves().isEmpty());
}

// A message box runs its own event loop, so the tables can be reloaded while it is open. The
// answer then refers to rows that no longer exist, and acting on it could remove or clear whatever
// now sits at the same position.
TEST_F(EMFixture, AReloadBehindAQuestionEndsTheClickQuietly)
{
    testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 30))};
    server.services = {service("99291", "501", "45 MINUTES")};
    makeControl();
    chooseType(QStringLiteral("Other ER Services"));
    // The callback runs while the box is open: the server event asks for a refresh, and moving the
    // clock on by a second lets it happen before yes is returned.
    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete this record?")).during([&] {
        session().fireServerEvent(QStringLiteral("REFRESH"));
        clock.advance(1000);
    });
    space(1);
    EXPECT_TRUE(deletes().isEmpty()) << "the rows it asked about are gone";
    // The first type and five clear boxes show that the reload really took place behind the
    // question, so the empty list of deletes is not just a click without effect.
    EXPECT_EQ(types().value(0), "Office Visit");
    EXPECT_EQ(checks(), "00000");

    // The same behind the time question.
    chooseType(QStringLiteral("Other ER Services"));
    // Row 1 holds the stored 99291, so the clear row 2 is used to reach the question about the
    // time.
    grid().setRow(2);
    space(2);
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_Escape);
    ASSERT_TRUE(testkit::waitFor([&] { return !grid().isEditing(); }));
    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to Cancel the Entry?")).during([&] {
        session().fireServerEvent(QStringLiteral("REFRESH"));
        clock.advance(1000);
    });
    QTest::keyClick(&grid(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(types().value(0), "Office Visit");
    EXPECT_FALSE(grid().isEditing());
}

// A click keeps the patient and visit it began with. With another patient, or another visit,
// committed behind its first door (the host's Prepare, a question), nothing is stored or removed
// for either and the user is told; with no change it stores or removes as usual.
TEST_F(EMFixture, AClickStoresNothingWhenThePatientOrVisitChangedBehindItsDoor)
{
    using Change = std::function<void()>;
    // Each case names one way to hold a click open: run starts the click and puts the change
    // behind its first door, and sent returns the calls that must be absent if patient or visit
    // changed.
    const struct
    {
        const char *name;
        std::function<void(const Change &)> run;
        std::function<QStringList()> sent;
        QString told; // after "while "
    } rows[] = {
        {"Prepare of a level",
         [this](const Change &change) {
             host.encounter()->duringPrepare(change, 44);
             space(3);
         },
         [this] { return saves(); }, QStringLiteral("the level of service was being stored; nothing was stored.")},
        {"Delete Record?",
         [this](const Change &change) {
             chooseType(QStringLiteral("Other ER Services"));
             prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete this record?")).during(change);
             space(1);
         },
         [this] { return deletes(); }, QStringLiteral("the question was open; nothing was deleted.")},
        {"Time Required",
         [this](const Change &change) {
             chooseType(QStringLiteral("Other ER Services"));
             grid().setRow(1);
             grid().setCol(Column::ColTime);
             grid().setTextMatrix(1, Column::ColTime, QString()); // stored, its minutes emptied
             prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete the record?")).during(change);
             QTest::keyClick(&grid(), Qt::Key_Down);
             QCoreApplication::processEvents();
         },
         [this] { return deletes(); }, QStringLiteral("the question was open; nothing was deleted.")},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            // Sets the host back to patient 7 and visit 456, since the case before may have
            // committed others.
            ContextChange::begin(host, 7, 456);
            server.services = {service("99291", "501", "45 MINUTES")};
            makeControl();
            visit.clearLog();
            // Queued before the click for every kind of change; what is told depends on the
            // change, with the end of the sentence taken from the case.
            change.expectTold(prompts, row.told);
            row.run([&] { change.commit(host); });
            const QStringList sent = row.sent();
            // The counter-check matters: for a change that leaves patient and visit the same, the
            // call must go out, or a control that dropped each interrupted click would pass as
            // well.
            if (change.changes())
                EXPECT_TRUE(sent.isEmpty()) << sent.join(QStringLiteral(" | ")).toStdString();
            else
                EXPECT_FALSE(sent.isEmpty());
            control->Terminate();
            control.reset();
        }
    }
}

namespace {

// How a step of a command fails: the call does not go through, or the server refuses it.
struct Refusal
{
    const char *name;
    bool failedCall;

    FakeReply reply() const
    {
        return failedCall ? FakeReply::failure(QStringLiteral("link down")) : FakeReply::text(QStringLiteral("-1^Refused by the server"));
    }
    // The box the failure itself shows.
    void expectShown(testkit::ScriptedPrompts &Prompts) const
    {
        if (failedCall)
            Prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
        else
            Prompts.answer(ui::IDOK, QStringLiteral("Refused by the server"));
    }
};

// Every case in the tables below runs with both, because a control that looked only at the reply
// text would handle one kind and miss the other.
constexpr Refusal Refusals[] = {{"a failed call", true}, {"an error reply", false}};

} // namespace

// A level change reads the visit's services, stores the new level and removes the levels it
// replaces. Whichever step fails, the table holds one level, the user is told which levels
// the visit holds, and the click made again sends only what is still to do.
TEST_F(EMFixture, ALevelChangeFailingAtAnyStepLeavesOneLevelAndSaysWhatStands)
{
    // The new level as a new entry. The same text serves for the first click and the repeated one,
    // since a level that was refused or taken off again has to be stored afresh.
    const QString set = QStringLiteral("TAVVCPT SET ") + level("99214");
    const struct
    {
        const char *name;
        const char *rpc;      // the call that fails
        const char *argument; // only for this argument ("" any)
        int failures;         // boxes the failed calls show
        QString told;
        QStringList sent; // stores and removals at the click
        const char *checks;
        QStringList holds; // the visit's codes after the click
        int retryRow;      // the row the user then presses (0: none)
        QStringList retrySent;
        QStringList retryHolds;
    } rows[] = {
        {"the read", "TAVVCPT GET", "", 1,
         "The visit's services could not be read, so 99214 was not stored.\r\n\r\n99213 stays on the visit.", {}, "00100",
         {"99203", "99213"}, 4, {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the store", "TAVVCPT SET", "", 1, "99214 could not be stored.\r\n\r\n99213 and 99203 stay on the visit.", {set},
         "00100", {"99203", "99213"}, 4, {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the removal of the level it replaces", "TAVVCPT DEL", "601", 1,
         "99213 could not be removed, so 99214 was taken off the visit again.\r\n\r\n99213 and 99203 stay on the visit.",
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 5001"}, "00100", {"99203", "99213"}, 4,
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"that removal and taking the new level off again", "TAVVCPT DEL", "", 2,
         "99213 could not be removed, and 99214 could not be taken off the visit again: both are on the visit. Clear the one "
         "that should go.",
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 5001"}, "00110", {"99203", "99213", "99214"}, 3, {"TAVVCPT DEL 601"},
         {"99203", "99214"}},
        {"the removal of a level of another table", "TAVVCPT DEL", "602", 1,
         "The level 99214 is stored.\r\n\r\nCould not be removed: 99203 stays on the visit.",
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010", {"99203", "99214"}, 0, {}, {"99203", "99214"}},
    };
    // Lets the visit's services follow the stores and removals that succeed, so visitCodes() tells
    // what the server holds at the end and not what the table shows.
    keepServices();
    for (const auto &row : rows) {
        for (const Refusal &refusal : Refusals) {
            SCOPED_TRACE(std::string(row.name) + ", " + refusal.name);
            // 99213 is this table's level; 99203 an office visit of the new-patient table.
            server.services = {service("99213", "601"), service("99203", "602")};
            visit.nextEntry = 5001;
            makeControl();
            ASSERT_EQ(checks(), "00100");
            visit.clearLog();
            // Set only after the control has loaded. In the first case the failing call is the
            // read of the services, and setting it earlier would make the loading fail instead of
            // the click.
            fault = [&](const QString &Rpc, const QString &Argument) -> std::optional<FakeReply> {
                // An empty argument matches any call of that name. With TAVVCPT DEL and no
                // argument, both the removal of 601 and that of 5001 fail, which is the case with
                // two boxes and both levels left.
                if (Rpc == QLatin1String(row.rpc) && (!*row.argument || Argument == QLatin1String(row.argument)))
                    return refusal.reply();
                return std::nullopt;
            };
            for (int i = 0; i < row.failures; ++i)
                refusal.expectShown(prompts);
            prompts.answer(ui::IDOK, row.told);
            space(4);
            // In the read case the list is empty, as no store may be tried without knowing the
            // visit's services. In the other cases the store comes first and the removals after
            // it.
            EXPECT_EQ(CallsOf(session(), {"TAVVCPT SET", "TAVVCPT DEL"}), row.sent);
            EXPECT_EQ(checks(), QString::fromLatin1(row.checks));
            EXPECT_EQ(visitCodes(), row.holds);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

            // The same click once the server takes everything.
            fault = nullptr;
            visit.clearLog();
            // Row 0 stands for no press: 99214 is stored and checked by then, so the case expects
            // no further calls. With both levels checked the retry is a press on row 3, which
            // sends the removal of 601 alone.
            if (row.retryRow > 0)
                space(row.retryRow);
            EXPECT_EQ(CallsOf(session(), {"TAVVCPT SET", "TAVVCPT DEL"}), row.retrySent);
            EXPECT_EQ(visitCodes(), row.retryHolds);
            control->Terminate();
            control.reset();
        }
    }
}

// A stored row whose removal the server does not take stays checked with its entry, by every
// road to a removal; pressed again, it sends that one removal.
TEST_F(EMFixture, ARemovalTheServerDoesNotTakeLeavesTheRowCheckedWithItsEntry)
{
    // Queues a yes for one box. The press actions call it themselves, because each runs twice and
    // the question comes up both times.
    const auto yes = [this](const char *question) {
        prompts.answer(ui::IDYES, QString::fromLatin1(question));
    };
    const struct
    {
        const char *name;
        const char *type;
        QStringList services;
        int row;
        const char *refused; // the entry whose removal fails
        std::function<void()> press;
        QStringList sent;
        const char *entriesAfter; // the row's entries after the refusal (a minutes row's as "first^add-on")
        const char *codesAfter;   // its codes then (nullptr: as before)
        QStringList retrySent;
    } rows[] = {
        {"a level's box cleared", "Office Visit", {service("99213", "601")}, 3, "601", [this] { space(3); },
         {"TAVVCPT DEL 601"}, "601", nullptr, {"TAVVCPT DEL 601"}},
        {"a click on a level's text", "Office Visit", {service("99213", "601")}, 3, "601", [this] { clickText(3); },
         {"TAVVCPT DEL 601"}, "601", nullptr, {"TAVVCPT DEL 601"}},
        {"an open table's box cleared", "Newborn Care", {service("99431", "601")}, 1, "601", [this] { space(1); },
         {"TAVVCPT DEL 601"}, "601", nullptr, {"TAVVCPT DEL 601"}},
        {"minutes deleted at the question", "Other ER Services", {service("99291", "501", "45 MINUTES")}, 1, "501",
         [&, this] {
             yes("Do you wish to delete this record?");
             space(1);
         },
         {"TAVVCPT DEL 501"}, "501^", nullptr, {"TAVVCPT DEL 501"}},
        {"the first of two minutes entries", "Other ER Services",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, 1, "501",
         [&, this] {
             yes("Do you wish to delete this record?");
             space(1);
         },
         {"TAVVCPT DEL 501", "TAVVCPT DEL 502"}, "501^", "99291", {"TAVVCPT DEL 501"}},
        {"minutes emptied and the time asked for", "Other ER Services", {service("99291", "501", "45 MINUTES")}, 1, "501",
         [&, this] {
             grid().setRow(1);
             grid().setCol(Column::ColTime);
             grid().setTextMatrix(1, Column::ColTime, QString());
             yes("Do you wish to delete the record?");
             QTest::keyClick(&grid(), Qt::Key_Down);
             QCoreApplication::processEvents();
         },
         {"TAVVCPT DEL 501"}, "501^", nullptr, {"TAVVCPT DEL 501"}},
    };
    keepServices();
    for (const auto &row : rows) {
        for (const Refusal &refusal : Refusals) {
            SCOPED_TRACE(std::string(row.name) + ", " + refusal.name);
            server.services = row.services;
            makeControl();
            chooseType(QString::fromLatin1(row.type));
            // The row must start out checked, otherwise the press would store something and no
            // removal would be tested.
            ASSERT_EQ(grid().cellChecked(row.row, 0), grid::CheckState::Checked);
            const QString codesBefore = cell(row.row, Column::ColCode);
            visit.clearLog();
            fault = [&](const QString &Rpc, const QString &Argument) -> std::optional<FakeReply> {
                // Only the named entry is refused. With 501 refused and 502 accepted, the row ends
                // as 501^ with the single code 99291, and the retry sends 501 alone.
                if (Rpc == QLatin1String("TAVVCPT DEL") && Argument == QLatin1String(row.refused))
                    return refusal.reply();
                return std::nullopt;
            };
            refusal.expectShown(prompts);
            row.press();
            EXPECT_EQ(CallsOf(session(), {"TAVVCPT DEL"}), row.sent);
            EXPECT_EQ(grid().cellChecked(row.row, 0), grid::CheckState::Checked);
            EXPECT_EQ(cell(row.row, Column::ColVcptIen), QString::fromLatin1(row.entriesAfter));
            // A null codesAfter means that nothing was removed, so the codes read before the press
            // must still be there.
            EXPECT_EQ(cell(row.row, Column::ColCode), row.codesAfter ? QString::fromLatin1(row.codesAfter) : codesBefore)
                << "the codes the visit holds";
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

            fault = nullptr;
            visit.clearLog();
            // The same action again works only if the row kept its check and its entry; a row that
            // had lost either would store a new level or send nothing.
            row.press();
            EXPECT_EQ(CallsOf(session(), {"TAVVCPT DEL"}), row.retrySent);
            EXPECT_EQ(grid().cellChecked(row.row, 0), grid::CheckState::Unchecked);
            EXPECT_TRUE(server.services.isEmpty());
            control->Terminate();
            control.reset();
        }
    }
}

// Minutes store a first code and an add-on code, or change and remove them. Whichever step
// the server does not take, the row shows the codes the visit holds and the minutes stay
// open; entered again, they add no entry twice.
TEST_F(EMFixture, MinutesWhoseStepFailsShowWhatTheVisitHoldsAndAddNothingTwice)
{
    const struct
    {
        const char *name;
        QStringList services; // the row stored before, if at all
        const char *minutes;
        const char *rpc;
        const char *argumentPart; // the failing call's argument holds this
        QStringList sent;
        const char *codesShown;
        QStringList holds;
        QStringList retrySent;
        const char *codesAfter;
        QStringList retryHolds;
    } rows[] = {
        {"the first code of new minutes", {}, "120", "TAVVCPT SET", "^99291^", {level("99291", "", "1", "120 MINUTES")}, "",
         {}, {level("99291", "", "1", "120 MINUTES"), level("99292", "", "2", "120 MINUTES")}, "99291, 99292 x 2",
         {"99291", "99292"}},
        {"the add-on code of new minutes", {}, "120", "TAVVCPT SET", "^99292^",
         {level("99291", "", "1", "120 MINUTES"), level("99292", "", "2", "120 MINUTES")}, "99291", {"99291"},
         {level("99291", "5001", "1", "120 MINUTES"), level("99292", "", "2", "120 MINUTES")}, "99291, 99292 x 2",
         {"99291", "99292"}},
        {"the add-on removed when fewer minutes need none",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, "50", "TAVVCPT DEL", "502",
         {level("99291", "501", "1", "50 MINUTES"), "502"}, "99291, 99292 x 2", {"99291", "99292"},
         {level("99291", "501", "1", "50 MINUTES"), "502"}, "99291", {"99291"}},
        {"the first code removed when the minutes give none",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, "20", "TAVVCPT DEL", "501",
         {"501"}, "99291, 99292 x 2", {"99291", "99292"}, {"501", "502"}, "", {}},
        {"the add-on removed after the first",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, "20", "TAVVCPT DEL", "502",
         {"501", "502"}, "99292 x 2", {"99292"}, {"502"}, "", {}},
    };
    // Reduces the logged calls to their arguments. The text from the third word on is kept, so
    // TAVVCPT DEL 502 becomes 502, and the blank inside 120 MINUTES stays.
    const auto sent = [this] {
        QStringList out;
        for (const QString &call : CallsOf(session(), {"TAVVCPT SET", "TAVVCPT DEL"}))
            out << call.section(u' ', 2);
        return out;
    };
    keepServices();
    for (const auto &row : rows) {
        for (const Refusal &refusal : Refusals) {
            SCOPED_TRACE(std::string(row.name) + ", " + refusal.name);
            server.services = row.services;
            visit.nextEntry = 5001;
            makeControl();
            chooseType(QStringLiteral("Other ER Services"));
            // A new row opens its minutes when it is checked. For a stored row the same press
            // would ask whether to delete the record, so its cell is opened directly.
            if (row.services.isEmpty()) {
                space(1);
                ASSERT_TRUE(editor());
            } else {
                ASSERT_TRUE(grid().editCell(1, Column::ColTime));
            }
            visit.clearLog();
            fault = [&](const QString &Rpc, const QString &Argument) -> std::optional<FakeReply> {
                // The carets around 99291 and 99292 tie the match to a whole piece of the store's
                // argument; removals carry only an entry number such as 502.
                if (Rpc == QLatin1String(row.rpc) && Argument.contains(QLatin1String(row.argumentPart)))
                    return refusal.reply();
                return std::nullopt;
            };
            refusal.expectShown(prompts);
            EXPECT_FALSE(typeMinutes(QString::fromLatin1(row.minutes))) << "the minutes stay open";
            // A refused step ends the entry: when the first code is refused, the add-on is not
            // tried, and when the removal of 501 is refused, 502 is not sent. A deletion through
            // the question differs, as it goes on to the second entry.
            EXPECT_EQ(sent(), row.sent);
            EXPECT_EQ(cell(1, Column::ColCode), QString::fromLatin1(row.codesShown));
            EXPECT_EQ(visitCodes(), row.holds);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

            fault = nullptr;
            visit.clearLog();
            // Typed into the cell that the refusal left open. Where 99291 was already stored as
            // 5001, the retry changes that entry and only the add-on is new, so the visit ends
            // with one entry for each code.
            EXPECT_TRUE(typeMinutes(QString::fromLatin1(row.minutes)));
            EXPECT_EQ(sent(), row.retrySent);
            EXPECT_EQ(cell(1, Column::ColCode), QString::fromLatin1(row.codesAfter));
            EXPECT_EQ(visitCodes(), row.retryHolds);
            control->Terminate();
            control.reset();
        }
    }
}
