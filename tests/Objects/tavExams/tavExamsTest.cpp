/*
 * Checks the exam list control: what it shows, which server calls it makes and what it tells the
 * user. The fixture answers the list, primary provider and delete calls from its own fields, so a
 * test that changes exams or primary changes what the server says at the control's next call. A
 * typical test makes the control, selects a row by its key (kind and record number, such as
 * E^7001), queues the answers to the boxes and forms it expects, and then clicks. Answers must be
 * queued before the click, because they are used while the click is still running. Tests that make
 * a new control for each case end the old one with Terminate and reset first.
 */
#include "../FailingStep.h"
#include "../PatientGridFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/tavExams/ExamRecord.h"
#include "Objects/tavExams/ExamsClassIds.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavExams/_tavExams.h"
#include "Objects/tavExams/frmAddExam.h"
#include "Objects/tavExams/frmExamLookup.h"
#include "Objects/tavExams/tavExams.h"
#include "platform/com/OleControl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace ui = zv::ui;
using KepTavExams::tavExams;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// Exams of the user, of another examiner, of nobody, a locked one, a refusal and a line of
// another kind.
class Exams : public PatientGridFixture<tavExams>
{
protected:
    // The call named here is the one that reads the list; the numbers the tests take from loads()
    // are counts of it.
    Exams()
        : PatientGridFixture(QStringLiteral("TAVVEXAM GET"))
    {
    }

    // The base is set up first, then the three calls get their answers. The handlers capture this
    // and read the fields when a call comes, not now: a line added to exams after makeControl
    // changes nothing on screen until the control loads again.
    void SetUp() override
    {
        PatientGridFixture::SetUp();
        visit.on(QStringLiteral("TAVVEXAM GET"), [this](const FakeCall &) { return FakeReply::list(exams); });
        visit.on(QStringLiteral("TAVVEXAM PRIPRV"), [this](const FakeCall &) { return FakeReply::text(primary); });
        // Deletes are noted in deleted as they are sent, as record^kind: 7001^ for an exam, 8001^R
        // for a refusal. The note is of the request and not of its success, so a delete the server
        // refuses is counted too.
        answerDeletes(QStringLiteral("TAVVEXAM DEL"));
    }

    // An exam line holds kind, exam, date, result, comment, examiner, location, examiner number,
    // location number, exam number, record number, visit number, visit category and lock. The
    // first line is thus record 7001 of visit 456, examined by number 9. A refusal is laid out
    // differently: record 8001 comes second, exam number 22 and name fifth and sixth, then
    // provider number and name, date, and at the end reason and comment. Tests pick lines by
    // index, so the order matters: 2 is HEARING, 4 the refusal.
    QStringList exams{
        QStringLiteral("E^DEPRESSION SCREENING^05/02/2023^NEGATIVE^calm^SMITH,ANN^CLINIC A^9^11^21^7001^456^A^"),
        QStringLiteral("E^VISION^11/20/2023^NORMAL/NEGATIVE^^JONES,BOB^CLINIC B^12^11^23^7002^301^A^"),
        QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^^^CLINIC A^^11^24^7003^302^E^"),
        QStringLiteral("E^HEIGHT^03/03/2021^NORMAL/NEGATIVE^^SMITH,ANN^CLINIC A^9^11^25^7004^303^A^1"),
        QStringLiteral("R^8001^^^22^ALCOHOL SCREENING^12^JONES,BOB^02/01/2024^^REFUSED SERVICE^no time"),
        QStringLiteral("X^04/04/2024^something else"),
    };
    // Number and name of the visit's primary provider. The user is number 9, so with 12 here an
    // exam of another examiner cannot be deleted unless a test changes this field.
    QString primary = QStringLiteral("12^JONES,BOB");
};

} // namespace

// The order follows the dates: 02/01/2024, 11/20/2023, 05/02/2023, 01/09/2022, 03/03/2021. The
// line of kind X still takes a row, but with an empty key and no exam name, and it comes last
// although its text holds 04/04/2024.
TEST_F(Exams, ShowRegistersBothNamesAndLoadsExamsAndRefusalsNewestFirst)
{
    makeControl();
    // Two of the names carry the patient's number, 42 here, so they have to be registered anew
    // when the patient changes. REFRESH carries none and stays.
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"REFRESH", "TKC.42.XAM", "REFUSAL.42.EXAM"}));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM GET")), QStringList{"42"});
    EXPECT_EQ(keys(), (QStringList{"R^8001", "E^7002", "E^7001", "E^7003", "E^7004", ""}));
    zv::grid::Grid &grid = *control->fgData;
    EXPECT_EQ(grid.textMatrix(rowOf("R^8001"), tavExams::ColResult), "REFUSED SERVICE");
    EXPECT_EQ(grid.textMatrix(rowOf("R^8001"), tavExams::ColVisitIen), "");
    EXPECT_EQ(grid.textMatrix(rowOf(""), tavExams::ColExam), "");
    // Blue marks the exams of the active visit: 7001 belongs to visit 456, 7002 to visit 301.
    // QColor() is Qt's invalid colour and here means that the cell has no colour of its own.
    EXPECT_EQ(grid.cellForeColor(rowOf("E^7001"), tavExams::ColExam), QColor(0, 0, 255));
    EXPECT_EQ(grid.cellForeColor(rowOf("E^7002"), tavExams::ColExam), QColor());
    // The column numbers split the grid in two: through ColLocation the columns are shown, after
    // it they are hidden. A new column meant for the user therefore has to be numbered before the
    // hidden ones.
    for (int c = 0; c < tavExams::ColumnCount; ++c)
        EXPECT_EQ(grid.colHidden(c), c > tavExams::ColLocation) << c;
    EXPECT_EQ(grid.row(), -1);
    // The four digits stand for Add, Edit, Delete and Visit Detail, in that order. With no row
    // selected Add alone is enabled.
    EXPECT_EQ(enabling(), "1000");
    EXPECT_EQ(control->minimumWidth(), modShared::TwipsToPixels(control.get(), 4100));
    EXPECT_EQ(control->minimumHeight(), modShared::TwipsToPixels(control.get(), 600));
}

// A historical exam of a month or a year stands among the days, newest first, as in the skin
// test list: after the days it holds and before every older one.
TEST_F(Exams, AMonthOrAYearStandsAmongTheDaysNewestFirst)
{
    // 06/15/2020 comes before 06/2020, and 06/2020 before 2020, while 2020 still stands ahead of
    // 09/10/2019. The lines arrive in another order, so the one expected below has to come from
    // the control's own sort.
    exams = {
        QStringLiteral("E^VISION^09/10/2019^NORMAL/NEGATIVE^^^OUTSIDE^^11^23^7101^301^E^"),
        QStringLiteral("E^VISION^06/2020^NORMAL/NEGATIVE^^^OUTSIDE^^11^23^7102^302^E^"),
        QStringLiteral("E^HEARING^05/31/2026^ABNORMAL^^SMITH,ANN^CLINIC A^9^11^24^7103^456^A^"),
        QStringLiteral("E^HEARING^2020^ABNORMAL^^^OUTSIDE^^11^24^7104^303^E^"),
        QStringLiteral("E^HEIGHT^06/15/2020^NORMAL/NEGATIVE^^SMITH,ANN^CLINIC A^9^11^25^7105^304^A^"),
    };
    makeControl();
    EXPECT_EQ(keys(), (QStringList{"E^7103", "E^7105", "E^7102", "E^7104", "E^7101"}));
    EXPECT_EQ(control->fgData->cellForeColor(rowOf("E^7103"), tavExams::ColExam), QColor(0, 0, 255)) << "the visit's row";
    EXPECT_EQ(control->fgData->row(), -1);
}

TEST_F(Exams, WithoutAPatientItRegistersThePatientZeroNamesAndLoadsNothing)
{
    // With patient number 0 the names are registered all the same, with 0 in them, but the list
    // call is not made and even Add is off.
    host.patient()->setDFN(0);
    makeControl();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), (QStringList{"REFRESH", "TKC.0.XAM", "REFUSAL.0.EXAM"}));
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(enabling(), "0000");
    host.patient()->setDFN(43);
    // The commit is the host's signal to the control. The names with 0 are withdrawn, those with
    // 43 take their place, and the list is read for 43.
    host.patient()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"REFRESH", "TKC.43.XAM", "REFUSAL.43.EXAM"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVEXAM GET")), "43");

    // An empty reply and an error reply leave the header row only; the error is shown.
    exams.clear();
    // Called directly, EventCallback has reloaded the list by the time it returns, so the rows can
    // be checked at once. An event fired through the session may arrive later, which is why other
    // tests wait for it.
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(control->fgData->rows(), 1);
    // A negative first piece makes the reply an error, and the text after the caret is what the
    // user reads in the box.
    visit.on(QStringLiteral("TAVVEXAM GET"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("-1^No such patient")); });
    prompts.answer(ui::IDOK, QStringLiteral("No such patient"));
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(control->fgData->rows(), 1);
}

// The patient's names are compared whole and with their case: tkc.42.xam, TKC.42.XAM.1 and the 421
// of another patient do not match. REFRESH is looser, taken in upper or lower case and as the
// start of a name, so Refresh.Exams reloads while XREFRESH does not.
TEST_F(Exams, OnlyItsExactNamesOrRefreshInAnyCaseReload)
{
    makeControl();
    const EventCase rows[] = {
        {"TKC.42.XAM", true},       {"REFUSAL.42.EXAM", true}, {"tkc.42.xam", false},   {"refusal.42.exam", false},
        {"TKC.42.HF", false},       {"TKC.42.XAM.1", false},   {"REFUSAL.421.EXAM", false}, {"REFRESH", true},
        {"refresh", true},          {"Refresh.Exams", true},   {"XREFRESH", false},
    };
    expectReloads(rows);
}

TEST_F(Exams, AnEventReloadKeepsTheSelectionAndTheUsersSortAndAnEncounterChangeOnlyRecolours)
{
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    grid.sort(tavExams::ColExam, zv::grid::SortOrder::GenericAscending);
    // The signal is emitted by hand so that the control takes this as the user's sort and repeats
    // it after the reload.
    Q_EMIT grid.afterSort(tavExams::ColExam, zv::grid::SortOrder::GenericAscending);
    select("E^7003");
    exams.prepend(QStringLiteral("E^BLOOD PRESSURE^06/06/2024^NORMAL/NEGATIVE^^SMITH,ANN^CLINIC A^9^11^26^7005^456^A^"));
    session().fireServerEvent(QStringLiteral("REFUSAL.42.EXAM"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return loads() == 2; }));
    // Ascending by exam name: the nameless row, then ALCOHOL, BLOOD PRESSURE, DEPRESSION, HEARING,
    // HEIGHT, VISION. The new 7005 falls into the user's order instead of going on top by its
    // date, and the selection follows the key E^7003 to its new row number.
    EXPECT_EQ(keys(), (QStringList{"", "R^8001", "E^7005", "E^7001", "E^7003", "E^7004", "E^7002"}));
    EXPECT_EQ(grid.row(), rowOf("E^7003"));

    // A show or a patient change loads in the default order again.
    control->Show();
    // The sort by name is dropped: 7005, dated 06/06/2024, comes first as the newest.
    EXPECT_EQ(keys().first(), "E^7005");

    // The active visit changes: its exams turn blue without a reload; a refusal never does.
    select("E^7002");
    const QString before = enabling();
    host.encounter()->setVisitIEN(301);
    host.encounter()->fireCommitted();
    // The three loads are the first one, the event's and the one by Show. The encounter change
    // adds none, as the rows already hold their visit numbers: 7002 of visit 301 turns blue and
    // 7001 of visit 456 loses its colour.
    EXPECT_EQ(loads(), 3);
    EXPECT_EQ(grid.cellForeColor(rowOf("E^7002"), 0), QColor(0, 0, 255));
    EXPECT_EQ(grid.cellForeColor(rowOf("E^7001"), 0), QColor());
    EXPECT_EQ(grid.cellForeColor(rowOf("R^8001"), 0), QColor());
    EXPECT_EQ(enabling(), before);
}

// The form's fields are checked inside the handler, which runs while the key press is still being
// processed. The lines after keyClick therefore see the form already closed.
TEST_F(Exams, EditFillsTheExamFormFromTheRowAndItsSaveComesBackByTheEvent)
{
    makeControl();
    visit.on(QStringLiteral("TAVVEXAM SET"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("1")); });
    select("E^7003");
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) {
        auto &form = static_cast<KepTavExams::frmAddExam &>(d);
        // Record 7003 has category E and opens as historical. It has no examiner, and the provider
        // stays empty: in an edit the user is not put in for a missing one.
        EXPECT_EQ(form.m_eEventType, KepTavExams::EventHistorical);
        EXPECT_EQ(form.m_sVExamIEN, "7003");
        EXPECT_EQ(form.m_sVisitIEN, "302");
        EXPECT_EQ(form.m_sResult, "ABNORMAL");
        EXPECT_EQ(form.txtExam->text(), "HEARING");
        EXPECT_EQ(form.examIen(), "24");
        EXPECT_EQ(form.providerIen(), "");
        EXPECT_EQ(form.txtLocation->text(), "CLINIC A");
        EXPECT_EQ(form.locationIen(), "11");
        EXPECT_EQ(form.zvDatEvent->value(), "01/09/2022");
        EXPECT_EQ(form.cboResult->currentText(), "ABNORMAL");
        form.txtComment->setPlainText(QStringLiteral("left ear"));
        form.cmdOK->click();
    });
    QTest::keyClick(control->fgData, Qt::Key_Return);
    // The pieces are record, exam, visit, provider, result, comment, date, location number and
    // name, a historical flag and the patient. The date goes out in FileMan form, the year less
    // 1700 followed by month and day: 01/09/2022 gives 322, 01 and 09, so 3220109.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM SET")), QStringList{"7003^24^302^^ABNORMAL^left ear^3220109^11^CLINIC A^1^42"});
    // Still the first load: after a save that was answered the control reads nothing itself. The
    // reload comes with the server's TKC event fired below.
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(control->openForms(), 0);
    session().fireServerEvent(QStringLiteral("TKC.42.XAM"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return loads() == 2; }));
    EXPECT_EQ(control->fgData->row(), rowOf("E^7003"));

    // A refusal opens as a refusal, whatever its visit; a locked row does not open.
    select("R^8001");
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) {
        auto &form = static_cast<KepTavExams::frmAddExam &>(d);
        EXPECT_EQ(form.m_eEventType, KepTavExams::EventRefusal);
        EXPECT_EQ(form.m_sVExamIEN, "8001");
        EXPECT_EQ(form.zvDatEvent->value(), "02/01/2024");
        form.cmdCancel->click();
    });
    control->mnuCmd[tavExams::CmdEdit]->trigger();
    // No form answer is queued for this key press, since the lock has to stop the command before a
    // form is made.
    select("E^7004");
    QTest::keyClick(control->fgData, Qt::Key_Return);
}

TEST_F(Exams, AddOpensOnHistoricalWithoutAReadyVisitAndAsTheUser)
{
    host.user()->setName(QStringLiteral("SMITH,ANN"));
    visit.onList(QStringLiteral("TAVVEXAM GETTYPES"), {QStringLiteral("23^VISION^VI")});
    makeControl();
    // Of the three cases a current exam results just from a ready visit of category A. A visit
    // that is not ready, or one of category E, gives a historical exam.
    const struct
    {
        bool ready;
        const char *category;
        int type;
    } rows[] = {{true, "A", KepTavExams::EventCurrent}, {false, "A", KepTavExams::EventHistorical}, {true, "E", KepTavExams::EventHistorical}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.category + std::string(row.ready ? " ready" : ""));
        host.encounter()->setPrepareResult(12, row.ready);
        host.encounter()->setVisitCategory(QString::fromLatin1(row.category));
        int type = -1;
        QString provider;
        // The form closes as soon as it shows: its opening selection is cancelled.
        prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) { EXPECT_FALSE(d.isVisible()); }).optional();
        prompts.onForm(QStringLiteral("frmExamLookup"), [&](QDialog &d) {
            // The add form is the parent of the exam selection and is already filled in at this
            // point, so its type and provider can be read here. Cancelling the selection then
            // closes the add form as well, and nothing is saved.
            auto &form = *static_cast<KepTavExams::frmAddExam *>(d.parentWidget());
            type = form.m_eEventType;
            provider = form.txtProvider->text() + u'/' + form.providerIen();
            static_cast<KepTavExams::frmExamLookup &>(d).cmdCancel->click();
        });
        control->cmd[tavExams::CmdAdd]->click();
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(provider, "SMITH,ANN/9");
        EXPECT_EQ(control->openForms(), 0);
    }
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM SET")), 0);
}

TEST_F(Exams, CommandsFollowTheRowKindTheLockAndTheRights)
{
    makeControl();
    // An unlocked exam allows all four commands. The lock on 7004 takes away Edit and Delete but
    // leaves Visit Detail, the refusal can be changed and deleted but has no visit to show, and
    // the row of unknown kind leaves Add alone.
    const struct
    {
        const char *key;
        const char *enabled; // Add, Edit, Delete, Visit Detail
    } rows[] = {
        {"E^7001", "1111"}, {"E^7004", "1001"}, {"R^8001", "1110"}, {"", "1000"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        select(row.key);
        EXPECT_EQ(enabling(), row.enabled);
    }
    // A right click below the rows leaves no row current.
    control->fgData->setRow(-1);
    EXPECT_EQ(enabling(), "1000");
}

TEST_F(Exams, WithoutRightsTheCommandsStayOffWithoutAWord)
{
    visit.securityReply = QStringLiteral("0|0|1|0^0~"); // view only
    makeControl();
    select("E^7001");
    EXPECT_EQ(enabling(), "0001");
    // The click handler is called directly, past the disabled menu entries, so it has to check the
    // rights itself. That the primary provider is not even asked for shows that Delete stopped
    // before its first server call.
    for (int i = 0; i < 3; ++i)
        control->mnuCmd_Click(i);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM PRIPRV")), 0);
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(Exams, DeleteFollowsTheOwnershipRuleAndARefusalGoesByItsKind)
{
    makeControl();
    // The user may delete an exam they examined (7001), one with no examiner (7003), or one of a
    // visit whose primary provider they are (7002 with 9 as primary). With 12 as primary, or none
    // at all, 7002 is refused. The provider is looked up for each exam here, even where the
    // examiner already settles the matter; a refusal does not come under the rule and skips the
    // look-up.
    const struct
    {
        const char *key;
        const char *primary;
        bool asksPrimary;
        const char *question; // "" when refused before the question
        const char *sent;     // "" when nothing is deleted
    } rows[] = {
        {"E^7001", "12^JONES,BOB", true, "Are you sure you want to delete the DEPRESSION SCREENING exam?", "7001^"},
        {"E^7003", "12^JONES,BOB", true, "Are you sure you want to delete the HEARING exam?", "7003^"},
        {"E^7002", "9^SMITH,ANN", true, "Are you sure you want to delete the VISION exam?", "7002^"},
        {"E^7002", "12^JONES,BOB", true, "", ""},
        {"E^7002", "", true, "", ""},
        {"R^8001", "9^SMITH,ANN", false, "Are you sure you want to delete the ALCOHOL SCREENING refusal?", "8001^R"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key + std::string(" ") + row.primary);
        primary = QString::fromLatin1(row.primary);
        deleted.clear();
        // The log runs on from case to case, so the look-ups of one case are counted as a
        // difference.
        const int asked = visit.countOf(QStringLiteral("TAVVEXAM PRIPRV"));
        select(row.key);
        // An empty question marks the cases that are turned down before the user is asked. The
        // single box is then the ownership message, with the primary provider's name taken from
        // the second piece of the reply; an empty reply leaves that name blank.
        if (*row.question)
            prompts.answer(ui::IDYES, QString::fromLatin1(row.question), QStringLiteral("Remove Patient Exam?"));
        else
            prompts.answer(ui::IDOK,
                           QStringLiteral("To delete the exam, you must either be the person that entered it or be "
                                          "designated as the primary provider for the visit.\r\nPrimary Provider: ")
                               + QString::fromLatin1(row.primary).section(u'^', 1, 1) + QStringLiteral("\r\nExaminer: JONES,BOB"),
                           QStringLiteral("Cannot Delete Exam"));
        control->cmd[tavExams::CmdDelete]->click();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM PRIPRV")) - asked, row.asksPrimary ? 1 : 0);
        if (row.asksPrimary) {
            // Cutting two characters takes off the kind and its caret: E^7002 asks about record
            // 7002.
            EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVEXAM PRIPRV")), QString::fromLatin1(row.key).mid(2));
        }
        EXPECT_EQ(deleted, *row.sent ? QStringList{QString::fromLatin1(row.sent)} : QStringList());
    }
    EXPECT_EQ(loads(), 1); // the server's event reloads, not the command
}

TEST_F(Exams, AFailedPrimaryProviderLookUpRefusesOnlyTheDeletesThatNeedIt)
{
    makeControl();
    visit.onFailure(QStringLiteral("TAVVEXAM PRIPRV"), QStringLiteral("Connection lost"));
    // Another's exam: the failure's box alone (no ownership box naming no provider), nothing deleted.
    prompts.answer(ui::IDOK, QStringLiteral("TAVVEXAM PRIPRV"), QStringLiteral("System Error"));
    select("E^7002");
    control->cmd[tavExams::CmdDelete]->click();
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(prompts.messages().size(), 1);
    // The user's own exam is theirs to delete whoever the visit's primary provider is.
    prompts.answer(ui::IDOK, QStringLiteral("TAVVEXAM PRIPRV"), QStringLiteral("System Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the DEPRESSION SCREENING exam?"),
                   QStringLiteral("Remove Patient Exam?"));
    select("E^7001");
    control->cmd[tavExams::CmdDelete]->click();
    EXPECT_EQ(deleted, QStringList{QStringLiteral("7001^")});
    // One box from the first delete, then the failure and the question of the second make three.
    EXPECT_EQ(prompts.messages().size(), 3);
}

TEST_F(Exams, ADeleteWhoseStepFailsDeletesNothingItCannotAndSaysWhatStands)
{
    makeControl();
    primary = QStringLiteral("12^JONES,BOB");
    struct Row
    {
        const char *name;
        const char *key;
        // Which call fails, and how: true means that no reply comes, false that an error reply
        // does. lostReply stands for a call whose answer went missing on the way.
        FailingStep step;
        QStringList told; // the boxes, in order, by a part of their texts
        bool sent;        // the delete went out
    };
    // The call names serve as expected box texts too, because the box for a failed call quotes the
    // call's name.
    const QString ask = QStringLiteral("TAVVEXAM PRIPRV"), remove = QStringLiteral("TAVVEXAM DEL");
    const Row rows[] = {
        {"primary provider, error reply, another's", "E^7002", {ask, false}, {"The visit is locked"}, false},
        // The provider check only reads: its lost reply is a failed call like any other.
        {"primary provider, reply lost, another's", "E^7002", FailingStep::lostReply(ask), {ask}, false},
        {"delete, no reply", "E^7001", {remove, true},
         {"DEPRESSION SCREENING exam?", remove,
          "The server was not reached; the DEPRESSION SCREENING exam was not deleted. Try again when the connection is back."},
         true},
        {"a refusal's delete, no reply", "R^8001", {remove, true},
         {"ALCOHOL SCREENING refusal?", remove,
          "The server was not reached; the ALCOHOL SCREENING refusal was not deleted. Try again when the connection is back."},
         true},
        {"delete, error reply", "E^7001", {remove, false}, {"DEPRESSION SCREENING exam?", "The visit is locked"}, true},
    };
    // The counts inside are those of one case: no load is expected in most of them, although
    // makeControl has already done one.
    runFailingSteps<Row>(visit, prompts, {ask, remove}, rows, [&](const Row &row) {
        select(row.key);
        control->cmd[tavExams::CmdDelete]->click();
        EXPECT_EQ(visit.countOf(remove), row.sent ? 1 : 0);
        // A refused delete reads the list to tell a gone entry from a kept one; the list itself
        // waits for the server's event.
        const bool refused = row.step.rpc == remove && !row.step.noReply && !row.step.lost;
        EXPECT_EQ(loads(), refused ? 1 : 0);
    });
}

// A delete whose reply was lost may have been done: the patient's exams read again tell what
// stands (not there counts as deleted) and are shown again.
TEST_F(Exams, ADeleteWhoseReplyIsLostSaysWhatTheServerHolds)
{
    // Kept leaves the entry on the server, the other three take it off. Gone also answers with an
    // error instead of losing the reply, and Unread makes the read-back fail.
    enum Outcome { Deleted, Kept, Unread, Gone };
    const struct
    {
        const char *name;
        const char *key;
        Outcome outcome;
        const char *told;
    } rows[] = {
        // Deleted already, the server refuses the delete: it counts as deleted.
        {"an exam deleted already", "E^7001", Gone,
         "The exam was not found.\r\n\r\nThe DEPRESSION SCREENING exam is not on file any more: it counts as deleted."},
        {"an exam, deleted", "E^7001", Deleted, "The server did not answer, but the DEPRESSION SCREENING exam was deleted."},
        {"an exam, still there", "E^7001", Kept,
         "The server did not answer, and the DEPRESSION SCREENING exam is still on file: it was not deleted. You can delete it "
         "again."},
        {"an exam, the list unread", "E^7001", Unread, "cannot be told whether the DEPRESSION SCREENING exam was deleted."},
        {"a refusal, deleted", "R^8001", Deleted, "The server did not answer, but the ALCOHOL SCREENING refusal was deleted."},
    };
    const QStringList before = exams;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        exams = before;
        // The line the fake server will take off its list: index 4 is the refusal, index 0 exam
        // 7001. It is a copy, so it still names the line after exams has changed.
        const QString record = exams.value(QByteArray(row.key).startsWith("R") ? 4 : 0);
        // This handler and the next hold locals of the current pass by reference. The control has
        // to be ended before the pass is over, and the next pass has to set its own handlers
        // before it makes a control.
        visit.on(QStringLiteral("TAVVEXAM DEL"), [&, outcome = row.outcome](const FakeCall &) {
            if (outcome != Kept)
                exams.removeAll(record);
            if (outcome == Gone)
                return FakeReply::text(QStringLiteral("-1^The exam was not found."));
            return FakeReply::lost();
        });
        bool unread = false;
        visit.on(QStringLiteral("TAVVEXAM GET"), [&](const FakeCall &) {
            // exchange clears the flag while reading it, so a single read fails, the read-back.
            // The load after it succeeds and shows the row gone, although the message could not
            // tell what had become of it.
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("connection lost"));
            return FakeReply::list(exams);
        });
        makeControl();
        // Set only now, because the control's first load would otherwise use up the failure meant
        // for the read-back.
        unread = row.outcome == Unread;
        select(row.key);
        // Takes the first load out of the count, so that the two expected below both belong to the
        // delete.
        visit.clearLog();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told),
                       row.outcome == Gone ? QStringLiteral("Already Deleted") : modShared::LostReplyTitle());
        control->cmd[tavExams::CmdDelete]->click();
        EXPECT_EQ(loads(), 2) << "the read-back, then the list shown again";
        EXPECT_EQ(rowOf(QString::fromLatin1(row.key)) > 0, row.outcome == Kept);
        // The doubt about the first delete is settled by reading; the delete itself is not sent a
        // second time.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM DEL")), 1);
        control->Terminate();
        control.reset();
    }
}

// A delete the server refused without a word names what it refused while the entry is still
// listed.
TEST_F(Exams, ADeleteRefusedWithoutAWordNamesTheEntryItLeft)
{
    const struct
    {
        const char *name;
        const char *key;
        const char *told;
    } rows[] = {
        {"an exam", "E^7001",
         "The delete of the DEPRESSION SCREENING exam was refused by the server (error 1), which gave no reason. Nothing was changed."},
        {"a refusal", "R^8001",
         "The delete of the ALCOHOL SCREENING refusal was refused by the server (error 1), which gave no reason. Nothing was changed."},
    };
    const QStringList before = exams;
    // A bare -1 is an error reply without a text. The box then builds its own from the number, as
    // error 1, and from the exam or refusal that was to be deleted.
    visit.onText(QStringLiteral("TAVVEXAM DEL"), QStringLiteral("-1"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        makeControl();
        select(row.key);
        visit.clearLog();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Error"));
        control->cmd[tavExams::CmdDelete]->click();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM DEL")), 1);
        // The entry is still in the grid and still on the server, which is what lets the message
        // say that nothing was changed.
        EXPECT_GT(rowOf(QString::fromLatin1(row.key)), 0);
        EXPECT_EQ(exams, before);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// A change whose reply was lost: once the form is done the list is read again, for the
// server's event may have been lost with the connection; it shows what the server holds.
TEST_F(Exams, ASaveWhoseReplyWasLostShowsTheListAsTheServerHoldsIt)
{
    const struct
    {
        const char *name;
        bool ran; // the server stored it before the reply was lost
        const char *told;
        const char *comment; // the row's comment afterwards
    } rows[] = {
        {"stored", true, "The server did not answer, but the HEARING exam is on file.", "left ear"},
        {"not stored, then cancelled", false, "the HEARING exam is not on file: nothing was stored.", ""},
    };
    const QStringList before = exams;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        exams = before;
        visit.on(QStringLiteral("TAVVEXAM SET"), [&](const FakeCall &) {
            if (row.ran)
                exams[2] = QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^left ear^^CLINIC A^^11^24^7003^302^E^");
            return FakeReply::lost();
        });
        makeControl();
        select("E^7003");
        visit.clearLog();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) {
            auto &form = static_cast<KepTavExams::frmAddExam &>(d);
            form.txtComment->setPlainText(QStringLiteral("left ear"));
            form.cmdOK->click();
            // After a stored change OK closes the form. When nothing was stored it stays open for
            // another try and has to be cancelled here, because the key press below does not
            // return until the form is closed.
            if (form.isVisible())
                form.cmdCancel->click();
        });
        QTest::keyClick(control->fgData, Qt::Key_Return);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM SET")), 1);
        EXPECT_EQ(loads(), 2) << "the read-back, then the list shown again";
        EXPECT_EQ(control->fgData->textMatrix(rowOf("E^7003"), KepTavExams::ExamRecord::ColComment), QString::fromLatin1(row.comment));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// The connection given up behind a save whose reply was lost: nothing can be read until the
// next sign-on. The form says so once and stays open with its entries, the box offering the
// sign-on; the list keeps its rows. Signed on from the box, the OK that looks first runs at once,
// finds the change and closes the form as saved; left signed off, the form is kept until the user
// leaves it, and the host's REFRESH at the sign-on shows what the server holds. Sent once.
TEST_F(Exams, ASaveLostWhileSignedOffKeepsTheFormAndIsLookedForOnceSignedOn)
{
    session().SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    for (const bool signOn : {false, true}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        // Made anew in each pass, so that signs() counts the sign-ons of this pass alone.
        const zv::testkit::LentSignOn lent(session());
        session().setConnectionState(1);
        // The pass before this one left a comment stored. The line is put back first, or the later
        // check for it would prove nothing.
        exams[2] = QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^^^CLINIC A^^11^24^7003^302^E^");
        visit.on(QStringLiteral("TAVVEXAM SET"), [&](const FakeCall &) {
            // The order matters: the change is stored first and the connection dropped after it,
            // so the server holds the comment while the form has no way to find out.
            exams[2] = QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^left ear^^CLINIC A^^11^24^7003^302^E^");
            session().setConnectionState(0);
            return FakeReply::lost();
        });
        makeControl();
        select("E^7003");
        const int shown = control->fgData->rows();
        visit.clearLog();
        prompts.clearShown();
        // Retry is the answer that signs on from the box; Cancel leaves the session signed off.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the HEARING exam was "
                                      "stored. The form stays open with your entries: once you have signed on again, Save looks"),
                       modShared::LostReplyTitle());
        if (signOn)
            prompts.answer(ui::IDOK, QStringLiteral("the HEARING exam is on file"));
        bool openAfter = false;
        prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &d) {
            auto &form = static_cast<KepTavExams::frmAddExam &>(d);
            form.txtComment->setPlainText(QStringLiteral("left ear"));
            form.cmdOK->click();
            openAfter = form.isVisible();
            if (form.isVisible()) {
                EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("left ear"));
                EXPECT_EQ(loads(), 0) << "nothing is read while signed off";
                form.cmdCancel->click();
            }
        });
        QTest::keyClick(control->fgData, Qt::Key_Return);
        EXPECT_EQ(openAfter, !signOn);
        EXPECT_EQ(lent.signs(), signOn ? 1 : 0);
        // With the sign-on there are two boxes, the offer and then the result of the look; without
        // it there is the offer alone. In both passes the change is sent once, since the second
        // look reads and does not save again.
        EXPECT_EQ(prompts.messages().size(), signOn ? 2 : 1) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVEXAM SET")), 1);
        EXPECT_EQ(control->fgData->rows(), shown);

        // In the pass left signed off this is the later sign-on. The event then brings the reload,
        // and the comment showing up in the row proves that the list was read from the server
        // again.
        session().setConnectionState(1);
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(zv::testkit::waitFor([&] {
            return control->fgData->textMatrix(rowOf("E^7003"), KepTavExams::ExamRecord::ColComment) == QLatin1String("left ear");
        }));
        control->Terminate();
        control.reset();
    }
}

// A load asked for while the session is gone (an event, a patient committed again) reads
// nothing, shows no box and keeps the rows; once signed on again it runs once: at the host's
// REFRESH, or at the user's next command when that comes first (the form then opens on what
// the server holds), never at both.
TEST_F(Exams, ALoadSkippedWhileSignedOffRunsOnceAtTheRefreshOrTheNextCommand)
{
    const struct
    {
        const char *name;
        bool refreshFirst;
    } rows[] = {
        {"the host's REFRESH first", true},
        {"the next command first", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        exams[2] = QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^^^CLINIC A^^11^24^7003^302^E^");
        makeControl();
        select("E^7003");
        const QStringList shown = keys();
        // The log is not cleared in this test, so the counts below are measured from here.
        const int read = loads();
        prompts.clearShown();

        session().setConnectionState(0);
        // A REFRESH and a patient commit both ask for a load while signed off. They are remembered
        // as one: the count later reaches read + 1, not read + 2.
        control->EventCallback(QStringLiteral("REFRESH"), QString());
        control->PatientCommitted();
        EXPECT_EQ(loads(), read) << "nothing is read while signed off";
        EXPECT_EQ(keys(), shown);
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();

        // Meanwhile another user wrote a comment on the exam.
        exams[2] = QStringLiteral("E^HEARING^01/09/2022^ABNORMAL^left ear^^CLINIC A^^11^24^7003^302^E^");
        session().setConnectionState(1);
        if (row.refreshFirst) {
            control->EventCallback(QStringLiteral("REFRESH"), QString());
            EXPECT_EQ(loads(), read + 1);
            // Selected again so that Edit has its row, whatever the reload did with the selection.
            select("E^7003");
        }
        QString comment;
        prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &d) {
            auto &form = static_cast<KepTavExams::frmAddExam &>(d);
            comment = form.txtComment->toPlainText();
            form.cmdCancel->click();
        });
        // In the second case no REFRESH has come yet, so the command has to run the skipped load
        // before it opens the form; otherwise the form would show the old, empty comment. The row
        // selected before the sign-off has to stay selected through that load.
        control->cmd[tavExams::CmdEdit]->click();
        EXPECT_EQ(comment, QStringLiteral("left ear"));
        EXPECT_EQ(loads(), read + 1) << "the skipped load runs once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// The provider check's failed call shows a box: another patient taken behind it stops the
// delete before its question.
TEST_F(Exams, APatientChangeBehindTheProviderChecksFailureStopsTheDelete)
{
    for (const Change change : changes) {
        SCOPED_TRACE(int(change));
        visit.onFailure(QStringLiteral("TAVVEXAM PRIPRV"), QStringLiteral("connection lost"));
        makeControl();
        select("E^7001"); // the user's own: the rule allows it without the check
        deleted.clear();
        // The commit happens while the error box is open, after the provider look-up has failed
        // and before the delete question would be asked.
        prompts.answer(ui::IDOK, QStringLiteral("TAVVEXAM PRIPRV"), QStringLiteral("System Error")).during([&] { commit(change); });
        // With no change the delete goes on to its question in spite of the failed look-up. So it
        // is the change, not the failure, that stops the other passes.
        if (change == Change::None)
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the DEPRESSION SCREENING exam?"));
        else
            expectTold(change, QStringLiteral("the error box was open"), QStringLiteral("nothing was deleted"));
        control->cmd[tavExams::CmdDelete]->click();
        EXPECT_EQ(deleted, change == Change::None ? QStringList{QStringLiteral("7001^")} : QStringList());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
        // The commit altered the host's patient or visit, which outlive the control. They are put
        // back for the next pass.
        restoreContext();
    }
}

TEST_F(Exams, DeleteFindsTheEntryAgainBehindItsQuestionAndShowsAnErrorReply)
{
    makeControl();
    select("E^7001");
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure"));
    control->cmd[tavExams::CmdDelete]->click();
    EXPECT_TRUE(deleted.isEmpty());

    // The list reloads behind the question and the entry moves: it is still the one deleted.
    exams.prepend(QStringLiteral("E^BLOOD PRESSURE^06/06/2024^NORMAL/NEGATIVE^^SMITH,ANN^CLINIC A^9^11^26^7005^456^A^"));
    // With time under the test's control, the reload asked for by the event can be made to run
    // while the question is still open.
    zv::testkit::FakeClock clock;
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] {
        session().fireServerEvent(QStringLiteral("TKC.42.XAM"));
        clock.advance(1000);
    });
    control->cmd[tavExams::CmdDelete]->click();
    // Before the reload 7001 stood in row 3, after R^8001 and 7002. With 7005 on top that row now
    // holds 7002, so a delete that went by the remembered row number would hit the wrong exam. The
    // entry has to be found again by its key.
    EXPECT_EQ(deleted, QStringList{"7001^"});

    // Gone behind the question: nothing is deleted.
    select("R^8001");
    // The line put in front above has moved the refusal from index 4 to index 5.
    exams.removeAt(5);
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] {
        session().fireServerEvent(QStringLiteral("REFUSAL.42.EXAM"));
    });
    control->cmd[tavExams::CmdDelete]->click();
    EXPECT_EQ(deleted.size(), 1);

    deleteReply = QStringLiteral("-2^Entry is on a closed visit");
    select("E^7005");
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
    prompts.answer(ui::IDOK, QStringLiteral("Entry is on a closed visit"));
    control->mnuCmd[tavExams::CmdDelete]->trigger();
    // The second request did go out and is noted, although the server turned it down with -2. The
    // user reads just the text after the caret.
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(Exams, HiddenButtonsLeaveTheMenuAndTerminateWithdrawsItsNames)
{
    makeControl();
    control->setHideButtons(true);
    for (QPushButton *b : control->cmd)
        EXPECT_FALSE(b->isVisibleTo(control.get()));
    EXPECT_TRUE(control->mnuCmd[tavExams::CmdAdd]->isEnabled());
    control->Terminate();
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    // A late REFRESH has to be ignored once the control has ended. The one load counted is the
    // first.
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(loads(), 1);
}

// A control deleted without its Terminate ends all the same: no name is left with the host
// and it lets the host objects go.
TEST_F(Exams, AControlDeletedWithoutTerminateWithdrawsItsNamesAndLetsTheHostGo)
{
    // The counter is shared through modShared, so it is compared with its value before the control
    // was made and not with zero.
    const int before = modShared::ObjectRefCount;
    makeControl();
    EXPECT_EQ(modShared::ObjectRefCount, before + 1);
    // Kept in a shared pointer of the test's own, so that the host can still be asked about its
    // names once the control is gone.
    const std::shared_ptr<zv::ILYS_SessionEvents> sink = control->sessionSink();
    ASSERT_FALSE(session().registeredEvents(sink).isEmpty());
    control->fgData->setRow(rowOf("E^7001"));
    control.reset();
    EXPECT_TRUE(session().registeredEvents(sink).isEmpty());
    EXPECT_EQ(modShared::ObjectRefCount, before);
}

TEST_F(Exams, TheHostCreatesTheControlByItsClassName)
{
    // Here the control comes out of its library by its class name, the way a host gets it, instead
    // of through makeControl.
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVEXAMS_FILE));
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavExams::ids::tavExamsProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "tavExams");
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith("  tav Exams"));
    // Creating the control reads nothing and needs no patient data. The names and the list come
    // with site.show().
    EXPECT_EQ(loads(), 0);
    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.42.XAM", "REFUSAL.42.EXAM"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // The header and the six lines of exams make seven, the line of unknown kind included.
    EXPECT_EQ(grid->rows(), 7);
    auto properties = site.as<KepTavExams::_tavExams>();
    ASSERT_TRUE(properties);
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// The user types the place and the exam and clicks Add with the mouse at once: the save looks
// both up in turn (the place's leave rule still waiting, the exam box never left), and the form
// lives through the list's reload by a server event and a timer tick behind each lookup.
TEST_F(Exams, TypedExamAndPlaceAreLookedUpBySaveWhileTheListReloadsBehind)
{
    zv::testkit::FakeClock clock;
    visit.onList(QStringLiteral("TAVVEXAM GETTYPES"), {QStringLiteral("23^VISION^VI"), QStringLiteral("22^ALCOHOL SCREENING^AS")});
    // The place look-up finds CLINIC A when its arguments begin with 4^ and gives an empty list
    // otherwise, so a look-up sent with other arguments would leave the save without a place.
    visit.on(QStringLiteral("TAVUTL DICLKUP"), [](const FakeCall &call) {
        return zv::testkit::VisitFixture::argumentText(call.params).startsWith(QLatin1String("4^"))
                   ? FakeReply::list({QStringLiteral("11^^CLINIC A")})
                   : FakeReply::list({});
    });
    visit.on(QStringLiteral("TAVVEXAM SET"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("7010")); });
    host.encounter()->setPrepareResult(12, false); // no ready visit: a historical exam
    makeControl();
    // Run while a look-up is open: the event asks for a reload, and moving the clock on lets that
    // reload and the timers that are due run underneath the form.
    const auto behind = [&] {
        session().fireServerEvent(QStringLiteral("TKC.42.XAM"));
        clock.advance(1000);
    };
    // Makes a handler that chooses the named exam. The name is held as a pointer, so it has to
    // outlive the handler, as the literals passed below do.
    const auto pick = [](const char *exam) {
        return [exam](QDialog &d) {
            auto &lookup = static_cast<KepTavExams::frmExamLookup &>(d);
            lookup.fgExams->setRow(lookup.fgExams->findRow(QString::fromLatin1(exam), KepTavExams::frmExamLookup::ColExams));
            lookup.cmdOK->click();
        };
    };
    // The lookups in the order they are answered, with what had the focus then: Add, whose
    // click started them, one after the other; none inside another's door.
    QPointer<KepTavExams::frmAddExam> form;
    QStringList lookups;
    const auto focusName = [&] { return form && form->focusWidget() ? form->focusWidget()->objectName() : QString(); };
    // Two answers are queued for the same form and are used in this order: VISION for the
    // selection that Add opens with, the next one for the look-up that the save starts.
    prompts.onForm(QStringLiteral("frmExamLookup"), pick("VISION"));
    QString lookedFor;
    prompts.onForm(QStringLiteral("frmExamLookup"), [&](QDialog &d) {
        lookedFor = static_cast<KepTavExams::frmExamLookup &>(d).m_sLookupVal;
        lookups << QStringLiteral("exam from ") + focusName();
        pick("ALCOHOL SCREENING")(d);
    }).during(behind);
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &d) {
        lookups << QStringLiteral("place from ") + focusName();
        d.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
    }).during(behind);
    prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &d) {
        form = static_cast<KepTavExams::frmAddExam *>(&d);
        EXPECT_EQ(form->m_eEventType, KepTavExams::EventHistorical);
        dates.made.back()->enter(QStringLiteral("02/01/2024"));
        // The place is typed before the exam, yet the save looks the exam up first, as the
        // expected order below shows.
        zv::testkit::typeInto(form->txtLocation, QStringLiteral("clin"));
        zv::testkit::typeInto(form->txtExam, QStringLiteral("alc"));
        zv::testkit::clickWithMouse(form->cmdOK);
        EXPECT_FALSE(form->isVisible());
    });
    control->cmd[tavExams::CmdAdd]->click();
    EXPECT_EQ(lookedFor, "alc");
    EXPECT_EQ(lookups, (QStringList{"exam from cmdOK", "place from cmdOK"}));
    // The typed alc has replaced the 23 chosen at the opening with 22, and clin has become 11 and
    // CLINIC A. The visit is empty because the exam is historical, 02/01/2024 goes out as 3240201,
    // and an empty comment is sent as @.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM SET")), QStringList{"^22^^9^^@^3240201^11^CLINIC A^1^42"});
    // The first load and one reload behind each of the two look-ups make at least three.
    EXPECT_GE(loads(), 3); // a reload behind each lookup
    EXPECT_EQ(control->openForms(), 0);
}

TEST_F(Exams, VisitDetailShowsTheExamsVisitAndARefusalHasNone)
{
    visit.onText(QStringLiteral("TAVUTL GETRPT"), QStringLiteral("VISIT 301\r\n"));
    makeControl();
    select("E^7002");
    ASSERT_TRUE(control->mnuVisitDetail->isEnabled());
    control->mnuVisitDetail->trigger();
    // The visit asked for is the one in the row, 301, and not the active visit 456.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"301"});
    select("R^8001");
    EXPECT_FALSE(control->mnuVisitDetail->isEnabled());
    // Called directly, past the disabled menu entry. With no visit in the row it must not send a
    // call, so the count stays at 1.
    control->mnuVisitDetail_Click();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL GETRPT")), 1);
}

// Each command and form keeps the patient and visit it began with: another one committed
// while the form is open or behind the question stops it, nothing is sent for either patient
// and the user is told; with no change it sends for its own.
TEST_F(Exams, EachCommandSendsOnlyForThePatientAndVisitItBeganWith)
{
    visit.onList(QStringLiteral("TAVVEXAM GETTYPES"), {QStringLiteral("23^VISION^VI")});
    // Exams are saved by the first call and refusals by the second, so both need an answer that
    // means success.
    for (const char *name : {"TAVVEXAM SET", "TAVREF SET"})
        visit.on(QString::fromLatin1(name), [](const FakeCall &) { return FakeReply::text(QStringLiteral("1")); });
    makeControl();
    // Needed for a new exam alone, which opens with the exam selection. An edit brings its exam
    // with it.
    const auto chooseVision = [this] {
        prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) {
            auto &lookup = static_cast<KepTavExams::frmExamLookup &>(d);
            lookup.fgExams->setRow(1);
            lookup.cmdOK->click();
        });
    };
    // The form is saved once Change was committed while it is open.
    const auto saveAfter = [this](Change change) {
        prompts.onForm(QStringLiteral("frmAddExam"), [this, change](QDialog &d) {
            // The change comes before the click on OK, so it is the save that has to notice it.
            // The form closes in both cases, whether it has sent its change or been stopped.
            commit(change);
            d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            EXPECT_FALSE(d.isVisible());
        });
    };
    // The strings are what goes out when nothing has changed. The tenth piece of an exam's string
    // is 0 for one of a current visit, where the historical exams above send 1; a new current exam
    // leaves date and place empty.
    const KeptCase cases[] = {
        {"a new exam", "TAVVEXAM SET", "^23^456^9^^@^^^^0^42",
         [&](Change change) {
             chooseVision();
             saveAfter(change);
             control->cmd[tavExams::CmdAdd]->click();
         }},
        {"an exam changed", "TAVVEXAM SET", "7001^21^456^9^NEGATIVE^calm^3230502^11^CLINIC A^0^42",
         [&](Change change) {
             select("E^7001");
             saveAfter(change);
             control->cmd[tavExams::CmdEdit]->click();
         }},
        {"a refusal changed", "TAVREF SET", "8001^EXAM^22^42^^no time^12^REFUSED SERVICE",
         [&](Change change) {
             select("R^8001");
             saveAfter(change);
             control->cmd[tavExams::CmdEdit]->click();
         }},
        {"a delete", "TAVVEXAM DEL", "7001^",
         [&](Change change) {
             select("E^7001");
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([this, change] { commit(change); });
             control->cmd[tavExams::CmdDelete]->click();
         },
         QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")},
    };
    expectSentOnlyForWhatItBeganWith(cases);
}

// Add asks the host to prepare the visit before the form opens: another patient or another
// visit committed there opens no form.
TEST_F(Exams, AddOpensItsFormOnlyForThePatientAndVisitItBeganWith)
{
    visit.onList(QStringLiteral("TAVVEXAM GETTYPES"), {QStringLiteral("23^VISION^VI")});
    visit.on(QStringLiteral("TAVVEXAM SET"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("1")); });
    makeControl();
    const struct
    {
        Change change;
        QStringList sent;
    } rows[] = {
        {Change::None, {"^23^456^9^^@^^^^0^42"}},
        {Change::Patient, {}},
        {Change::Visit, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(nameOf(row.change));
        // The case before may have left another patient or visit with the host, so the starting
        // ones are put back first.
        restoreContext();
        visit.clearLog();
        // The commit runs inside the host's Prepare, while Add is waiting for it to return and no
        // form exists yet.
        host.encounter()->duringPrepare([&] { commit(row.change); }, 12);
        // After a change no form answers are queued: the message is expected in place of the form,
        // not after it.
        if (row.change != Change::None) {
            expectTold(row.change, QStringLiteral("the visit was being prepared"), QStringLiteral("nothing was added"));
        } else {
            prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) {
                auto &lookup = static_cast<KepTavExams::frmExamLookup &>(d);
                lookup.fgExams->setRow(1);
                lookup.cmdOK->click();
            });
            prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click(); });
        }
        control->cmd[tavExams::CmdAdd]->click();
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM SET")), row.sent);
    }
}

// The host lets the control go behind the first question of each of its forms and commands:
// once the question closes the code under it stops quietly, sending and asking nothing more,
// and the window is freed only after that.
TEST_F(Exams, AControlLetGoBehindAnyQuestionStopsQuietly)
{
    visit.onList(QStringLiteral("TAVVEXAM GETTYPES"), {QStringLiteral("23^VISION^VI")});
    const auto choose = [](QDialog &d) {
        d.findChild<zv::grid::Grid *>(QStringLiteral("fgExams"))->setRow(1);
        d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    };
    const auto cancel = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); };
    // Used where no form may be left standing. It is reached just when the form is still up after
    // the control was let go, and then fails the test.
    const auto notShown = [](QDialog &) { ADD_FAILURE() << "the form stayed open"; };
    using Hosted = SiteControl;
    const LetGoCase cases[] = {
        {"Add's Prepare",
         [&](Hosted &c) {
             host.encounter()->duringPrepare([&] { c.terminate(); }, 12);
             c.click("cmd(0)");
         }},
        {"the opening exam selection, cancelled",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddExam"), notShown);
             prompts.onForm(QStringLiteral("frmExamLookup"), cancel).during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the opening exam selection, chosen",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmAddExam"), notShown);
             // Choosing an exam with OK must have no more effect here than cancelling: the control
             // is gone when the selection closes, so the add form must not come up.
             prompts.onForm(QStringLiteral("frmExamLookup"), choose).during([&] { c.terminate(); });
             c.click("cmd(0)");
         }},
        {"the save's Prepare",
         [&](Hosted &c) {
             prompts.onForm(QStringLiteral("frmExamLookup"), choose);
             prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &d) {
                 // The number tells the two Prepare calls apart: 12 goes with the one Add makes
                 // before its form, 44 with the one the save makes. The control is therefore let
                 // go during the save and not while the form is opening.
                 host.encounter()->duringPrepare([&] { c.terminate(); }, 44);
                 d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                 EXPECT_FALSE(d.isVisible());
             });
             c.click("cmd(0)");
         }},
        {"the edit form",
         [&](Hosted &c) {
             c.select("E^7001");
             // The control is let go as the edit form opens, and the form has to close with it
             // before its handler gets a turn.
             prompts.onForm(QStringLiteral("frmAddExam"), notShown).during([&] { c.terminate(); });
             c.click("cmd(1)");
         }},
        {"the delete question",
         [&](Hosted &c) {
             c.select("E^7001");
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] { c.terminate(); });
             c.click("cmd(2)");
         }},
    };
    // The listed calls are the three that would change the patient's record; none of them may go
    // out in these cases, even where the user has answered OK or Yes.
    expectStopsQuietly(QStringLiteral(ZV_KEPTAVEXAMS_FILE), KepTavExams::ids::tavExamsProgId(), cases,
                       {QStringLiteral("TAVVEXAM SET"), QStringLiteral("TAVREF SET"), QStringLiteral("TAVVEXAM DEL")});
}
