/*
 * Drives the skin test list control against scripted doubles: a fake session that answers server
 * calls, a host with patient, visit and user, and a prompt script that answers boxes and forms.
 * Most tests set the fake records, build a control through the fixture, select a row by its key,
 * run a command and then check what was sent, asked and shown. The fixture's records, handlers and
 * prompts are shared state, so table-driven tests restore what they changed and end and release
 * the control after each row. The later tests concentrate on what happens behind an open box or
 * form: a patient change, a lost reply, a lost connection or the control being let go.
 */
#include "SkinFixture.h"

#include "../ContextChanges.h"
#include "../ControlLibrary.h"
#include "../FailingStep.h"
#include "../FocusChoosesNoRow.h"
#include "../LetGoBehindADoor.h"
#include "../PressEveryCommand.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavSkinTest/SkinTestClassIds.h"
#include "Objects/tavSkinTest/_keptavSK.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavSkinTest/frmSkinTest.h"
#include "common/session/SignOnOffer.h"
#include "platform/com/OleControl.h"
#include "testkit/WaitFor.h"

#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using testkit::FakeReply;

// Adds nothing to its base; it gives these tests their own suite name, while the helpers and the
// shared control come from SkinFixture.
class SkinTestControl : public SkinFixture
{
};

TEST_F(SkinTestControl, TheHostCreatesItByItsClassNameAndShowLoadsThePatient)
{
    // The site creates the control by class name, so its library has to be registered first. The
    // tests that use makeControl() do not need this step.
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVSKINTEST_FILE));
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KepTavSkinTest::ids::keptavSKProgId(), &window);
    ASSERT_NE(widget, nullptr);
    auto properties = site.as<KepTavSkinTest::_keptavSK>();
    ASSERT_TRUE(properties);
    // Creation alone must not read from the server: the list is loaded by show(), when the site
    // has finished setting the control up.
    EXPECT_EQ(loads(), 0);
    site.show();
    // Two of the names carry the patient number 7, so they have to be registered per patient.
    // REFRESH carries none.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"TKC.7.SK", "REFUSAL.7.SKIN TEST", "REFRESH"}));
    auto *grid = widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // Five rows are the header in row 0 and the four standard records; the same count serves as
    // the untouched list in later tests.
    EXPECT_EQ(grid->rows(), 5);
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmdPrintRecord"))->isVisibleTo(widget));
    site.terminate();
    // A name left registered would keep the session calling a control that has ended.
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(SkinTestControl, LoadShowsNewestFirstWithPendingOutsideAndHistoricalRules)
{
    keptavSK &c = makeControl();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVSK GET")), QStringList{"7"});
    // A key is the row's identity: S^visit^test for a skin test, such as visit 123 and test 3, and
    // R^entry for a refusal. Tests find rows by these keys because row numbers move with sorting
    // and reloading.
    EXPECT_EQ(keys(), (QStringList{"S^123^3", "R^81", "S^99^3", "S^98^4"}));
    // No row is current after a load, so Edit and Delete have no target until the user picks one.
    EXPECT_EQ(c.fgData->row(), -1);
    const int pending = rowOf("S^123^3");
    EXPECT_EQ(c.fgData->textMatrix(pending, keptavSK::ColResult), QStringLiteral("Pending"));
    EXPECT_EQ(c.fgData->textMatrix(pending, keptavSK::ColReadDate), QString());
    EXPECT_EQ(c.fgData->textMatrix(pending, keptavSK::ColLocation), QStringLiteral("CLINIC"));
    EXPECT_EQ(c.fgData->textMatrix(pending, keptavSK::ColLocationIen), QStringLiteral("5"));
    const int read = rowOf("S^99^3");
    EXPECT_EQ(c.fgData->textMatrix(read, keptavSK::ColResult), QStringLiteral("Negative"));
    EXPECT_EQ(c.fgData->textMatrix(read, keptavSK::ColReading), QStringLiteral("4"));
    EXPECT_EQ(c.fgData->textMatrix(read, keptavSK::ColReader), QStringLiteral("DR READER"));
    EXPECT_EQ(c.fgData->textMatrix(read, keptavSK::ColReaderIen), QStringLiteral("41"));
    // A historical entry's "0" reading shows empty; its outside place is its location.
    const int historical = rowOf("S^98^4");
    EXPECT_EQ(c.fgData->textMatrix(historical, keptavSK::ColReading), QString());
    EXPECT_EQ(c.fgData->textMatrix(historical, keptavSK::ColLocation), QStringLiteral("SCHOOL CLINIC"));
    EXPECT_EQ(c.fgData->textMatrix(historical, keptavSK::ColOtherLocation), QStringLiteral("SCHOOL CLINIC"));
    EXPECT_EQ(c.fgData->textMatrix(historical, keptavSK::ColLocationIen), QString());
    const int refusal = rowOf("R^81");
    EXPECT_EQ(c.fgData->textMatrix(refusal, keptavSK::ColResult), QStringLiteral("Refused"));
    EXPECT_EQ(c.fgData->textMatrix(refusal, keptavSK::ColRefusalIen), QStringLiteral("81"));
    EXPECT_EQ(c.fgData->textMatrix(refusal, keptavSK::ColComment), QStringLiteral("Patient declined"));
    EXPECT_FALSE(c.fgData->colHidden(keptavSK::ColComment));
    EXPECT_FALSE(c.fgData->colHidden(keptavSK::ColOtherLocation));
    // The loop runs over column numbers, so the columns from ColTestIen to ColLocked must stay
    // next to each other; a visible column placed between them would fail here.
    for (int col = keptavSK::ColTestIen; col <= keptavSK::ColLocked; ++col)
        EXPECT_TRUE(c.fgData->colHidden(col)) << col;
    EXPECT_TRUE(c.fgData->colHidden(keptavSK::ColRefusalIen));
    // The visit's rows are blue: its skin test and the refusal of its day.
    EXPECT_EQ(c.fgData->cellForeColor(pending, 0), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(refusal, 0), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(read, 0), QColor());

    // Skin tests only: no comment column.
    imm.skinTests.removeLast();
    c.LoadGrid();
    EXPECT_TRUE(c.fgData->colHidden(keptavSK::ColComment));
}

// Newest first, a month or a year in its place among the days: after the days it holds and
// before every older one; a text that is no date last.
TEST_F(SkinTestControl, LoadPutsMonthAndYearDatesInTheirPlaceNewestFirst)
{
    // In the second case 06/2020 comes after 06/15/2020 but before 05/31/2020: a month sorts below
    // its own days and above the day before it begins. In the third, 2019 likewise sorts below
    // 03/2019 and above 11/2018.
    const struct
    {
        const char *name;
        QStringList dates; // as the server lists them
        QStringList shown; // as the list shows them
    } rows[] = {
        {"a month after an older day", {"05/31/2026", "09/10/2019", "06/2020"}, {"05/31/2026", "06/2020", "09/10/2019"}},
        {"a month after its days", {"06/2020", "05/31/2020", "06/15/2020", "07/01/2020"},
         {"07/01/2020", "06/15/2020", "06/2020", "05/31/2020"}},
        {"a year after its days and months", {"11/2018", "2019", "01/2020", "12/31/2019", "03/2019"},
         {"01/2020", "12/31/2019", "03/2019", "2019", "11/2018"}},
        {"a text that is no date last", {"UNKNOWN", "2001", "01/01/2002"}, {"01/01/2002", "2001", "UNKNOWN"}},
    };
    // The records are replaced before makeControl(), because building the control already performs
    // the first load.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests.clear();
        // Gives each record its own entry number, counting from 500, so that records which
        // otherwise differ just in their date stay separate entries.
        int entry = 500;
        for (const QString &date : row.dates)
            imm.skinTests << skinTest({{2, date}, {3, QString::number(entry++)}, {4, "SCHOOL"}, {5, "NEGATIVE"}, {8, "PPD"},
                                       {9, "3"}, {13, "98"}, {14, "E"}});
        keptavSK &c = makeControl();
        // The order is read from the date column as displayed, starting at row 1 to pass over the
        // header.
        QStringList shown;
        for (int r = 1; r < c.fgData->rows(); ++r)
            shown << c.fgData->textMatrix(r, keptavSK::ColVisitDate);
        EXPECT_EQ(shown, row.shown);
        // Ended first and released second, so the session holds no registration of this control
        // when the next row builds its own.
        control->Terminate();
        control.reset();
    }
}

TEST_F(SkinTestControl, BadRepliesLoadWhatTheyCan)
{
    // Four lines are sent and two become rows. The short S line still loads, with the visit and
    // test of its key empty, hence S^^; the line of an unknown kind gives no row, and neither does
    // the last line, which has no line end.
    session().reply(QStringLiteral("TAVVSK GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::text("S^01/02/2024^70\r\nX^ignored\r\nR^82\r\nS^01/03/2024^LAST"));
    keptavSK &c = makeControl();
    EXPECT_EQ(keys(), (QStringList{"S^^", "R^82"}));
    EXPECT_EQ(c.fgData->textMatrix(rowOf("S^^"), keptavSK::ColResult), QStringLiteral("Pending"));
    // A reply that begins with -1 is a refusal by the server with its text after the caret. The
    // text is shown in an error box and the list is left with its header alone.
    session().reply(QStringLiteral("TAVVSK GET"), com::Variant(QStringLiteral("7")), FakeReply::text("-1^Locked out"));
    prompts.answer(ui::IDOK, QStringLiteral("Locked out"), QStringLiteral("Error"));
    c.LoadGrid();
    EXPECT_EQ(c.fgData->rows(), 1);
}

TEST_F(SkinTestControl, EnablingFollowsTheRowItsLockAndThePatient)
{
    // The expected strings below hold one digit per command, 1 for enabled. For example 11011 on
    // the locked test means that Delete, the third, is off while the other four are on.
    keptavSK &c = makeControl();
    struct Case
    {
        const char *name;
        const char *key;
        const char *expected; // Add, Edit, Delete, Print, Visit Detail
    } cases[] = {
        {"no row", "", "10010"},
        {"a locked pending test: editable, not deletable", "S^123^3", "11011"},
        {"an open test", "S^99^3", "11111"},
        {"a refusal", "R^81", "11110"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // An empty key stands for no selection and sets row -1, which leaves Add and Print as the
        // enabled commands.
        c.fgData->setRow(*row.key ? rowOf(row.key) : -1);
        EXPECT_EQ(enabling(), QString::fromLatin1(row.expected));
        // The first three commands exist both as button and as menu entry; the two must agree, or
        // the menu would offer what the button refuses.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.mnuCmd[i]->isEnabled(), c.cmd[i]->isEnabled());
    }
    // With patient number 0 committed there is no patient: each command goes off, the names that
    // carry a patient number are dropped, and REFRESH alone stays registered.
    host.patient()->setDFN(0);
    host.patient()->fireCommitted();
    EXPECT_EQ(enabling(), QStringLiteral("00000"));
    EXPECT_TRUE(c.eventNames().isEmpty());
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), QStringList{"REFRESH"});
}

TEST_F(SkinTestControl, ServerEventsReloadKeepingSortAndSelection)
{
    keptavSK &c = makeControl();
    // The grid is sorted and its afterSort signal emitted by the test itself, so that the control
    // knows of an order it has to restore after each reload.
    c.fgData->sort(keptavSK::ColTest, grid::SortOrder::GenericDescending);
    Q_EMIT c.fgData->afterSort(keptavSK::ColTest, grid::SortOrder::GenericDescending);
    c.fgData->setRow(rowOf("S^99^3"));
    const QStringList sorted = keys();
    // S^98^4 was last in the load order, so finding it first proves that the sort took effect.
    // Without this check the comparisons below could pass on the unsorted list.
    ASSERT_EQ(sorted.first(), QStringLiteral("S^98^4"));
    // Names are matched without regard to case, and REFRESH_ALL reloads as well. A name for
    // patient 8 and the shortened REFUSAL.7.SKIN must not, so neither the patient number nor the
    // end of the name may be ignored.
    const std::pair<const char *, bool> cases[] = {{"TKC.7.SK", true},          {"REFUSAL.7.SKIN TEST", true},
                                                   {"refresh", true},           {"REFRESH_ALL", true},
                                                   {"TKC.8.SK", false},         {"REFUSAL.7.SKIN", false}};
    for (const auto &[event, reloads] : cases) {
        SCOPED_TRACE(event);
        const int before = loads();
        c.sessionSink()->EventCallback(QString::fromLatin1(event), QString());
        EXPECT_EQ(loads() - before, reloads ? 1 : 0);
        EXPECT_EQ(keys(), sorted);
        // The selection is compared by key and not by row number, since a reload builds the rows
        // anew.
        EXPECT_EQ(c.fgData->rowData(c.fgData->row()).toString(), QStringLiteral("S^99^3"));
    }
    // The entry gone: no row selected after the reload.
    imm.skinTests.removeAt(1);
    c.sessionSink()->EventCallback(QStringLiteral("TKC.7.SK"), QString());
    EXPECT_EQ(c.fgData->row(), -1);
}

TEST_F(SkinTestControl, DeletingFollowsTheOwnershipRuleAndARefusalSkipsIt)
{
    // User 30 is the visit's primary provider and user 40 gave the test S^99^3; user 12 is
    // neither. The cases below combine these three with entries that have a provider, have none,
    // or are refusals.
    diagnosisServer.primaryProvider = QStringLiteral("30^DR X");
    struct Case
    {
        const char *name;
        int user;
        const char *key;
        bool allowed;
        const char *sent;
    } cases[] = {
        {"another's test", 12, "S^99^3", false, ""},
        {"the primary provider", 30, "S^99^3", true, "72^"},
        {"the user's own", 40, "S^99^3", true, "72^"},
        {"no administering provider", 12, "S^98^4", true, "73^"},
        {"a refusal", 12, "R^81", true, "^81"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        host.user()->setHandle(row.user);
        // A new control per case, built after the user is set, so that nothing of the previous
        // user carries over.
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf(row.key));
        if (row.allowed)
            prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?"));
        else
            prompts.answer(ui::IDOK,
                           QStringLiteral("To delete the skin test, you must either be the person that entered it or be "
                                          "designated as the primary provider for the visit.\r\n\r\nPrimary Provider: DR X\r\n"
                                          "Administered By: DR B"),
                           QStringLiteral("Cannot Delete"));
        // Clears the calls made by the load, so that the checks below count those of the Delete
        // alone.
        visit.clearLog();
        c.mnuCmd_Click(2);
        // The argument has two pieces, the skin test's entry and the refusal's entry, and one of
        // them is empty: 72^ deletes a skin test, ^81 a refusal. A forbidden delete sends nothing,
        // which gives an empty list.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVSK DEL")),
                  *row.sent ? QStringList{QString::fromLatin1(row.sent)} : QStringList());
        // Each skin test asks for the primary provider once, even one that the user may delete as
        // its own. A refusal is not bound to the ownership rule and does not ask.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV PRIPRV")), QByteArray(row.key).startsWith("R") ? 0 : 1);
        control->Terminate();
        control.reset();
    }
}

TEST_F(SkinTestControl, ADeleteWhoseStepFailsDeletesNothingItCannotAndSaysWhatStands)
{
    diagnosisServer.primaryProvider = QStringLiteral("30^DR X");
    const QString primary = QStringLiteral("TAVVPRV PRIPRV"), remove = QStringLiteral("TAVVSK DEL");
    // Users 12 and 40 are passed for the two sides of the ownership rule: 12 did not give the test
    // S^99^3 and 40 did. A failed provider check therefore has a different effect for each.
    std::vector<DeleteStepCase> rows =
        deleteStepCases(primary, remove, 12, 40, QStringLiteral("skin test?"),
                        QStringLiteral("The server was not reached; the PPD skin test was not deleted. Try again when the connection is back."));
    // The provider check only reads: its lost reply is a failed call like any other.
    rows.push_back({"primary provider, reply lost, another's entry", FailingStep::lostReply(primary), 12, {primary}, false});
    runFailingSteps<DeleteStepCase>(visit, prompts, {primary, remove}, rows, [&](const DeleteStepCase &row) {
        // The user is chosen before the control is built and the log cleared after its load, so
        // each step is measured from the click alone.
        host.user()->setHandle(row.user);
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf("S^99^3"));
        visit.clearLog();
        c.mnuCmd_Click(2);
        // The delete is sent at most once, whatever step failed: a failed step is not a reason to
        // send it again.
        EXPECT_EQ(visit.countOf(remove), row.sent ? 1 : 0);
        EXPECT_GT(rowOf("S^99^3"), 0) << "the list waits for the server's event";
        control->Terminate();
        control.reset();
    });
}

// A delete whose reply was lost may have been done: the patient's skin tests read again tell
// what stands (not there counts as deleted) and are shown again.
TEST_F(SkinTestControl, ADeleteWhoseReplyIsLostSaysWhatTheServerHolds)
{
    // Deleted and Unread both remove the record and lose the reply; Unread also makes the
    // read-back fail. Kept loses the reply with the record still there. Gone removes the record
    // but answers with a refusal text, as for an entry deleted before.
    enum Outcome { Deleted, Kept, Unread, Gone };
    const struct
    {
        const char *name;
        const char *key;
        Outcome outcome;
        const char *told;
    } rows[] = {
        // Deleted already, the server refuses the delete: it counts as deleted.
        {"a skin test deleted already", "S^99^3", Gone,
         "The skin test was not found.\r\n\r\nThe PPD skin test is not on file any more: it counts as deleted."},
        {"a skin test, deleted", "S^99^3", Deleted, "The server did not answer, but the PPD skin test was deleted."},
        {"a skin test, still there", "S^99^3", Kept,
         "The server did not answer, and the PPD skin test is still on file: it was not deleted. You can delete it again."},
        {"a skin test, the list unread", "S^99^3", Unread, "cannot be told whether the PPD skin test was deleted."},
        {"a refusal, deleted", "R^81", Deleted, "The server did not answer, but the refusal of the PPD skin test was deleted."},
        {"a refusal, still there", "R^81", Kept, "the refusal of the PPD skin test is still on file: it was not deleted."},
    };
    host.user()->setHandle(40); // the skin test's own provider
    // The standard handler is taken once, before the loop. Taken inside, it would be the wrapper
    // installed for the previous row, which refers to variables that no longer exist.
    const auto records = visit.handler(QStringLiteral("TAVVSK GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        const bool refusal = QByteArray(row.key).startsWith("R");
        // In the standard records index 1 is the skin test S^99^3 and index 3 the refusal R^81.
        const QString record = imm.skinTests.value(refusal ? 3 : 1);
        visit.on(QStringLiteral("TAVVSK DEL"), [&, outcome = row.outcome](const testkit::FakeCall &) {
            if (outcome != Kept)
                imm.skinTests.removeAll(record);
            if (outcome == Gone)
                return FakeReply::text(QStringLiteral("-1^The skin test was not found."));
            return FakeReply::lost();
        });
        bool unread = false;
        visit.on(QStringLiteral("TAVVSK GET"), [&](const testkit::FakeCall &call) {
            // The exchange clears the flag as it tests it, so exactly one read fails. The
            // read-back meets the failure and the reload after it succeeds.
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("connection lost"));
            return records(call);
        });
        keptavSK &c = makeControl();
        // Set after makeControl(), or the first load would use up the failure meant for the
        // read-back.
        unread = row.outcome == Unread;
        c.fgData->setRow(rowOf(row.key));
        visit.clearLog();
        prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told),
                       row.outcome == Gone ? QStringLiteral("Already Deleted") : modShared::LostReplyTitle());
        c.mnuCmd_Click(2);
        EXPECT_EQ(loads(), 2) << "the read-back, then the list shown again";
        // The row stays just where the record does. In the Unread case the user is told that the
        // outcome is unknown, yet the reload that follows already shows the row gone.
        EXPECT_EQ(rowOf(row.key) > 0, row.outcome == Kept);
        // A lost reply must not lead to a second delete; the outcome is found by reading.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK DEL")), 1);
        control->Terminate();
        control.reset();
    }
}

// A delete the server refused without a word names what it refused while the entry is still
// listed; one that never reached the server says so. A refusal is named as one.
TEST_F(SkinTestControl, ADeleteThatDidNothingNamesTheEntryItLeft)
{
    const struct
    {
        const char *name;
        const char *key;
        bool reached; // else it never reached the server
        const char *told;
    } rows[] = {
        {"a skin test refused", "S^99^3", true,
         "The delete of the PPD skin test was refused by the server (error 1), which gave no reason. Nothing was changed."},
        {"a refusal refused", "R^81", true,
         "The delete of the refusal of the PPD skin test was refused by the server (error 1), which gave no reason. Nothing was "
         "changed."},
        {"a refusal never sent", "R^81", false,
         "The server was not reached; the refusal of the PPD skin test was not deleted. Try again when the connection is back."},
    };
    host.user()->setHandle(40); // the skin test's own provider
    const QString remove = QStringLiteral("TAVVSK DEL");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        // A bare -1 is an answer without a reason, which the box words as error 1. A failed call
        // is no answer at all and leads to the words about a server not reached.
        if (row.reached)
            visit.onText(remove, QStringLiteral("-1"));
        else
            visit.onFailure(remove, QStringLiteral("connection lost"));
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf(row.key));
        visit.clearLog();
        prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?"));
        // A call that failed shows its own System Error box, naming the call, besides the box
        // about the entry. A refusal by the server shows the second alone.
        if (!row.reached)
            prompts.answer(ui::IDOK, remove, QStringLiteral("System Error"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Unable to Delete"));
        c.mnuCmd_Click(2);
        EXPECT_EQ(visit.countOf(remove), 1);
        // The row and the fake server's records both have to be untouched, since the box tells the
        // user that nothing was deleted.
        EXPECT_GT(rowOf(row.key), 0);
        EXPECT_EQ(imm.skinTests, standardRecords());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// The provider check's failed call shows a box: another patient taken behind it stops the
// delete before its question.
TEST_F(SkinTestControl, APatientChangeBehindTheProviderChecksFailureStopsTheDelete)
{
    // User 40 gave the test, so the delete is still allowed when the primary provider cannot be
    // read. With no change of context it goes on to its question, and the sole cause for stopping
    // is the change itself.
    host.user()->setHandle(40);
    for (const ContextChange &change : ContextChanges) {
        SCOPED_TRACE(change.name);
        // Puts the host back to patient 7 and visit 123, because the previous change may have
        // moved it.
        ContextChange::begin(host, 7, 123);
        imm.skinTests = standardRecords();
        visit.onFailure(QStringLiteral("TAVVPRV PRIPRV"), QStringLiteral("connection lost"));
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf("S^99^3"));
        visit.clearLog();
        // The change is committed while the error box is still open, which is the moment under
        // test: the command continues after the box with a host that may have moved on.
        prompts.answer(ui::IDOK, QStringLiteral("TAVVPRV PRIPRV"), QStringLiteral("System Error")).during([&] { change.commit(host); });
        change.expectTold(prompts, QStringLiteral("the error box was open; nothing was deleted."));
        if (!change.changes())
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the PPD skin test?"));
        c.mnuCmd_Click(2);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK DEL")), change.changes() ? 0 : 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

TEST_F(SkinTestControl, AnEntryGoneWhileTheQuestionIsOpenIsNotDeleted)
{
    keptavSK &c = makeControl();
    c.fgData->setRow(rowOf("R^81"));
    // The refusal disappears and its event arrives while the question is open. Advancing the clock
    // lets the reload take place there, so the Yes comes back to a list that no longer holds the
    // row.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the PPD skin test?")).during([&] {
        imm.skinTests.removeLast();
        session().fireServerEvent(QStringLiteral("REFUSAL.7.SKIN TEST"));
        clock.advance(1000);
    });
    c.mnuCmd_Click(2);
    // The answer was Yes, but the entry it was given for is gone; the delete has to look for the
    // row again after the question instead of using what it read before.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK DEL")), 0);
    EXPECT_EQ(rowOf("R^81"), -1);
}

TEST_F(SkinTestControl, EditHandsTheRowToTheFormAndARefusalItsOwnEntry)
{
    keptavSK &c = makeControl();
    // The form's fields are copied while it is open, because the form belongs to the command and
    // is out of reach once the click returns.
    QStringList seen;
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
        auto &f = static_cast<KepTavSkinTest::frmSkinTest &>(form);
        seen = {f.m_sVFileIEN, f.m_sVisitIEN, f.m_sTestIEN, f.m_sTestName, f.m_sResults, f.m_sReading, f.m_sReaderIEN,
                f.m_sProvIEN, f.m_sLocName, f.m_sLocIEN, f.m_sVisitCat};
        click(form, "cmdCancel");
    });
    c.fgData->setRow(rowOf("S^99^3"));
    c.mnuCmd_Click(1);
    // The row S^99^3 arrives as entry 72, visit 99 and test 3, with reader 41 and provider 40 as
    // numbers. The form stores these numbers, so a swapped column would show here.
    EXPECT_EQ(seen, (QStringList{"72", "99", "3", "PPD", "Negative", "4", "41", "40", "CLINIC", "5", "A"}));
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
        auto &f = static_cast<KepTavSkinTest::frmSkinTest &>(form);
        seen = {f.m_sVFileIEN, f.m_sVisitIEN, f.m_sVisitDate};
        click(form, "cmdCancel");
    });
    c.fgData->setRow(rowOf("R^81"));
    c.mnuCmd_Click(1);
    // A refusal hands over its own entry number 81 in the field that holds the skin test's entry
    // otherwise. Its visit is empty because it belongs to a day, so the date is what places it.
    EXPECT_EQ(seen, (QStringList{"81", "", "01/15/2024"}));
}

TEST_F(SkinTestControl, PrintRecordAndVisitDetail)
{
    imm.reports.insert(QStringLiteral("7^2"), QStringLiteral("RECORD"));
    keptavSK &c = makeControl();
    // Called with no row selected: the printed record is the patient's, while the visit detail
    // below needs a row, from which it takes visit 99.
    c.cmdPrintRecord_Click();
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports()[0].title, QStringLiteral("Print Record"));
    c.fgData->setRow(rowOf("S^99^3"));
    c.mnuVisitDetail_Click();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"99"});
}

TEST_F(SkinTestControl, TerminateUnregistersEverythingAndLaterEventsDoNothing)
{
    keptavSK &c = makeControl();
    // A window of someone else's, open at the same time: ending the control may close what it
    // opened itself but not this one.
    QDialog other;
    other.show();
    c.Terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_TRUE(other.isVisible());
    const int before = loads();
    // Calls the sink directly, as an event already on its way would. The control object still
    // exists after Terminate(), so the sink has to ignore the call by itself.
    c.sessionSink()->EventCallback(QStringLiteral("TKC.7.SK"), QString());
    host.patient()->fireCommitted();
    EXPECT_EQ(loads(), before);
}

// The first load's error box is a door: a control let go behind it registers nothing more,
// "REFRESH" neither, which would otherwise stay with the session after the control.
TEST_F(SkinTestControl, LetGoBehindTheFirstLoadsErrorBoxItRegistersNothing)
{
    session().reply(QStringLiteral("TAVVSK GET"), com::Variant(QStringLiteral("7")), FakeReply::text("-1^Locked out"));
    // The box opens inside makeControl(), before the reference below is bound, so the lambda
    // reaches the control through the fixture's own pointer. That pointer has to be set before the
    // first load runs.
    prompts.answer(ui::IDOK, QStringLiteral("Locked out"), QStringLiteral("Error")).during([&] { control->Terminate(); });
    keptavSK &c = makeControl();
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_TRUE(session().registeredEvents(c.sessionSink()).isEmpty());
}

TEST_F(SkinTestControl, AnEndedControlRunsNoCommandAndOpensNoMenu)
{
    keptavSK &c = makeControl();
    c.Terminate();
    // Taken after Terminate(), so that the calls made by ending the control do not count against
    // the commands pressed next.
    const qsizetype calls = session().calls().size();
    PressEveryCommand(c.fgData, c.cmd, c.mnuCmd);
    EXPECT_FALSE(c.mnuContextPopup->isVisible());
    EXPECT_EQ(session().calls().size(), calls);
}

// Picks the first hit of a lookup form. Row 0 is the header, so a row is made current just when
// there are at least two. The function returns nothing because ASSERT_NE needs a void function to
// leave from.
static void pickFirst(QDialog &lookup)
{
    if (auto *grid = lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup")); grid && grid->rows() > 1)
        grid->setRow(1);
    auto *select = lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect"));
    ASSERT_NE(select, nullptr);
    select->click();
}

// Each command and form keeps the patient and visit it began with: the host commits another
// one behind its question or while its form is open, then the user answers Yes or saves;
// nothing is stored for either patient and the user is told. With no change the steps store.
TEST_F(SkinTestControl, NothingIsStoredWhenThePatientOrVisitChangedBehindADoor)
{
    answerLookups();
    const auto save = [](QDialog &form) { click(form, "cmdAdd"); };
    // The pieces start with visit 123, patient 7 and test 3 can be read further on, and the last
    // is provider 12. The edit below sends the same layout, with 71 in the piece that is empty
    // here.
    const QString added = QStringLiteral("TAVVSK SET 123^0^7^3^^^^^@^@^^^12");
    struct Command
    {
        const char *name;
        const char *key; // the row made current ("" none)
        int index;       // 0 Add, 1 Edit, 2 Delete
        // Scripts the door with Step behind it and the steps after it; false when the
        // form shows only after the door.
        std::function<void(std::function<void()>, bool Changes)> script;
        QStringList stores;
    };
    const Command commands[] = {
        {"delete: the question", "S^98^4", 2,
         [&](std::function<void()> step, bool) {
             prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?")).during(step);
         },
         {QStringLiteral("TAVVSK DEL 73^")}},
        {"add: the test lookup", "", 0,
         [&](std::function<void()> step, bool changes) {
             prompts.onForm(QStringLiteral("frmLookup"), pickFirst).during(step);
             if (!changes)
                 prompts.onForm(QStringLiteral("frmSkinTest"), save);
         },
         {added}},
        {"add: the visit prepared", "", 0,
         [&](std::function<void()> step, bool changes) {
             // Here the change happens after the test was picked and while the visit is being
             // prepared, a moment with no box of the control's own open.
             prompts.onForm(QStringLiteral("frmLookup"), pickFirst);
             // Runs the step during the preparation, which then yields provider 12, the last piece
             // of the string expected to be stored.
             host.encounter()->duringPrepare(step, 12);
             // The form is scripted just for the case without a change. Otherwise the command must
             // stop before it, and an unused script entry would fail the check at the end.
             if (!changes)
                 prompts.onForm(QStringLiteral("frmSkinTest"), save);
         },
         {added}},
        {"add: the form open", "", 0,
         [&](std::function<void()> step, bool) {
             prompts.onForm(QStringLiteral("frmLookup"), pickFirst);
             prompts.onForm(QStringLiteral("frmSkinTest"), save).during(step);
         },
         {added}},
        {"edit: the form open", "S^123^3", 1,
         [&](std::function<void()> step, bool) { prompts.onForm(QStringLiteral("frmSkinTest"), save).during(step); },
         {QStringLiteral("TAVVSK SET 123^0^7^3^71^^5^^@^@^^^12")}},
    };
    for (const Command &command : commands) {
        // Each command meets each change, including one that changes nothing. That one proves that
        // the same steps do store, so an empty list in the others is due to the change and not to
        // a broken script.
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(command.name) + ", " + change.name);
            ContextChange::begin(host, 7, 123);
            keptavSK &c = makeControl();
            if (*command.key)
                c.fgData->setRow(rowOf(command.key));
            visit.clearLog();
            command.script([&] { change.commit(host); }, change.changes());
            change.expectTold(prompts);
            c.mnuCmd_Click(command.index);
            // Stores of skin tests and of refusals and the deletes are compared together, so
            // nothing can slip through by another of these calls.
            EXPECT_EQ(CallsOf(session(), {"TAVVSK SET", "TAVREF SET", "TAVVSK DEL"}), change.changes() ? QStringList() : command.stores);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            control->Terminate();
            control.reset();
        }
    }
}

// A new skin test whose reply was lost: once the form is done the list is read again, for the
// server's event may have been lost with the connection; it shows what the server holds.
TEST_F(SkinTestControl, ASaveWhoseReplyWasLostShowsTheListAsTheServerHoldsIt)
{
    answerLookups();
    const struct
    {
        const char *name;
        bool ran;     // the server stored it before the reply was lost
        bool unread;  // the read-back fails
        const char *told;
        // The header and four records make 5, one more when the server stored the new test. In the
        // last case the read-back fails, yet the reload after the form still finds the sixth row.
        int rows;     // the list's rows afterwards, the header's included
    } rows[] = {
        {"stored", true, false, "The server did not answer, but the PPD skin test is on file.", 6},
        {"not stored, then cancelled", false, false, "the PPD skin test is not on file: nothing was stored.", 5},
        {"the server unread, then cancelled", true, true, "cannot be told whether the PPD skin test was stored.", 6},
    };
    const auto records = visit.handler(QStringLiteral("TAVVSK GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        // Stands for the server: it stores the record or not, then loses the reply either way, so
        // the control cannot tell the two apart without reading.
        visit.on(QStringLiteral("TAVVSK SET"), [&](const testkit::FakeCall &call) {
            // Pending, given by the provider the form sent.
            const QString provider = testkit::VisitFixture::argumentText(call.params).section(u'^', 12, 12);
            if (row.ran)
                imm.skinTests << skinTest({{2, "01/15/2024"}, {3, "8001"}, {8, "PPD"}, {9, "3"}, {11, provider + QStringLiteral("~DR")},
                                           {13, "123"}, {14, "A"}});
            return FakeReply::lost();
        });
        bool unread = false;
        visit.on(QStringLiteral("TAVVSK GET"), [&](const testkit::FakeCall &call) {
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("connection lost"));
            return records(call);
        });
        keptavSK &c = makeControl();
        ASSERT_EQ(c.fgData->rows(), 5);
        visit.clearLog();
        prompts.onForm(QStringLiteral("frmLookup"), pickFirst);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
            // Armed just before the save, so that the read-back and not an earlier load meets the
            // failure.
            unread = row.unread;
            click(form, "cmdAdd");
            // A save found on file closes the form by itself. In the other two cases it stays open
            // for another try and has to be cancelled, or the command would never return.
            if (form.isVisible())
                click(form, "cmdCancel");
        });
        c.mnuCmd_Click(0);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")), 1);
        EXPECT_EQ(loads(), 2) << "the read-back, then the list shown again";
        EXPECT_EQ(c.fgData->rows(), row.rows);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// The connection given up behind a save whose reply was lost, for a skin test and a refusal:
// nothing can be read until the next sign-on. The form says so once, naming the way back, and
// closes rather than loop on Save; the list keeps its rows (no read, no System Error), and the
// host's REFRESH at the sign-on shows what the server holds.
TEST_F(SkinTestControl, ASaveLostWhileSignedOffIsToldOnceTheFormKeptAndTheListKeptUntilTheSignOn)
{
    answerLookups();
    // The host supplies the words for the way back; the box below has to repeat them.
    session().SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    const struct
    {
        const char *name;
        bool refusal;
        const char *what;
    } rows[] = {
        {"a skin test", false, "the PPD skin test"},
        {"a refusal", true, "the refusal of the PPD skin test"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        session().setConnectionState(1);
        // The record is stored first, then the connection is dropped, then the reply is lost. The
        // server thus holds an entry that the control cannot know of, and the reload after the
        // sign-on must bring it.
        const auto lose = [&](const testkit::FakeCall &) {
            imm.skinTests << (row.refusal ? refusal({{2, "8101"}, {5, "3"}, {6, "PPD"}, {9, "01/14/2024"}, {11, "REFUSED"}})
                                          : skinTest({{2, "01/15/2024"}, {3, "8001"}, {8, "PPD"}, {9, "3"}, {13, "123"}, {14, "A"}}));
            session().setConnectionState(0);
            return FakeReply::lost();
        };
        // A skin test and a refusal are stored by different calls, and both get the same loss. The
        // later sum of both counts then has to be 1 whichever kind the row tests.
        visit.on(QStringLiteral("TAVVSK SET"), lose);
        visit.on(QStringLiteral("TAVREF SET"), lose);
        keptavSK &c = makeControl();
        ASSERT_EQ(c.fgData->rows(), 5);
        visit.clearLog();
        prompts.clearShown();
        prompts.onForm(QStringLiteral("frmLookup"), pickFirst);
        prompts.answer(ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether ") + QString::fromLatin1(row.what)
                           + QStringLiteral(" was stored. Cancel this form, sign on again (Session > Sign On Again...), then "
                                            "check the list before you add anything again."),
                       modShared::LostReplyTitle());
        prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &d) {
            auto &form = static_cast<KepTavSkinTest::frmSkinTest &>(d);
            // The third option turns the entry into a refusal, which takes a date of its own in
            // place of the visit's.
            if (row.refusal) {
                form.optType[2]->setChecked(true);
                form.zvDatEvent->setValue(QStringLiteral("01/14/2024"));
            }
            click(form, "cmdAdd");
            EXPECT_TRUE(form.isVisible()) << "the form stays open with its entries for the sign-on";
            if (form.isVisible())
                click(form, "cmdCancel");
        });
        c.mnuCmd_Click(0);
        // One message in all: no second box after the form closes and no error from a reload that
        // could not succeed.
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")) + visit.countOf(QStringLiteral("TAVREF SET")), 1);
        EXPECT_EQ(loads(), 0) << "nothing is read while signed off";
        EXPECT_EQ(c.fgData->rows(), 5);

        session().setConnectionState(1);
        // The event is handled later and not inside this call, so the test waits for the read. The
        // list then has 6 rows, with the entry stored before the connection went.
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(testkit::waitFor([&] { return loads() == 1; }));
        EXPECT_EQ(c.fgData->rows(), 6);
        control->Terminate();
        control.reset();
    }
}

// The host lets the control go behind the first question of each command: what runs under
// the question stops when it closes, sends nothing and shows nothing more.
TEST_F(SkinTestControl, LetGoBehindACommandsFirstQuestionItStopsQuietly)
{
    // SiteControl creates the control by class name like a host does, so the library has to be
    // registered here as well.
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVSKINTEST_FILE));
    answerLookups();
    struct Command
    {
        const char *name;
        const char *key;
        const char *button;
        std::function<void(std::function<void()>)> door;
    } commands[] = {
        {"add: the test lookup", "", "cmd(0)",
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmLookup"), pickFirst).during(step); }},
        {"edit: the form", "S^123^3", "cmd(1)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) { click(form, "cmdAdd"); }).during(step);
         }},
        {"delete: the question", "S^98^4", "cmd(2)",
         [&](std::function<void()> step) { prompts.answer(ui::IDYES, QStringLiteral("skin test?")).during(step); }},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        // A sited control is used instead of makeControl(), because it is the site that lets the
        // control go while the question is open.
        SiteControl c(KepTavSkinTest::ids::keptavSKProgId());
        auto *grid = c.widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
        // The search starts at row 1, after the header.
        if (*command.key)
            grid->setRow(grid->findRowData(QString::fromLatin1(command.key), 1));
        // The door is passed as a function so that the helper can put its own step, the letting
        // go, behind the question before it clicks the button.
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, command.door,
                                        [&] { ClickEnabled(c.widget, command.button); });
    }
}

TEST_F(SkinTestControl, TheFocusAPatientChangeOrAClosingDialogChooseNoRow)
{
    keptavSK &c = makeControl();
    int dfn = 7;
    // 15 - dfn switches between 7 and 8 (15 - 7 = 8, 15 - 8 = 7), so each call is a real change of
    // patient however often the helper makes it.
    expectFocusChoosesNoRow(
        *c.fgData, [&] { host.changePatient(dfn = 15 - dfn, QStringLiteral("OTHER,PATIENT")); },
        [&] { return !c.cmd[1]->isEnabled() && !c.cmd[2]->isEnabled() && !c.mnuVisitDetail->isEnabled(); });
}

// A delete whose reply was lost, another patient committed during the call or behind the box:
// the words say what the server holds for the patient the delete began with.
TEST_F(SkinTestControl, APatientChangeAfterALostDeleteNamesThePatientBegunWith)
{
    // The end of the message names both patients, so that the user does not take the outcome for
    // one of the patient now on screen.
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    host.user()->setHandle(40); // the skin test's own provider
    // The two cases differ in the number of boxes. A change during the call is known when the
    // first box is worded, so one box says both things; a change behind that box needs a second
    // one.
    for (const bool duringTheCall : {true, false}) {
        SCOPED_TRACE(duringTheCall ? "changed during the call" : "changed behind the box");
        host.patient()->setDFN(7);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imm.skinTests = standardRecords();
        const QString record = imm.skinTests.value(1);
        visit.on(QStringLiteral("TAVVSK DEL"), [&](const testkit::FakeCall &) {
            imm.skinTests.removeAll(record);
            if (duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            return FakeReply::lost();
        });
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf("S^99^3"));
        // Empties the record of shown messages, so that the list compared at the end starts with
        // the delete question.
        prompts.clearShown();
        const QStringList told = duringTheCall
            ? QStringList{QStringLiteral("The server did not answer. The PPD skin test was deleted") + now}
            : QStringList{QStringLiteral("The server did not answer, but the PPD skin test was deleted."),
                          QStringLiteral("The PPD skin test was deleted") + now};
        prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?"));
        prompts.answer(ui::IDOK, told.first(), modShared::LostReplyTitle()).during([&] {
            if (!duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        });
        if (told.size() > 1)
            prompts.answer(ui::IDOK, told.last(), QStringLiteral("Patient Changed"));
        c.mnuCmd_Click(2);
        // mid(1) leaves out the question, which is the first message; the rest must match exactly,
        // so an extra box would fail too.
        EXPECT_EQ(prompts.messages().mid(1), told);
        control->Terminate();
        control.reset();
    }
}

// A delete whose reply is lost with the connection, the user declining to reconnect: nothing is
// read or sent until the next sign-on. A second Delete asks nothing and sends nothing, and says
// the first one's outcome cannot be told yet; signed on from its box, the list read tells what
// stands. Every other command stops at once with one box; the list keeps its rows.
TEST_F(SkinTestControl, ADeleteLostWithTheConnectionIsNotTriedAgainWhileSignedOff)
{
    const struct
    {
        const char *name;
        bool signOn; // from the second Delete's box
    } rows[] = {
        {"signed off still", false},
        {"signed on from the second Delete's box", true},
    };
    host.user()->setHandle(40);
    // With this set, a lost reply takes the connection with it, so the read-back that normally
    // settles the outcome is not possible.
    session().setConnectionGoesWithLostReply(true);
    // Stands for the host's sign-on: it restores the connection and reports success, so the
    // command can go on within the same click.
    zv::SetSignOnAgainHandler([this](QWidget *) {
        session().setConnectionState(1);
        return true;
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        session().setConnectionState(1);
        const QString record = imm.skinTests.value(1);
        visit.on(QStringLiteral("TAVVSK DEL"), [&](const testkit::FakeCall &) {
            // The record is removed although the reply is lost, so the delete did happen. Any
            // message saying that the entry was not deleted would be false, which is checked
            // below.
            imm.skinTests.removeAll(record);
            return FakeReply::lost();
        });
        keptavSK &c = makeControl();
        c.fgData->setRow(rowOf("S^99^3"));
        prompts.answer(ui::IDYES, QStringLiteral("skin test?"), QStringLiteral("Remove Skin Test?"));
        prompts.answer(ui::IDOK, QStringLiteral("so it cannot be told now whether the PPD skin test was deleted"),
                       modShared::LostReplyTitle());
        c.mnuCmd_Click(2);
        ASSERT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(c.fgData->rows(), 5) << "the list keeps what it showed";
        // The first delete is finished; from here the counts and messages cover just what is tried
        // while signed off.
        visit.clearLog();
        prompts.clearShown();

        // Each other command: one box, nothing read.
        for (int command : {0, 1}) {
            // A different row from the one whose delete is in doubt, so that the plain words about
            // the lost connection are expected and not those about the earlier delete.
            c.fgData->setRow(rowOf("S^98^4"));
            prompts.answer(ui::IDOK, QStringLiteral("The connection to the server is gone, so nothing was read or sent"),
                           QStringLiteral("Not Connected"));
            c.mnuCmd_Click(command);
            // Runs what the command may have queued. A late read or a second box would otherwise
            // go unnoticed until the next command.
            QCoreApplication::processEvents();
        }
        prompts.answer(ui::IDOK, QStringLiteral("nothing was read or sent"), QStringLiteral("Not Connected"));
        c.cmdPrintRecord_Click();
        QCoreApplication::processEvents();

        c.fgData->setRow(rowOf("S^99^3"));
        // Retry in this box leads to the sign-on handler, after which the outcome can be read; OK
        // leaves the control signed off.
        prompts.answer(row.signOn ? ui::IDRETRY : ui::IDOK,
                       QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told whether "
                                      "the PPD skin test was deleted: the server did not answer before."),
                       QStringLiteral("Not Connected"));
        if (row.signOn)
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the PPD skin test was deleted."),
                           modShared::LostReplyTitle());
        c.mnuCmd_Click(2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Add, Edit, Print and the second Delete give one box each, which makes 4. The sign-on
        // adds the box that tells the outcome, which makes 5.
        EXPECT_EQ(prompts.messages().size(), row.signOn ? 5 : 4) << prompts.messages().join(u'|').toStdString();
        for (const QString &text : prompts.messages())
            EXPECT_FALSE(text.contains(QLatin1String("not deleted")) || text.contains(QLatin1String("System Error"))) << text.toStdString();
        // Not even after the sign-on is the delete sent again: the read already shows that the
        // entry is gone. The provider check is not made either.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK DEL")), 0);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV PRIPRV")), 0);
        EXPECT_EQ(loads(), row.signOn ? 2 : 0) << "signed on: the read-back, then the list";
        // Signed off, the row stays although the server no longer holds it, because nothing could
        // be read. It leaves with the first list read after the sign-on.
        EXPECT_EQ(rowOf("S^99^3") > 0, !row.signOn);

        // The host's REFRESH after the sign-on loads the list once.
        session().setConnectionState(1);
        visit.clearLog();
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(testkit::waitFor([&] { return loads() == 1; }));
        EXPECT_LE(rowOf("S^99^3"), 0);
        // Gives a second, queued reload the chance to run, so the count of 1 below means that the
        // event loads the list once and not merely that one load came first.
        QCoreApplication::processEvents();
        EXPECT_EQ(loads(), 1);
        control->Terminate();
        control.reset();
    }
    // The handler is set through a free function and refers to this fixture, so it has to be taken
    // back before the fixture is gone.
    zv::SetSignOnAgainHandler(nullptr);
}

// A reload whose read goes with the connection (its reply lost, No to reconnecting): the grid
// keeps every row; the REFRESH after the sign-on reads it once.
TEST_F(SkinTestControl, AReloadWhoseReadGoesWithTheConnectionKeepsEveryRow)
{
    keptavSK &c = makeControl();
    ASSERT_EQ(c.fgData->rows(), 5);
    session().setConnectionGoesWithLostReply(true);
    // The next read of the list gets no reply and, by the setting above, ends the connection.
    // Unlike a refusal by the server, which empties the list, this must leave the rows alone.
    session().loseReplies(QStringLiteral("TAVVSK GET"));
    prompts.answer(ui::IDOK, QStringLiteral("what was asked cannot be told now"), QStringLiteral("Not Connected"));
    session().fireServerEvent(QStringLiteral("TKC.7.SK"));
    // The reload follows the event later, so the test waits until its box has been answered before
    // it looks at the rows.
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(c.fgData->rows(), 5);
    EXPECT_GT(rowOf("S^99^3"), 0);

    // The sign-on by itself reads nothing here; it is the REFRESH below that brings the list up to
    // date, and a single time.
    session().setConnectionState(1);
    visit.clearLog();
    session().fireServerEvent(QStringLiteral("REFRESH"));
    ASSERT_TRUE(testkit::waitFor([&] { return loads() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(c.fgData->rows(), 5);
}
