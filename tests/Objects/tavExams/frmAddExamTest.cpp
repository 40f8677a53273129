/*
 * Drives the add and edit form for exams and refusals, and the exam selection it opens, against a
 * fake server, fake date control and scripted message boxes. A test sets the form's fields, queues
 * the answers to the dialogs it expects, then runs the form modally with a script that acts as the
 * user. What counts as the result is mostly the "^" separated argument that reached the save call,
 * how often it was sent, and whether the form closed as saved. Scripts and answers must be queued
 * before the step that opens their dialog.
 */
#include "../FailingStep.h"
#include "../SharedFixture.h"
#include "../forms/FakeDateControl.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavExams/frmAddExam.h"
#include "Objects/tavExams/frmExamLookup.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/host/VisitFixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include <functional>

namespace ui = zv::ui;
using KepTavExams::frmAddExam;
using KepTavExams::frmExamLookup;
using KepTavExams::ResultList;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

TEST(ResultList, FollowsTheEventTypeAndTheExamName)
{
    const QStringList positive{"", "POSITIVE", "NEGATIVE"}, violence{"", "NEGATIVE", "PAST", "PRESENT"},
        other{"", "ABNORMAL", "NORMAL/NEGATIVE"}, refusal{"", "UNABLE TO SCREEN", "REFUSED SERVICE"};
    // The name is compared without regard to case but as a whole: "alcohol screening" gets the
    // positive list, while "DEPRESSION SCREENING 2" falls through to the other one. Type 2 is a
    // refusal and takes its reasons whatever the exam is, even with an empty name.
    const struct
    {
        int type;
        const char *exam;
        // A reference to one of the lists above, which must therefore be declared before the table
        // and outlive it.
        const QStringList &list;
    } rows[] = {
        {0, "DEPRESSION SCREENING", positive}, {1, "alcohol screening", positive},  {0, "DEPRESSION SCREENING 2", other},
        {0, "INTIMATE PARTNER VIOLENCE SCREEN", violence}, {1, "intimate partner violence", other},
        {0, "VISION", other},                  {0, "", other},                     {2, "DEPRESSION SCREENING", refusal},
        {2, "", refusal},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ResultList(row.type, QString::fromLatin1(row.exam)), row.list) << row.type << " " << row.exam;
}

namespace {

// Patient 42 at visit 456 with user 9, three exam types; each form runs modally with a script.
class AddExam : public SharedFixture
{
protected:
    void SetUp() override
    {
        host.patient()->setDFN(42);
        host.encounter()->setVisitIEN(456);
        host.user()->setHandle(9);
        host.user()->setName(QStringLiteral("SMITH,ANN"));
        SharedFixture::SetUp();
        visit.onList(QStringLiteral("TAVVEXAM GETTYPES"),
                     {QStringLiteral("21^DEPRESSION SCREENING^DS"), QStringLiteral("23^VISION^VI"),
                      QStringLiteral("22^ALCOHOL SCREENING^AS")});
        // Both saves answer with saveReply as it stands when the call comes, since the lambda
        // reads the member through this. A test can thus change the reply after SetUp, or replace
        // the handler with its own visit.on.
        for (const char *name : {"TAVVEXAM SET", "TAVREF SET"})
            visit.on(QString::fromLatin1(name), [this](const FakeCall &) { return FakeReply::text(saveReply); });
    }

    // Runs a new form as the control prepares it, with the script on it once it shows.
    void run(frmAddExam &form, const std::function<void(frmAddExam &)> &script)
    {
        // The script works on the form itself, not on the QDialog it is handed. If it leaves the
        // form open, the form is rejected here, for otherwise runModal would not return; a test
        // that wants to know whether the form closed by itself has to look inside its script.
        prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &d) {
            script(form);
            if (d.isVisible())
                d.reject();
        });
        ui::runModal(form);
    }
    // The exam selection the form opens with picks Name.
    void choose(const char *name)
    {
        // Has to be called before run(), because the selection opens while the form is being run.
        // It marks the row by its exam text and clicks Select, so the exam must be among those
        // SetUp lists.
        prompts.onForm(QStringLiteral("frmExamLookup"), [name](QDialog &d) {
            auto &lookup = static_cast<frmExamLookup &>(d);
            lookup.fgExams->setRow(lookup.fgExams->findRow(QString::fromLatin1(name), frmExamLookup::ColExams));
            lookup.cmdOK->click();
        });
    }
    static QStringList results(const frmAddExam &form)
    {
        // The texts in the order of the box, with the blank first entry included, so they compare
        // directly with the lists ResultList gives.
        QStringList out;
        for (int i = 0; i < form.cboResult->count(); ++i)
            out << form.cboResult->itemText(i);
        return out;
    }
    // One string for each call, oldest first. For an exam the pieces are: 0 entry (empty for a new
    // one), 1 exam, 2 visit, 3 provider, 4 result, 5 comment, 6 event date, 8 typed place, 10
    // patient.
    QStringList examSaves() const { return visit.argumentsOf(QStringLiteral("TAVVEXAM SET")); }
    // The refusal has an order of its own: 0 entry, 1 the word EXAM, 2 exam, 3 patient, 4 date, 5
    // comment, 6 provider, 7 reason.
    QStringList refusalSaves() const { return visit.argumentsOf(QStringLiteral("TAVREF SET")); }
    // The date control made last, which is the one of the form under test. A form must have been
    // constructed first, since back() needs a container that is not empty.
    FakeDateControl &date() { return *dates.made.back(); }

    FakeDateClass dates;
    zv::testkit::VisitFixture visit{session()};
    // The reply of a save that succeeded. A reply that starts with -1 is an error, with its
    // message after the "^".
    QString saveReply = QStringLiteral("1");
};

} // namespace

TEST_F(AddExam, ANewCurrentExamOpensOnTheSelectionAndSavesOnTheActiveVisit)
{
    // No entry number is set, which makes this a new exam: the form opens the selection itself and
    // its button reads Add instead of Save.
    frmAddExam form;
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    choose("ALCOHOL SCREENING");
    run(form, [&](frmAddExam &f) {
        EXPECT_EQ(f.txtExam->text(), "ALCOHOL SCREENING");
        EXPECT_EQ(f.examIen(), "22");
        EXPECT_EQ(f.cmdOK->text(), "&Add");
        EXPECT_EQ(f.lblResult->text(), "&Result");
        EXPECT_FALSE(f.fraHistorical->isVisibleTo(&f));
        EXPECT_EQ(results(f), (QStringList{"", "POSITIVE", "NEGATIVE"}));
        // Nothing is chosen beforehand. This is not the same as the blank entry, which is index 0.
        EXPECT_EQ(f.cboResult->currentIndex(), -1);
        // Index 2 is NEGATIVE in the list just checked.
        f.cboResult->setCurrentIndex(2);
        // "^" pasted or typed never reaches the argument.
        f.txtComment->setFocus();
        QTest::keyClicks(f.txtComment, QStringLiteral("no^ concerns"));
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(form.m_bSaved);
    // Piece 0 is empty for a new entry, 22 is the exam picked, 456 the active visit, 9 the
    // provider and 42 the patient. The comment was typed as "no^ concerns"; had the "^" stayed,
    // each later piece would have moved one place to the right.
    EXPECT_EQ(examSaves(), QStringList{"^22^456^9^NEGATIVE^no concerns^^^^0^42"});
}

// Escape is Cancel wherever the focus is, text typed or not: nothing is sent.
TEST_F(AddExam, EscapeCancelsWhereverTheFocusIs)
{
    const char *const boxes[] = {"cboResult", "txtComment", "txtProvider", "txtLocation", "cmdOK"};
    for (const char *name : boxes) {
        SCOPED_TRACE(name);
        frmAddExam form;
        // The historical type shows the frame with the location, so that txtLocation can take part
        // in the list.
        form.m_eEventType = KepTavExams::EventHistorical;
        choose("VISION");
        // Recorded inside the script, because run() rejects a form that is still open and it would
        // be hidden afterwards either way.
        bool closed = false;
        run(form, [&](frmAddExam &f) {
            auto *target = f.findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(target);
            f.activateWindow();
            target->setFocus();
            // Text goes into the boxes that take it, so that Escape is also tried on a field that
            // was just changed. The combo box and the button fail both casts and get the Escape
            // alone.
            if (auto *edit = qobject_cast<QLineEdit *>(target))
                QTest::keyClicks(edit, QStringLiteral("AB"));
            if (auto *edit = qobject_cast<QPlainTextEdit *>(target))
                QTest::keyClicks(edit, QStringLiteral("AB"));
            QTest::keyClick(target, Qt::Key_Escape);
            closed = !f.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_FALSE(form.m_bSaved);
        EXPECT_TRUE(examSaves().isEmpty());
    }
}

TEST_F(AddExam, CancellingTheOpeningSelectionClosesTheForm)
{
    frmAddExam form;
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) { static_cast<frmExamLookup &>(d).cmdCancel->click(); });
    // Optional, since the form may be gone before its script has a turn. If the script does run,
    // the form must already be closed.
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &d) { EXPECT_FALSE(d.isVisible()); }).optional();
    ui::runModal(form);
    EXPECT_FALSE(form.m_bSaved);
    EXPECT_TRUE(examSaves().isEmpty());
}

TEST_F(AddExam, TheOpeningSelectionWaitsUntilTheShowIsOverAndAGoneFormOpensNone)
{
    // Counts the selections shown since the test began. The comparison gives 0 or 1, which is
    // added up.
    auto lookupsShown = [this] {
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.caption == QLatin1String("frmExamLookup");
        return n;
    };
    // Closed inside its own show the window would be mapped all the same, an empty frame.
    {
        frmAddExam form;
        prompts.onForm(QStringLiteral("frmExamLookup"), [&](QDialog &d) {
            EXPECT_TRUE(form.isVisible());
            static_cast<frmExamLookup &>(d).cmdCancel->click();
        });
        // Shown without runModal, so control comes back before the event loop runs. That makes the
        // moment between the show and the selection visible: the form is up and no selection has
        // opened yet.
        form.show();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(lookupsShown(), 0);
        // Waiting lets events run. The selection opens, its script cancels it, and the form then
        // hides itself.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !form.isVisible(); }));
        EXPECT_EQ(lookupsShown(), 1);
    }
    // Gone, or closed again, before its turn: nothing opens.
    {
        // The opening is still pending when the form is deleted, so whatever was scheduled must
        // not reach the deleted object. The second form is alive but hidden when its turn comes,
        // which must stop the opening as well.
        auto *form = new frmAddExam;
        form->show();
        delete form;
        frmAddExam closed;
        closed.show();
        closed.hide();
        // Gives both pending openings their turn. Without it the count below would still be 1
        // simply because nothing had run.
        QCoreApplication::processEvents();
        EXPECT_EQ(lookupsShown(), 1);
    }
    EXPECT_TRUE(examSaves().isEmpty());
}

TEST_F(AddExam, ARefusalSendsTForANewOneAndNothingWhenEdited)
{
    frmAddExam fresh;
    fresh.m_eEventType = KepTavExams::EventRefusal;
    fresh.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    choose("DEPRESSION SCREENING");
    run(fresh, [](frmAddExam &f) {
        EXPECT_EQ(f.lblResult->text(), "&Reason");
        // A refusal has no historical frame and uses the short layout of 2900 twips; with the
        // frame the form is 4635 twips high.
        EXPECT_EQ(f.height(), modShared::TwipsToPixels(&f, 2900));
        f.cboResult->setCurrentIndex(f.cboResult->findText(QStringLiteral("REFUSED SERVICE")));
        f.cmdOK->click();
    });

    frmAddExam edit;
    edit.m_eEventType = KepTavExams::EventRefusal;
    // An entry number makes the form an edit. The exam comes from setExam, so no selection is
    // queued here, and the result and comment set before the show have to survive it.
    edit.m_sVExamIEN = QStringLiteral("8001");
    edit.m_sResult = QStringLiteral("UNABLE TO SCREEN");
    edit.setExam(QStringLiteral("ALCOHOL SCREENING"), QStringLiteral("22"));
    edit.setProvider(QStringLiteral("JONES,BOB"), QStringLiteral("12"));
    edit.txtComment->setPlainText(QStringLiteral("asleep"));
    run(edit, [](frmAddExam &f) {
        EXPECT_EQ(f.cmdOK->text(), "&Save");
        // A refusal on file stays a refusal: the two exam types cannot be chosen, as they are
        // saved through another call.
        EXPECT_FALSE(f.optType[0]->isEnabled());
        EXPECT_FALSE(f.optType[1]->isEnabled());
        EXPECT_TRUE(f.optType[2]->isEnabled());
        EXPECT_EQ(f.cboResult->currentText(), "UNABLE TO SCREEN");
        f.cmdOK->click();
    });
    // The new refusal has no entry number, T as its date and "@" for the empty comment. The edit
    // carries 8001 in piece 0 and leaves the date piece empty, so the date is not sent again as
    // today.
    EXPECT_EQ(refusalSaves(), (QStringList{"^EXAM^21^42^T^@^9^REFUSED SERVICE", "8001^EXAM^22^42^^asleep^12^UNABLE TO SCREEN"}));
}

TEST_F(AddExam, AFailedOrRefusedSaveKeepsTheFormOpenWithItsEntries)
{
    frmAddExam form;
    form.m_sVExamIEN = QStringLiteral("7001");
    form.m_sVisitIEN = QStringLiteral("456");
    form.m_sResult = QStringLiteral("NEGATIVE");
    form.setExam(QStringLiteral("DEPRESSION SCREENING"), QStringLiteral("21"));
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    // SetUp's handler reads this at the call, so the first OK gets the error reply. The answers
    // queued below match the two boxes in the order in which they come.
    saveReply = QStringLiteral("-1^Visit is locked");
    prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Connection lost"));
    run(form, [&](frmAddExam &f) {
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.cboResult->currentText(), "NEGATIVE");
        // Replaced between the two clicks: the first save is refused by the server's reply, the
        // second fails as a call. Both must leave the form open with its entries.
        visit.on(QStringLiteral("TAVVEXAM SET"), [](const FakeCall &) { return FakeReply::failure(QStringLiteral("Connection lost")); });
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(form.m_bSaved);
    // Both clicks sent a save, so a failed one does not block the next OK.
    EXPECT_EQ(examSaves().size(), 2);
}

// A save whose reply was lost may have been done: the form reads the patient's exams again. On
// file, it closes as saved; known not to be there, it stays for OK to send it again; when the
// read fails too, OK looks first and sends only what is not there.
TEST_F(AddExam, ASaveWhoseReplyIsLostIsLookedForAndNeverSentTwice)
{
    enum Type { New, Refusal, Edit, Comment };
    const QString unclear = QStringLiteral("cannot be told whether the DEPRESSION SCREENING exam was stored");
    // ran tells whether the server carried out the first save before its reply was lost.
    // readFailures is how many reads of the exams fail once OK is clicked, told holds the expected
    // boxes in order, and sent counts the save calls over both clicks.
    const struct
    {
        const char *name;
        Type type;
        bool ran;
        int readFailures;
        QStringList told;
        bool saved;
        int sent;
    } rows[] = {
        {"a new exam, stored", New, true, 0, {"The server did not answer, but the DEPRESSION SCREENING exam is on file."}, true, 1},
        {"a new exam, not stored", New, false, 0,
         {"The server did not answer, and the DEPRESSION SCREENING exam is not on file: nothing was stored. You can save it again."},
         true, 2},
        {"a new exam, stored, read at the second OK", New, true, 1, {unclear, "but the DEPRESSION SCREENING exam is on file."}, true, 1},
        {"a new exam, the server unread twice", New, true, 2, {unclear, unclear}, false, 1},
        {"a refusal, stored", Refusal, true, 0, {"but the refusal of the DEPRESSION SCREENING exam is on file."}, true, 1},
        {"a refusal, not stored", Refusal, false, 0, {"the refusal of the DEPRESSION SCREENING exam is not on file"}, true, 2},
        {"a changed exam, stored", Edit, true, 0, {"but the DEPRESSION SCREENING exam is on file."}, true, 1},
        {"a changed exam, not stored", Edit, false, 0, {"the DEPRESSION SCREENING exam is not on file"}, true, 2},
        // The result as it was: the comment alone tells the change from the entry before.
        {"a comment changed alone, stored", Comment, true, 0, {"but the DEPRESSION SCREENING exam is on file."}, true, 1},
        {"a comment changed alone, not stored", Comment, false, 0, {"the DEPRESSION SCREENING exam is not on file"}, true, 2},
    };
    // The patient's exams, as the server keeps what the form stores.
    QStringList exams;
    // Plays the server's storage: it turns the pieces of a save argument into the line that a
    // later read returns. The read-back compares with these lines, so each value must land in the
    // piece where the form looks for it.
    const auto keep = [&](const QString &rpc, const QStringList &a) {
        if (rpc == QLatin1String("TAVREF SET")) {
            // "T": refused today; "@": no comment.
            exams << QStringLiteral("R^8101^^%1^%2^DEPRESSION SCREENING^%3^SMITH,ANN^%4^^%5^%6")
                         .arg(a.value(1), a.value(2), a.value(6), zv::ui::clock().today().toString(QStringLiteral("MM/dd/yyyy")),
                              a.value(7), a.value(5) == QLatin1String("@") ? QString() : a.value(5));
            return;
        }
        // A new exam becomes entry 7101. An edit keeps its number, and the line that has it in
        // piece 10 is removed first, so the edit replaces the entry instead of adding a second
        // one.
        const QString entry = a.value(0).isEmpty() ? QStringLiteral("7101") : a.value(0);
        exams.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == entry; });
        const QString comment = a.value(5) == QLatin1String("@") ? QString() : a.value(5);
        // The call passes all its values to one arg(), which replaces the markers in a single
        // pass. A "%1" inside a comment would therefore not be filled in by a later value.
        exams << QStringLiteral("E^DEPRESSION SCREENING^02/01/2024^%1^%5^SMITH,ANN^CLINIC A^9^11^%2^%3^%4^A^")
                     .arg(a.value(4), a.value(1), entry, a.value(2), comment);
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The patient already has an exam of the same type at the same visit, with entry 7001. A
        // search by exam and visit alone would take it for the new one and report a save as stored
        // that was not.
        exams = {QStringLiteral("E^DEPRESSION SCREENING^05/02/2023^NEGATIVE^^SMITH,ANN^CLINIC A^9^11^21^7001^456^A^")};
        const QString rpc = row.type == Refusal ? QStringLiteral("TAVREF SET") : QStringLiteral("TAVVEXAM SET");
        // The counter lives in the lambda and starts at 0 for each row. The first reply is lost,
        // and the save is kept only when ran is set; a second call is kept and answered with 1.
        // For a row that is not stored, call 1 leaves the list alone and call 2 stores, which
        // makes sent 2.
        visit.on(rpc, [&, calls = 0](const FakeCall &call) mutable {
            const QStringList a = zv::testkit::VisitFixture::argumentText(call.params).split(u'^');
            if (++calls > 1 || row.ran)
                keep(rpc, a);
            return calls > 1 ? FakeReply::text(QStringLiteral("1")) : FakeReply::lost();
        });
        int failures = 0;
        // Fails as many times as failures says and then returns the stored lines. With one failure
        // the read after the lost save fails, and the one at the second OK succeeds.
        visit.on(QStringLiteral("TAVVEXAM GET"), [&](const FakeCall &) {
            if (failures > 0) {
                --failures;
                return FakeReply::failure(QStringLiteral("connection lost"));
            }
            return FakeReply::list(exams);
        });
        // Log and boxes are cleared for each row, so the counts below belong to this row alone.
        visit.clearLog();
        prompts.clearShown();
        answerTold(prompts, row.told);
        frmAddExam form;
        // The control's list: the exam of the same type at this visit is another entry.
        form.setKnownEntries({QStringLiteral("E^7001")});
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        // Both edits work on entry 7001, which is also a known entry. It is not enough that the
        // entry exists; its fields must show the change.
        if (row.type == Edit || row.type == Comment) {
            form.m_sVExamIEN = QStringLiteral("7001");
            form.m_sVisitIEN = QStringLiteral("456");
            form.m_sResult = QStringLiteral("NEGATIVE");
            form.setExam(QStringLiteral("DEPRESSION SCREENING"), QStringLiteral("21"));
        } else {
            if (row.type == Refusal)
                form.m_eEventType = KepTavExams::EventRefusal;
            choose("DEPRESSION SCREENING");
        }
        run(form, [&](frmAddExam &f) {
            // Set only now, so that the failures are left for the reads that follow the click on
            // OK.
            failures = row.readFailures;
            if (row.type == Comment)
                f.txtComment->setPlainText(QStringLiteral("Calm, slept well"));
            else
                f.cboResult->setCurrentIndex(f.cboResult->findText(row.type == Refusal ? QStringLiteral("REFUSED SERVICE")
                                                                                       : QStringLiteral("POSITIVE")));
            f.cmdOK->click();
            // A second OK for the rows where the form stayed. After a failed read it looks again
            // before sending: in the row read at the second OK it finds the exam and closes, and
            // in the row unread twice it stays open. Both end with a single save sent.
            if (f.isVisible())
                f.cmdOK->click();
        });
        EXPECT_EQ(form.m_bSaved, row.saved);
        // Comparing the number catches a box too many as well as one that is missing.
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(rpc), row.sent);
        // The server holds each entry once, whatever was lost.
        EXPECT_EQ(exams.size(), row.type == Edit || row.type == Comment ? 1 : 2);
    }
}

TEST_F(AddExam, AnErrorReplyWithoutAMessageNamesWhatWasRefused)
{
    const struct
    {
        const char *name;
        bool refusal;
        const char *told;
    } rows[] = {
        {"an exam", false, "The DEPRESSION SCREENING exam was refused by the server (error 1), which gave no reason."},
        {"a refusal", true, "Saving the refusal of the DEPRESSION SCREENING exam was refused by the server (error 1)"},
    };
    // No "^" and so no message text. The form has to make up the sentence itself, naming the exam
    // or the refusal, and it gives -1 as error 1.
    saveReply = QStringLiteral("-1");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Error"));
        frmAddExam form;
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        if (row.refusal)
            form.m_eEventType = KepTavExams::EventRefusal;
        choose("DEPRESSION SCREENING");
        run(form, [&](frmAddExam &f) {
            // Index 1 is the first entry after the blank one: POSITIVE for the exam, UNABLE TO
            // SCREEN for the refusal.
            f.cboResult->setCurrentIndex(1);
            f.cmdOK->click();
            EXPECT_TRUE(f.isVisible()) << "nothing was saved: the form stays";
        });
        EXPECT_FALSE(form.m_bSaved);
    }
}

TEST_F(AddExam, HistoricalNeedsDateAndPlaceAndNoReadyVisitLeavesOutCurrent)
{
    // The encounter reports that no visit is ready, which turns off the current type; a historical
    // exam and a refusal do not depend on it.
    host.encounter()->setPrepareResult(12, false);
    frmAddExam form;
    form.m_eEventType = KepTavExams::EventHistorical;
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    choose("VISION");
    prompts.answer(ui::IDOK, QStringLiteral("You must select a location and the date of the historical exam event."),
                   QStringLiteral("Location or Date Missing"));
    run(form, [&](frmAddExam &f) {
        EXPECT_FALSE(f.optType[0]->isEnabled());
        EXPECT_TRUE(f.optType[2]->isEnabled());
        EXPECT_TRUE(f.fraHistorical->isVisibleTo(&f));
        EXPECT_EQ(f.height(), modShared::TwipsToPixels(&f, 4635));
        // Neither a date nor a place has been entered, so this click brings the warning and sends
        // nothing.
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        date().enter(QStringLiteral("02/01/2024"));
        // Switches the place from one that is looked up to one that is typed, which is why the
        // lookup button goes away.
        f.opt[1]->click();
        EXPECT_FALSE(f.cmdLocation->isVisibleTo(&f));
        f.txtLocation->setText(QStringLiteral("St ^Mary"));
        f.cmdOK->click();
    });
    // The visit piece is empty and the date is 3240201: the year less 1700, so 2024 gives 324,
    // then month 02 and day 01. The typed place lost its "^", the empty comment is "@", and piece
    // 9 is 1 where a current exam sends 0. An empty result is accepted.
    EXPECT_EQ(examSaves(), QStringList{"^23^^9^^@^3240201^^St Mary^1^42"});
}

// The server gets the comment without line breaks: a pasted one becomes one blank between words,
// and the count, the check and what is sent are the same text.
TEST_F(AddExam, CommentsAreCheckedOnLeavingAndCountedAsTheyAreSent)
{
    // In the row with the run of breaks, 200 letters, one blank and 44 letters make exactly 245.
    // Counted as pasted it would be 247, and two letters would be lost. A break at either end
    // leaves nothing behind, so "\r\nx" is one character and refused.
    const struct
    {
        QString comment;
        const char *refusal; // "" when accepted
        QString sent;
    } rows[] = {
        {QString(), "", QStringLiteral("@")},
        {QStringLiteral("x"), "Comment must be longer than 1 character.", QString()},
        {QString(245, u'a'), "", QString(245, u'a')},
        // The box holds no more than 245 and says so as they come.
        {QString(246, u'a'), "", QString(245, u'a')},
        {QString(245, u'a') + QStringLiteral("\r\n"), "", QString(245, u'a')},
        // A run of breaks takes the room of one blank.
        {QString(200, u'a') + QStringLiteral("\r\n\n") + QString(44, u'b'), "", QString(200, u'a') + u' ' + QString(44, u'b')},
        {QStringLiteral("pipe\r\nline"), "", QStringLiteral("pipe line")},
        {QStringLiteral("left \neye"), "", QStringLiteral("left eye")},
        {QStringLiteral("\r\nx"), "Comment must be longer than 1 character.", QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.comment.size());
        frmAddExam form;
        form.m_sVExamIEN = QStringLiteral("7002");
        form.m_sVisitIEN = QStringLiteral("301");
        form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        // The log is not cleared between rows, so the saves of this row are counted from here.
        const qsizetype before = examSaves().size();
        // Tests the first character: an empty string means that the comment is accepted and no box
        // is expected.
        if (*row.refusal)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.refusal));
        run(form, [&](frmAddExam &f) {
            f.txtComment->setFocus();
            f.txtComment->setPlainText(row.comment);
            EXPECT_FALSE(f.txtComment->toPlainText().contains(u'\n'));
            // "@" is how an empty comment is sent; the box itself is empty then, and its count
            // must be 0.
            const QString held = row.sent == QLatin1String("@") ? QString() : row.sent;
            if (!*row.refusal) {
                EXPECT_EQ(f.lblCommentCount->text().section(u' ', 0, 0), QString::number(held.size()));
            }
            f.txtProvider->setFocus(); // leaving runs the check
            if (*row.refusal) {
                // The focus comes back to the comment through the event loop, not within the
                // setFocus call, so it has to be waited for.
                EXPECT_TRUE(zv::testkit::waitFor([&] { return f.txtComment->hasFocus(); }));
            }
            if (!*row.refusal)
                f.cmdOK->click();
        });
        EXPECT_EQ(examSaves().size() - before, *row.refusal ? 0 : 1);
        if (!*row.refusal) {
            // Piece 5 is the comment. The text has to be the same one that was counted, with
            // breaks and surplus already gone.
            EXPECT_EQ(examSaves().last().section(u'^', 5, 5), row.sent);
        }
    }
}

// The comment takes no typed Enter: no line break shows that the server would never get
// ("left eyeright eye").
TEST_F(AddExam, EnterTypedInTheCommentAddsNoLineBreak)
{
    frmAddExam form;
    form.m_sVExamIEN = QStringLiteral("7002");
    form.m_sVisitIEN = QStringLiteral("301");
    form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    run(form, [&](frmAddExam &f) {
        ASSERT_TRUE(zv::testkit::activate(&f));
        f.txtComment->setFocus();
        QTest::keyClicks(f.txtComment, QStringLiteral("left eye"));
        QTest::keyClick(f.txtComment, Qt::Key_Return);
        QTest::keyClick(f.txtComment, Qt::Key_Enter);
        // Shift+Return is tried by itself because a Qt text box treats it as a line separator,
        // apart from the paragraph break of a plain Return.
        QTest::keyClick(f.txtComment, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(f.txtComment->toPlainText(), "left eye");
        // The Enter keys must not reach the form's default button either, which would save or
        // cancel in the middle of a comment.
        EXPECT_TRUE(f.isVisible());
        QTest::keyClicks(f.txtComment, QStringLiteral(", right eye"));
        zv::testkit::clickWithMouse(f.cmdOK);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(examSaves().value(0).section(u'^', 5, 5), "left eye, right eye");
}

// Leaving a typed name looks it up as every lookup box does; a name that names nobody is no
// provider, and the save sends neither it nor the one it was typed over.
TEST_F(AddExam, AProviderNameTypedAndLeftIsLookedUpAndOneNamingNobodyIsNeverSent)
{
    frmAddExam form;
    form.m_sVExamIEN = QStringLiteral("7002");
    form.m_sVisitIEN = QStringLiteral("301");
    form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
    form.setProvider(QStringLiteral("JONES,BOB"), QStringLiteral("12"));
    QStringList searched;
    // Notes the text the lookup was opened with and cancels it, so no provider is found.
    const auto cancel = [&](QDialog &d) {
        searched << d.findChild<QLineEdit *>(QStringLiteral("txtSearch"))->text();
        d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    };
    // Queued twice: leaving the box opens the lookup once, and the click on OK opens it again
    // because the name is still unresolved.
    prompts.onForm(QStringLiteral("frmLookup"), cancel);
    prompts.onForm(QStringLiteral("frmLookup"), cancel);
    run(form, [&](frmAddExam &f) {
        zv::testkit::typeInto(f.txtProvider, QStringLiteral("WHO,EVER"));
        QTest::keyClick(f.txtProvider, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(searched, QStringList{"WHO,EVER"});
        EXPECT_EQ(f.txtProvider->text(), "WHO,EVER");
        // The number is dropped as well. Had the 12 of JONES,BOB stayed behind the new text, the
        // save would name a provider whom the form no longer shows.
        EXPECT_EQ(f.providerIen(), "");
        zv::testkit::clickWithMouse(f.cmdOK);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), f.txtProvider);
    });
    EXPECT_EQ(searched, (QStringList{"WHO,EVER", "WHO,EVER"}));
    // The save is held back entirely, not sent with an empty provider, and the focus goes back to
    // the name.
    EXPECT_EQ(examSaves(), QStringList());
}

TEST_F(AddExam, TheSelectionFindsTypedTextCaseBlindAndEnterCancelsUntilAClick)
{
    frmExamLookup lookup;
    lookup.m_sLookupVal = QStringLiteral("depr");
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) {
        auto &f = static_cast<frmExamLookup &>(d);
        // The header and three exams. The rows are sorted by name, so ALCOHOL SCREENING comes
        // first although the server listed it last.
        EXPECT_EQ(f.fgExams->rows(), 4);
        EXPECT_EQ(f.fgExams->textMatrix(1, frmExamLookup::ColExams), "ALCOHOL SCREENING");
        ASSERT_GT(f.fgExams->row(), 0);
        EXPECT_EQ(f.fgExams->textMatrix(f.fgExams->row(), frmExamLookup::ColExams), "DEPRESSION SCREENING");
        // The row found is current, but Cancel is still the default button, so Return gives no
        // exam and m_sRecId stays empty.
        EXPECT_TRUE(f.cmdCancel->isDefault());
        QTest::keyClick(&f, Qt::Key_Return);
    });
    ui::runModal(lookup);
    EXPECT_EQ(lookup.m_sRecId, "");

    frmExamLookup none;
    none.m_sLookupVal = QStringLiteral("zzz");
    prompts.answer(ui::IDOK, QStringLiteral("You must select an exam."), QStringLiteral("Exam not Selected"));
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) {
        auto &f = static_cast<frmExamLookup &>(d);
        // Text that matches nothing leaves no current row, and Select then warns and keeps the
        // selection open.
        EXPECT_EQ(f.fgExams->row(), -1);
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        const int row = f.fgExams->findRow(u"VISION", frmExamLookup::ColExams);
        f.fgExams->setRow(row);
        // The signal is sent directly in place of a mouse double click, and takes the row as
        // Select would.
        Q_EMIT f.fgExams->cellDoubleClicked(row, frmExamLookup::ColExams);
    });
    ui::runModal(none);
    EXPECT_EQ(none.m_sRecId, "23");
    EXPECT_EQ(none.m_sRecName, "VISION");
    // One read for each selection, both with an empty argument: the typed text is not sent to the
    // server, the match is made among the rows.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM GETTYPES")), (QStringList{"", ""}));
}

// The keys start in the list with Cancel the default: Return alone cancels, and a row the user
// marks with an arrow makes Select the default, so Return takes that row. The row typed text finds
// is the program's choice, not the user's.
TEST_F(AddExam, TheSelectionStartsInTheListAndReturnTakesTheRowTheKeysMarked)
{
    const struct
    {
        const char *name;
        const char *lookup;
        // The first Down with no row current goes to row 1, ALCOHOL SCREENING. With "depr" the
        // current row is already DEPRESSION SCREENING, so one Down leads to VISION.
        std::initializer_list<Qt::Key> keys;
        const char *chosen; // "" when the selection was cancelled
    } rows[] = {
        {"Return alone", "", {Qt::Key_Return}, ""},
        {"Down, Return", "", {Qt::Key_Down, Qt::Key_Return}, "ALCOHOL SCREENING"},
        {"Down, Down, Enter", "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, "DEPRESSION SCREENING"},
        {"Down, Tab, Return", "", {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}, "ALCOHOL SCREENING"},
        {"found by the text, Return", "depr", {Qt::Key_Return}, ""},
        {"found by the text, Down, Return", "depr", {Qt::Key_Down, Qt::Key_Return}, "VISION"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        frmExamLookup lookup;
        lookup.m_sLookupVal = QString::fromLatin1(row.lookup);
        prompts.onForm(QStringLiteral("frmExamLookup"), [&](QDialog &d) {
            auto &f = static_cast<frmExamLookup &>(d);
            ASSERT_TRUE(zv::testkit::activate(&f));
            EXPECT_TRUE(f.fgExams->hasFocus());
            EXPECT_TRUE(f.cmdCancel->isDefault());
            EXPECT_FALSE(f.cmdOK->isDefault());
            for (const Qt::Key key : row.keys) {
                // Asked again before each key, since Tab moves the focus out of the list and the
                // Return after it must go where the user would be.
                QWidget *focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                QTest::keyClick(focus, key);
            }
            EXPECT_FALSE(f.isVisible()); // the last key closed it, one way or the other
            // Closes the selection after a failed expectation, so that the modal run ends and the
            // remaining rows are still tested.
            if (f.isVisible())
                f.reject();
        });
        EXPECT_EQ(ui::runModal(lookup), *row.chosen ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(lookup.m_sRecName, QString::fromLatin1(row.chosen));
    }
}

// After "You must select an exam." the grid has the focus with no row current: the next Select
// warns again instead of returning the first exam, however the click comes; an arrow chooses.
TEST_F(AddExam, TheSelectionsWarningLeavesNoExamChosen)
{
    for (const zv::testkit::ClickWay &click : zv::testkit::clickWays) {
        SCOPED_TRACE(click.name);
        frmExamLookup lookup;
        // One answer for each of the two clicks on Select without a row.
        prompts.answer(ui::IDOK, QStringLiteral("You must select an exam."), QStringLiteral("Exam not Selected"));
        prompts.answer(ui::IDOK, QStringLiteral("You must select an exam."), QStringLiteral("Exam not Selected"));
        prompts.onForm(QStringLiteral("frmExamLookup"), [&](QDialog &d) {
            auto &f = static_cast<frmExamLookup &>(d);
            ASSERT_TRUE(zv::testkit::activate(&f));
            click.click(f.cmdOK);
            // Lets the focus move to the grid before it is checked. A Qt item view makes its first
            // cell current when it gets the focus with none current, which would turn the next
            // Select into a choice nobody made.
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.fgExams->hasFocus());
            EXPECT_EQ(f.fgExams->row(), -1);
            click.click(f.cmdOK);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.fgExams->row(), -1);
            f.fgExams->setFocus();
            // From no current row the arrow marks the first exam, and now Select accepts it.
            QTest::keyClick(f.fgExams, Qt::Key_Down);
            click.click(f.cmdOK);
        });
        ui::runModal(lookup);
        EXPECT_EQ(lookup.m_sRecName, "ALCOHOL SCREENING");
        EXPECT_EQ(prompts.messages().count(QStringLiteral("You must select an exam.")), 2);
        // The boxes are counted for each way of clicking, so they are dropped before the next one.
        prompts.clearShown();
    }
}

TEST_F(AddExam, TheSelectionsExamsReachTheGridsRightEdge)
{
    frmExamLookup lookup;
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &d) {
        auto &f = static_cast<frmExamLookup &>(d);
        QCoreApplication::processEvents(); // laid out at its fixed size
        const QHeaderView *header = f.fgExams->horizontalHeader();
        // The column's left edge within the viewport plus its width. Equal to the viewport's width
        // means neither an empty strip on the right nor a part that must be scrolled to.
        const int right = header->sectionViewportPosition(frmExamLookup::ColExams) + header->sectionSize(frmExamLookup::ColExams);
        EXPECT_EQ(right, f.fgExams->viewport()->width());
        f.cmdCancel->click();
    });
    ui::runModal(lookup);
}

TEST_F(AddExam, AnErrorReplyOfTheTypesIsShownNotOffered)
{
    visit.on(QStringLiteral("TAVVEXAM GETTYPES"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("-1^x")); });
    prompts.answer(ui::IDOK, QStringLiteral("x"));
    frmExamLookup lookup;
    // Only the header row. The selection is never run here, so the types are read, and the error
    // shown, while it is being constructed; the answer must be queued before that.
    EXPECT_EQ(lookup.fgExams->rows(), 1);
}

TEST_F(AddExam, AnEventDateBeforeTheBirthIsRefusedAndRelativeDatesCountFromTheServer)
{
    host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1961, 3, 14), QTime())));
    const QDateTime serverNow(QDate(2024, 6, 1), QTime(10, 30));
    // The session's clock is set apart from the machine's, so the date control's reference shows
    // which of the two is used.
    session().setServerNow(zv::com::toOleDate(serverNow));
    frmAddExam form;
    form.m_eEventType = KepTavExams::EventHistorical;
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    choose("VISION");
    const struct
    {
        const char *entered;
        const char *kept; // what the date holds afterwards
    } rows[] = {
        {"03/13/1961", ""},            // a day before the birth
        {"03/14/1961", "03/14/1961"},  // the birth day itself
        {"05/31/2024", "05/31/2024"},
        {"1961", "1961"},              // no "/": not compared
    };
    run(form, [&](frmAddExam &) {
        // The control asks the form for the date that relative entries count from, and gets the
        // server's date with its time, 10:30 included.
        EXPECT_EQ(zv::com::fromOleDate(date().askReferenceDate().value()), serverNow);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.entered);
            if (!*row.kept)
                prompts.answer(ui::IDOK, QStringLiteral("The date cannot be before the patient's birth date."),
                               QStringLiteral("Invalid Before DOB"));
            // Entering runs the check at once. A refused date is cleared, so the next row starts
            // from an empty value, while the birth day itself is still accepted.
            date().enter(QString::fromLatin1(row.entered));
            EXPECT_EQ(date().Value(), QString::fromLatin1(row.kept));
        }
    });
    EXPECT_TRUE(examSaves().isEmpty());
}

// Each event type, the result and the comment have an access key of their own, whichever type
// lays the form out: Alt+N, H and U choose the type, Alt+R and M go to the result and comment.
TEST_F(AddExam, TheEventTypesTheResultAndTheCommentHaveAccessKeysOfTheirOwn)
{
    frmAddExam form;
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    choose("VISION");
    run(form, [&](frmAddExam &f) {
        ASSERT_TRUE(zv::testkit::activate(&f));
        // The form opens with type 0 chosen, so N comes last: by then the refusal is chosen and
        // the key really has to change something.
        const struct
        {
            Qt::Key key;
            int type;
            const char *label; // the result's label once the type is chosen
        } types[] = {{Qt::Key_H, 1, "&Result"}, {Qt::Key_U, 2, "&Reason"}, {Qt::Key_N, 0, "&Result"}};
        for (const auto &t : types) {
            SCOPED_TRACE(t.type);
            QTest::keyClick(f.windowHandle(), t.key, Qt::AltModifier);
            EXPECT_TRUE(zv::testkit::waitFor([&] { return f.optType[t.type]->isChecked(); }));
            EXPECT_EQ(f.lblResult->text(), QString::fromLatin1(t.label));
            // Checked for every type, because the result's label changes between Result and Reason
            // and could clash with another key in one layout only.
            EXPECT_EQ(zv::testkit::duplicateMnemonics(f), QStringList());
            QTest::keyClick(f.windowHandle(), Qt::Key_M, Qt::AltModifier);
            EXPECT_TRUE(f.txtComment->hasFocus());
            QTest::keyClick(f.windowHandle(), Qt::Key_R, Qt::AltModifier);
            EXPECT_TRUE(f.cboResult->hasFocus());
        }
        f.cmdCancel->click();
    });
    EXPECT_EQ(examSaves(), QStringList());
}

// The comment says how much it holds as it is typed, and when a paste met its 245 it says how
// much was left out, not first at Add. Scrolled, its two lines show whole: no sliver of the line
// above the first one shown.
TEST_F(AddExam, TheCommentTellsItsLimitAsItIsTypedAndShowsWholeLines)
{
    frmAddExam form;
    form.m_sVExamIEN = QStringLiteral("7002");
    form.m_sVisitIEN = QStringLiteral("301");
    form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    run(form, [&](frmAddExam &f) {
        ASSERT_TRUE(zv::testkit::activate(&f));
        f.txtComment->setFocus();
        QTest::keyClicks(f.txtComment, QStringLiteral("Blurred vision"));
        EXPECT_EQ(f.lblCommentCount->text(), QStringLiteral("14 of 245 characters"));
        EXPECT_TRUE(f.lblCommentCount->isVisible());
        const QString words = QStringLiteral(" in the left eye since Monday, worse at night");
        QString paste;
        // The words are 45 characters long, so seven rounds give 315. With the 14 already typed
        // that makes 329, of which 245 fit and 84 are reported as left out.
        while (paste.size() < 300)
            paste += words;
        f.txtComment->insertPlainText(paste);
        // The typed text stays and the paste is cut at its end: 14 characters plus the first 231
        // of the paste.
        EXPECT_EQ(f.txtComment->toPlainText(), (QStringLiteral("Blurred vision") + paste).left(245));
        EXPECT_EQ(f.lblCommentCount->text(),
                  QStringLiteral("245 of 245 characters: no more fit, %1 left out").arg(14 + paste.size() - 245));

        // The caret at the end: the last lines are in view, the first long scrolled out.
        f.txtComment->moveCursor(QTextCursor::End);
        f.txtComment->ensureCursorVisible();
        QCoreApplication::processEvents();
        const int shown = f.txtComment->viewport()->height();
        // The line at the top edge of the view. Its own top must not lie above the edge, and the
        // bottom of the line before it must not reach below the edge.
        QTextCursor top = f.txtComment->cursorForPosition(QPoint(2, 1));
        EXPECT_GE(f.txtComment->cursorRect(top).top(), 0);
        // Fails when there is no line above, which means that the text did not scroll and the
        // check after it would prove nothing.
        ASSERT_TRUE(top.movePosition(QTextCursor::Up));
        EXPECT_LE(f.txtComment->cursorRect(top).bottom(), 0) << "the line above the first shows";
        const QTextCursor bottom = f.txtComment->cursorForPosition(QPoint(2, shown - 1));
        EXPECT_LE(f.txtComment->cursorRect(bottom).bottom(), shown) << "the last line is cut";
        f.cmdCancel->click();
    });
    EXPECT_EQ(examSaves(), QStringList());
}

// An edit of one field alone whose request reached the server and was never run: the entry
// read back is as it was, so the edit is not on file, and the form's next OK sends it once more.
// A read-back that compared the result and the comment only called a provider's change stored.
TEST_F(AddExam, AnEditOfOneFieldNeverRunIsNotOnFile)
{
    // Both lines hold the values the form is opened with below, so the edited field is the one
    // difference between the form and the entry. Both stay unchanged for the whole test, as on a
    // server that ran nothing.
    const QString exam = QStringLiteral("E^DEPRESSION SCREENING^05/02/2023^NEGATIVE^calm^SMITH,ANN^CLINIC A^9^11^21^7001^456^A^0");
    const QString refusal = QStringLiteral("R^8001^^EXAM^21^DEPRESSION SCREENING^9^SMITH,ANN^02/01/2024^0^UNABLE TO SCREEN^asleep");
    enum Field { Result, Comment, Provider };
    const struct
    {
        const char *name;
        bool refusal;
        Field field;
    } rows[] = {
        {"an exam's result", false, Result},   {"an exam's comment", false, Comment},   {"an exam's provider", false, Provider},
        {"a refusal's reason", true, Result}, {"a refusal's comment", true, Comment}, {"a refusal's provider", true, Provider},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString rpc = row.refusal ? QStringLiteral("TAVREF SET") : QStringLiteral("TAVVEXAM SET");
        visit.onList(QStringLiteral("TAVVEXAM GET"), {exam, refusal});
        visit.clearLog();
        prompts.clearShown();
        // The next call of this save is lost without being run. The one after it gets the normal
        // reply from SetUp's handler and succeeds.
        session().neverRun(rpc);
        prompts.answer(ui::IDOK, row.refusal ? QStringLiteral("the refusal of the DEPRESSION SCREENING exam is not on file")
                                             : QStringLiteral("the DEPRESSION SCREENING exam is not on file"));
        frmAddExam form;
        form.setKnownEntries({QStringLiteral("E^7001"), QStringLiteral("R^8001")});
        form.m_sVExamIEN = row.refusal ? QStringLiteral("8001") : QStringLiteral("7001");
        form.m_eEventType = row.refusal ? KepTavExams::EventRefusal : KepTavExams::EventCurrent;
        // A refusal belongs to no visit, so its visit is left empty.
        form.m_sVisitIEN = row.refusal ? QString() : QStringLiteral("456");
        form.m_sResult = row.refusal ? QStringLiteral("UNABLE TO SCREEN") : QStringLiteral("NEGATIVE");
        form.setExam(QStringLiteral("DEPRESSION SCREENING"), QStringLiteral("21"));
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        form.txtComment->setPlainText(row.refusal ? QStringLiteral("asleep") : QStringLiteral("calm"));
        bool stayed = false;
        run(form, [&](frmAddExam &f) {
            switch (row.field) {
            case Result:
                f.cboResult->setCurrentIndex(f.cboResult->findText(row.refusal ? QStringLiteral("REFUSED SERVICE")
                                                                              : QStringLiteral("POSITIVE")));
                break;
            case Comment:
                f.txtComment->setPlainText(QStringLiteral("restless"));
                break;
            case Provider:
                // Result and comment stay as they are on file; 12 against the stored 9 is the
                // single sign that the edit was not carried out.
                f.setProvider(QStringLiteral("JONES,BOB"), QStringLiteral("12"));
                break;
            }
            f.cmdOK->click();
            // Read before the second OK, which closes the form and would hide whether it had
            // stayed open after the first.
            stayed = f.isVisible();
            f.cmdOK->click();
        });
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(form.m_bSaved);
        // The lost call and the one sent again. One box in all: the second save succeeds without a
        // word.
        EXPECT_EQ(visit.countOf(rpc), 2);
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    }
}

// The host commits another patient while a lost save runs (as behind the reconnect question)
// or behind the box that says the exam is on file: the words name the patient it is on file
// for, the form closes as saved, and no box says that nothing was saved.
TEST_F(AddExam, APatientChangeBehindALostSaveNamesThePatientItIsOnFileFor)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    const struct
    {
        const char *name;
        bool duringCall;
        const char *told;
    } rows[] = {
        {"behind the call", true,
         "The server did not answer, but the DEPRESSION SCREENING exam is on file for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"behind the box", false, "The server did not answer, but the DEPRESSION SCREENING exam is on file."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before has left patient 43 in place, so both patient and visit are set back
        // before the form is made.
        host.changePatient(42, QStringLiteral("FIRST,PATIENT"), true);
        host.encounter()->setVisitIEN(456);
        QStringList exams;
        visit.on(QStringLiteral("TAVVEXAM SET"), [&](const FakeCall &) {
            exams << QStringLiteral("E^DEPRESSION SCREENING^02/01/2024^POSITIVE^^SMITH,ANN^CLINIC A^9^11^21^7101^456^A^0");
            // The exam is stored for the first patient before the change, and the reply is lost
            // after it. When the form reads back, the host already shows the second one.
            if (row.duringCall)
                host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
            return FakeReply::lost();
        });
        visit.on(QStringLiteral("TAVVEXAM GET"), [&](const FakeCall &) { return FakeReply::list(exams); });
        visit.clearLog();
        prompts.clearShown();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        // The change comes while the box is up. Its text was made before that, when the patient
        // was still the same, so it names nobody.
        if (!row.duringCall)
            prompts.during([&] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); });
        frmAddExam form;
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        choose("DEPRESSION SCREENING");
        run(form, [&](frmAddExam &f) {
            f.cboResult->setCurrentIndex(f.cboResult->findText(QStringLiteral("POSITIVE")));
            f.cmdOK->click();
        });
        EXPECT_TRUE(form.m_bSaved);
        // The read asks for 42, the patient the exam was sent for, even when 43 is current by
        // then. Read for 43, the exam would be missing and the form would offer to save it again.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVEXAM GET")), QStringList{QStringLiteral("42")});
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    }
}
