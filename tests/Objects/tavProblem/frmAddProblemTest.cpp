/*
 * Drives the problem entry form directly, without the control that normally opens it, against a
 * fake server and scripted message boxes. A test fills the form through openNew, queues the
 * answers its boxes will need, clicks Save, and then reads both the state of the form and the
 * calls the fake server recorded. Answers have to be queued before the click, because a box opens
 * and closes inside it. An override set on the server stays until it is replaced or cleared, and
 * the call record runs on across several forms in one test unless the test clears it.
 */
#include "ProblemFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavProblem/frmAddProblem.h"
#include "testkit/AccessibleTree.h"
#include "testkit/UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace KepTavProblem;
using zv::testkit::FakeReply;

// The entry form on its own, with this binary's shared services acquired on the fake host.
class ProblemForm : public ProblemFixture
{
protected:
    // The order matters: the base fixture brings up the fake host before the shared objects are
    // initialised on it, and the form is built last, once both are there.
    void SetUp() override
    {
        ProblemFixture::SetUp();
        modShared::InitObjects(true);
        form = std::make_unique<frmAddProblem>();
    }
    // Taken down in the reverse order. Left to the member's own destructor, the form would outlive
    // TearDown and be destroyed after the host it was built on had ended.
    void TearDown() override
    {
        form.reset();
        ProblemFixture::TearDown();
    }

    // A new problem as the control fills it, shown.
    void openNew(const QString &narrative)
    {
        // These values come back in the expected strings of the tests: 500 is the third piece of a
        // TAVPROB SET and 12 the ninth, so changing one here breaks those comparisons.
        form->m_sFacilityIEN = QStringLiteral("500");
        form->lblFacility->setText(QStringLiteral("B-"));
        form->txtProbNum->setText(QStringLiteral("12"));
        form->txtNotes->setVisible(true);
        form->show();
        // The events of the show are worked off first, so that the narrative goes into a form that
        // has finished appearing.
        QCoreApplication::processEvents();
        form->txtNarrative->setPlainText(narrative);
    }
    // Gives the arguments of each recorded TAVPROB SET, oldest first, so last() is the latest
    // save. A new form does not reset the record: a size of 1 after a second form was made still
    // counts the first form's save.
    QStringList saves() { return server.argumentsOf(QStringLiteral("TAVPROB SET")); }

    // Held by pointer because a saved or cancelled form is closed for good in these tests; one
    // that needs another form assigns a new one, which destroys the old.
    std::unique_ptr<frmAddProblem> form;
};

// Checks both sides of the limit with one form: 81 characters are one too many, and the 80 left
// after the cut go through.
TEST_F(ProblemForm, NarrativeOf80SavesAnd81AsksToTruncateFirst)
{
    openNew(QString(81, QLatin1Char('N')));
    prompts.answer(zv::ui::IDYES, QStringLiteral("longer than the allowable field length of 80 characters.\r\n\r\nDo you want"),
                   QStringLiteral("Narrative Too Long"));
    // Yes to the question cuts the text in the box but ends this Save there, so the record is
    // still empty and the form still open.
    form->cmdOK->click();
    EXPECT_EQ(form->txtNarrative->toPlainText(), QString(80, QLatin1Char('N')));
    EXPECT_TRUE(saves().isEmpty()); // the user reviews it first
    EXPECT_TRUE(form->isVisible());
    // The box now holds 80 characters, which is within the limit. No answer is queued for this
    // click, as no question is expected.
    form->cmdOK->click();
    ASSERT_EQ(saves().size(), 1);
    EXPECT_TRUE(form->m_bOK);
    EXPECT_FALSE(form->isVisible());
    // The entry number comes from the fake server's reply to the save. The form keeps it, because
    // a note is filed under it.
    EXPECT_EQ(form->m_sProbIEN, QStringLiteral("901"));
}

TEST_F(ProblemForm, RefusedEntriesKeepTheFormOpen)
{
    struct Row
    {
        const char *name;
        // A lone dot is a character the box accepts while typing, as in 12.5, yet it is no number,
        // so the check at Save has to catch it.
        const char *number;
        const char *narrative;
        const char *text;
        const char *title;
    } rows[] = {
        {"not numeric", ".", "GOUT", "The Problem ID must be numeric.", "Not Numeric"},
        {"zero", "0", "GOUT", "Entry must be greater than 0", "Invalid Entry"},
        {"too big", "1000", "GOUT", "Entry cannot be greater than 999.99", "Invalid Entry"},
        {"no narrative", "12", "", "You must first enter the problem narrative to add.", "Missing Narrative"},
    };
    // One form serves the four rows, since a refusal leaves it open. Each row therefore sets both
    // boxes, so that nothing from the row before decides its outcome.
    openNew(QString());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        form->txtProbNum->setText(QString::fromLatin1(row.number));
        form->txtNarrative->setPlainText(QString::fromLatin1(row.narrative));
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.text), QString::fromLatin1(row.title));
        form->cmdOK->click();
        EXPECT_TRUE(form->isVisible());
    }
    // The number and narrative checks come before the server is asked about the ID, so none of the
    // four clicks gets as far as that call.
    EXPECT_EQ(callCount(QStringLiteral("TAVPROB CKID")), 0);
}

TEST_F(ProblemForm, LeavingTheIdBoxChecksIt)
{
    openNew(QStringLiteral("GOUT"));
    // Focus changes are delivered properly only in an active window. Without focus in the ID box
    // first, there would be no leaving it and no check.
    form->activateWindow();
    form->txtProbNum->setFocus();
    form->txtProbNum->clear();
    // Queued before the focus moves, because the box opens from the focus change itself.
    prompts.answer(zv::ui::IDOK, QStringLiteral("Entry cannot be blank."), QStringLiteral("Invalid Entry"));
    form->txtNarrative->setFocus();
    QCoreApplication::processEvents();
    // The keys are sent to the box one by one: the a and the ^ are dropped while digits and the
    // point stay, so six keys leave the four characters 12.5.
    QTest::keyClicks(form->txtProbNum, QStringLiteral("1a2.5^"));
    EXPECT_EQ(form->txtProbNum->text(), QStringLiteral("12.5"));
}

TEST_F(ProblemForm, IdCheckDecidesTheNumberSentAndAFailedOneStopsTheSave)
{
    openNew(QStringLiteral("GOUT"));
    // This reply makes the form leave its number out of the save: the ninth piece, 12 in the other
    // tests, is empty in the string expected below.
    server.setIdCheckReply(QStringLiteral("1"));
    form->cmdOK->click();
    ASSERT_EQ(saves().size(), 1);
    // Without a diagnosis chosen the first piece is .9999, and an onset left blank goes as @.
    // Narrative, facility 500, status A and patient 7 fill the second, third, sixth and seventh
    // pieces.
    EXPECT_EQ(saves().last(), QStringLiteral(".9999^GOUT^500^@^^A^7^^^"));

    // The first form closed when it saved, so the second half needs another. The server's record
    // goes on, which is why the count at the end is still 1 and not 0.
    form = std::make_unique<frmAddProblem>();
    openNew(QStringLiteral("GOUT"));
    // A reply beginning with -1 is a refusal whose second piece is the text for the user. It is
    // shown under Invalid ID, and the save is not sent.
    server.override(QStringLiteral("TAVPROB CKID"), FakeReply::text(QStringLiteral("-1^ID 12 is in use")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("ID 12 is in use"), QStringLiteral("Invalid ID"));
    form->cmdOK->click();
    EXPECT_TRUE(form->isVisible());

    // Replaces the refusal with a call that fails outright. That is reported as a System Error
    // naming the call, and it stops the save just as the refusal did.
    server.override(QStringLiteral("TAVPROB CKID"), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPROB CKID"), QStringLiteral("System Error"));
    form->cmdOK->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->m_bOK);
    EXPECT_EQ(saves().size(), 1);
    EXPECT_EQ(form->txtNarrative->toPlainText(), QStringLiteral("GOUT"));
}

TEST_F(ProblemForm, AFailedOrRefusedSaveStoresNoNoteAndStaysOpen)
{
    openNew(QStringLiteral("GOUT"));
    form->txtNotes->setPlainText(QStringLiteral("DIET"));
    // The failure comes after the ID check has passed, so the form is already past its own checks.
    // It must neither close nor set m_bOK, or the caller would take the problem as stored.
    server.override(QStringLiteral("TAVPROB SET"), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPROB SET"), QStringLiteral("System Error"));
    form->cmdOK->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->m_bOK);

    // The call itself works this time and the server says no. The text after -1^ is shown, and the
    // note typed before the first attempt is still in its box after two failed ones.
    server.override(QStringLiteral("TAVPROB SET"), FakeReply::text(QStringLiteral("-1^Duplicate problem")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Duplicate problem"), QStringLiteral("Error"));
    form->cmdOK->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txtNotes->toPlainText(), QStringLiteral("DIET"));

    // Stored, but no entry number came back: the note has no problem to go with.
    server.override(QStringLiteral("TAVPROB SET"), FakeReply::text(QString()));
    form->cmdOK->click();
    EXPECT_TRUE(form->m_bOK);
    // The count covers all three clicks: a note goes only once its problem has an entry number,
    // and none of them gave one.
    EXPECT_EQ(callCount(QStringLiteral("TAVPRBN SET")), 0);
}

// A new problem's save, each server step failing in turn (the ID check, the problem, its note;
// a failed call and an error reply): the form stays open with what the user entered, the box
// says what failed, and the next Save sends only what did not go through. Once the problem is
// stored the caller is to show it, even if the user then cancels the note.
TEST_F(ProblemForm, EachSaveStepFailingInTurnKeepsTheEntriesAndARetrySendsOnlyTheRest)
{
    const QString ckid = QStringLiteral("TAVPROB CKID");
    const QString set = QStringLiteral("TAVPROB SET");
    const QString note = QStringLiteral("TAVPRBN SET");
    const QString noteLeft = QStringLiteral("The problem is stored, but its note was not.");
    const struct
    {
        const char *name;
        QString failing;
        FakeReply reply;
        // A pair holds a fragment of the box's text and its title: the failed call's own name is
        // enough to match the longer message. The two note rows expect two boxes, the error first
        // and then the summary.
        QStringList boxes; // "text|title"
        // True just for the two note rows, where the problem went in before its note failed. The
        // form stays open, yet the caller already has something new to show.
        bool storedFirst;  // m_bOK after the failed Save
        QStringList retried; // the calls the second Save makes
    } cases[] = {
        {"the ID check fails", ckid, FakeReply::failure(QStringLiteral("link down")), {"TAVPROB CKID|System Error"}, false,
         {ckid, set, note}},
        {"the ID is refused", ckid, FakeReply::text(QStringLiteral("-1^ID in use")), {"ID in use|Invalid ID"}, false,
         {ckid, set, note}},
        {"the problem fails", set, FakeReply::failure(QStringLiteral("link down")), {"TAVPROB SET|System Error"}, false,
         {ckid, set, note}},
        {"the problem is refused", set, FakeReply::text(QStringLiteral("-1^Duplicate problem")), {"Duplicate problem|Error"},
         false, {ckid, set, note}},
        {"the note fails", note, FakeReply::failure(QStringLiteral("link down")),
         {"TAVPRBN SET|System Error", noteLeft + QStringLiteral("|Note Not Saved")}, true, {note}},
        {"the note is refused", note, FakeReply::text(QStringLiteral("-1^Note not filed")),
         {"Note not filed|Error", noteLeft + QStringLiteral("|Note Not Saved")}, true, {note}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new form: the one before has closed, and its narrative can no longer
        // be edited once the problem was stored.
        form = std::make_unique<frmAddProblem>();
        openNew(QStringLiteral("GOUT"));
        form->txtNotes->setPlainText(QStringLiteral("DIET"));
        // Cleared after the form is filled, so the record starts with the Save under test.
        session().clearCalls();
        server.override(c.failing, c.reply);
        for (const QString &box : c.boxes)
            prompts.answer(zv::ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        form->cmdOK->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->m_bOK, c.storedFirst);
        EXPECT_EQ(form->txtNotes->toPlainText(), QStringLiteral("DIET"));
        EXPECT_EQ(form->txtNarrative->toPlainText(), QStringLiteral("GOUT"));
        EXPECT_EQ(form->txtNarrative->isEnabled(), !c.storedFirst) << "a stored problem takes no more edits";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // With the override gone the server answers in its usual way. Clearing the record here
        // leaves only the second Save's calls to be collected in sent.
        server.clearOverride(c.failing);
        session().clearCalls();
        form->cmdOK->click();
        QStringList sent;
        // Only the three storing steps are compared, so other calls made on the way do not matter.
        // Their order is kept, which also shows the ID check going first and the note last.
        for (const auto &call : session().calls()) {
            if (call.name == ckid || call.name == set || call.name == note)
                sent << call.name;
        }
        EXPECT_EQ(sent, c.retried);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->m_bOK);
        // Calling last() on an empty list is undefined, so this has to stop the test before the
        // next check.
        ASSERT_FALSE(server.argumentsOf(note).isEmpty());
        // The entry number in the first piece is compared with the one the form holds. In the note
        // rows that number comes from the first Save, so it must survive until the retry.
        EXPECT_EQ(server.argumentsOf(note).last(), form->m_sProbIEN + QStringLiteral("^^500^^DIET"))
            << "the note goes with the problem stored";
    }
}

// Once the problem is stored and its note was not, Save sends the note alone: a note cut
// meanwhile to fewer than 3 characters is refused before it goes, as at the first Save.
TEST_F(ProblemForm, TheNotesRetryRefusesANoteTooShort)
{
    const QString note = QStringLiteral("TAVPRBN SET");
    openNew(QStringLiteral("GOUT"));
    form->txtNotes->setPlainText(QStringLiteral("DIET"));
    server.override(note, FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("TAVPRBN SET"), QStringLiteral("System Error"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The problem is stored, but its note was not."), QStringLiteral("Note Not Saved"));
    // This Save stores the problem and fails on the note. The two assertions after it pin that
    // state, since the rest of the test means nothing if the form closed or the problem was not
    // stored.
    form->cmdOK->click();
    ASSERT_TRUE(form->m_bOK);
    ASSERT_TRUE(form->isVisible());
    server.clearOverride(note);
    session().clearCalls();

    // Two characters, one below the minimum of 3. The retry skips the ID check and the problem,
    // but it must not skip the check of the note's length.
    form->txtNotes->setPlainText(QStringLiteral("DI"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
    form->cmdOK->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(callCount(note), 0);
    EXPECT_EQ(form->txtNotes->toPlainText(), QStringLiteral("DI"));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

    // Differs from the DIET of the first attempt, so the last check shows that the retry reads the
    // box again instead of sending the text it first had.
    form->txtNotes->setPlainText(QStringLiteral("DIETS"));
    form->cmdOK->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(callCount(note), 1);
    ASSERT_FALSE(server.argumentsOf(note).isEmpty());
    EXPECT_EQ(server.argumentsOf(note).last(), form->m_sProbIEN + QStringLiteral("^^500^^DIETS"));
}

// Each store of Save whose reply was lost: the problem list or the problem's notes read again
// decide. Found, Save goes on (the note follows its problem); not on file, the form keeps the
// entries and the next Save sends only what did not go; the problem unclear, the box names
// the note not sent and the form keeps it, and the next Save reads the problem back first;
// the note unclear, nothing is sent again and the list is to be read again. Over both Saves
// the problem and its note are stored once.
TEST_F(ProblemForm, EachStoreOfSaveWhoseReplyIsLostIsReadBackAndStoredOnce)
{
    const QString ckid = QStringLiteral("TAVPROB CKID");
    const QString set = QStringLiteral("TAVPROB SET");
    const QString note = QStringLiteral("TAVPRBN SET");
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        // Arranges the loss. With loseReplies the server carries the call out and only its answer
        // is dropped; answerOnce with a lost reply takes the place of the call, so nothing is
        // stored. The form sees the same thing in both cases, and reading back is what tells them
        // apart.
        std::function<void(zv::testkit::FakeSession &, zv::testkit::FakeProblemServer &)> fail;
        QStringList boxes; // "text|title"
        bool open;         // after the first Save
        bool stored;       // m_bOK at the end
        // Expected from readAgain() after the last Save. It is true in the two rows whose
        // read-back failed, and stays true for the problem even though the second Save then finds
        // it.
        bool readAgain;
        QStringList retried; // the calls of the second Save
        int notes;           // the new problem's notes at the end
        // Defaulted, so that only the row whose second Save shows a box has to give it.
        QStringList nextBoxes = {}; // of the second Save
    } cases[] = {
        {"the problem went", [set](auto &session, auto &) { session.loseReplies(set); },
         {"The server did not answer, but the problem GOUT is on file.|" + lost}, false, true, false, {}, 1},
        {"the problem did not go", [set](auto &, auto &server) { server.answerOnce(set, QStringLiteral("GOUT"), FakeReply::lost()); },
         {"the problem GOUT is not on file: nothing was stored.|" + lost}, true, true, false, {ckid, set, note}, 1},
        {"the problem unread",
         [set](auto &session, auto &server) {
             // Two faults together: the save is carried out without an answer, and the next read
             // of patient 7's list fails once. The second Save's read works again and finds GOUT,
             // so only the note is sent.
             session.loseReplies(set);
             server.answerOnce(QStringLiteral("TAVPROB GET"), QStringLiteral("7"), FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the problem GOUT was stored. Your entries are kept: press Save again, and it is "
          "looked for first and only what is missing is sent. Not sent until that is known: its note.|" + lost},
         true, true, true, {note}, 1, {"The problem GOUT is on file: its note goes now.|" + lost}},
        {"the note went", [note](auto &session, auto &) { session.loseReplies(note); },
         {"The server did not answer, but the note of the problem is on file.|" + lost}, false, true, false, {}, 1},
        {"the note did not go", [note](auto &, auto &server) { server.answerOnce(note, QStringLiteral("DIET"), FakeReply::lost()); },
         {"the note of the problem is not on file: nothing was stored.|" + lost,
          "The problem is stored, but its note was not.|Note Not Saved"},
         true, true, false, {note}, 1},
        {"the note unread",
         [note](auto &session, auto &server) {
             // The same pair of faults for the note ends differently: the form closes, since
             // nothing is to be sent again, and the problem itself is known to be stored.
             session.loseReplies(note);
             server.answerOnce(QStringLiteral("TAVPRBN GET"), QString(), FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the note of the problem was stored.|" + lost}, false, true, true, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A GOUT left by the row before would be found by the read-back and would also be counted
        // at the end, so each row starts without one.
        server.problems(7).removeIf([](const Problem &p) { return p.narrative == QLatin1String("GOUT"); });
        form = std::make_unique<frmAddProblem>();
        openNew(QStringLiteral("GOUT"));
        form->txtNotes->setPlainText(QStringLiteral("DIET"));
        session().clearCalls();
        // Armed after the form is open and filled, so that the one-time failures are left for the
        // Save.
        c.fail(session(), server);
        for (const QString &box : c.boxes)
            prompts.answer(zv::ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        form->cmdOK->click();
        EXPECT_EQ(form->isVisible(), c.open);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        QStringList sent;
        // Only a form still open gets a second Save. Where it closed at once, sent stays empty and
        // has to match an empty retried list.
        if (form->isVisible()) {
            session().clearCalls();
            for (const QString &box : c.nextBoxes)
                prompts.answer(zv::ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
            form->cmdOK->click();
            for (const auto &call : session().calls()) {
                if (call.name == ckid || call.name == set || call.name == note)
                    sent << call.name;
            }
            EXPECT_FALSE(form->isVisible());
        }
        EXPECT_EQ(sent, c.retried);
        EXPECT_EQ(form->m_bOK, c.stored);
        EXPECT_EQ(form->readAgain(), c.readAgain);
        // Counts on the server's side, not in the calls: a problem sent twice would show here as
        // 2. The entry number is taken from the problem found, so the check of its notes does not
        // depend on which number the server gave.
        int gouts = 0;
        QString ien;
        for (const Problem &p : server.problems(7)) {
            if (p.narrative == QLatin1String("GOUT")) {
                ++gouts;
                ien = p.ien;
            }
        }
        EXPECT_EQ(gouts, 1) << "the problem is stored once";
        EXPECT_EQ(server.notes(ien).size(), c.notes) << "its note once";
    }
}

TEST_F(ProblemForm, PriorityStepsAndItsPieces)
{
    openNew(QStringLiteral("GOUT"));
    form->cmdOK->click();
    EXPECT_TRUE(saves().last().endsWith(QStringLiteral("^12^"))); // never touched: empty

    form = std::make_unique<frmAddProblem>();
    openNew(QStringLiteral("GOUT"));
    // Stepping back to 0 shows a single blank, but the form remembers that the priority was
    // touched: the last piece then goes as @, where an untouched priority leaves it empty.
    form->udPriority->setValue(2);
    EXPECT_EQ(form->txtPriority->text(), QStringLiteral("2"));
    form->udPriority->setValue(0);
    EXPECT_EQ(form->txtPriority->text(), QStringLiteral(" "));
    // A value above the range is held at its end instead of being refused, so 9 becomes 5.
    form->udPriority->setValue(9);
    EXPECT_EQ(form->txtPriority->text(), QStringLiteral("5")); // the range ends at 5
    form->udPriority->setValue(0);
    form->cmdOK->click();
    EXPECT_TRUE(saves().last().endsWith(QStringLiteral("^12^@")));
}

TEST_F(ProblemForm, ANewProblemLosesTodaysOnsetWhenItIsNoActiveProblem)
{
    struct Row
    {
        int option;
        bool isNew;
        // The fake host's today is 12/15/2026. Only that date is dropped, and only for a new
        // problem moved to an option other than 1; the day before is kept, and so is today's date
        // on an existing problem.
        const char *onset;
        const char *kept;
    } rows[] = {
        {2, true, "12/15/2026", ""},          {3, true, "12/15/2026", ""},
        {4, true, "12/15/2026", ""},          {1, true, "12/15/2026", "12/15/2026"},
        {2, true, "12/14/2026", "12/14/2026"}, {2, false, "12/15/2026", "12/15/2026"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.option << " new " << row.isNew << " " << row.onset);
        form = std::make_unique<frmAddProblem>();
        if (!row.isNew) {
            // An entry number is what makes this an existing problem, so it has to be there before
            // the form is shown.
            form->m_sProbIEN = QStringLiteral("101");
            form->fgNotes->setVisible(true);
        }
        form->show();
        QCoreApplication::processEvents();
        form->zvDat->setValue(QString::fromLatin1(row.onset));
        // Option 1 is already selected on a new form, so clicking it would change nothing. Going
        // to option 2 first makes the later click a real change.
        if (row.option == 1)
            form->optStatus[2]->click();
        // Set a second time because the detour over option 2 has just cleared today's date. For
        // the other rows it repeats the same value.
        form->zvDat->setValue(QString::fromLatin1(row.onset));
        form->optStatus[row.option]->click();
        EXPECT_EQ(form->zvDat->value(), QString::fromLatin1(row.kept));
    }
}

TEST_F(ProblemForm, CaretsAndLineBreaksNeverReachTheServer)
{
    openNew(QString());
    // The caret separates the pieces of a call's argument, so one inside the text would push every
    // later piece along by one. Typed, it simply does not appear.
    QTest::keyClicks(form->txtNarrative, QStringLiteral("GO^UT"));
    EXPECT_EQ(form->txtNarrative->toPlainText(), QStringLiteral("GOUT"));
    // Pasted text is treated differently from typed: the caret and the line break each end up as
    // one blank in the save, giving GOUT X Y.
    form->txtNarrative->insertPlainText(QStringLiteral("^X\r\nY"));
    // One key more than the note can hold; the 61st is not taken.
    QTest::keyClicks(form->txtNotes, QString(61, QLatin1Char('n')));
    EXPECT_EQ(form->txtNotes->toPlainText().size(), 60);
    // Set by code, the text does not pass through the key handling, so the caret and the line
    // break are still in the box. They become blanks at Save, and the note goes as A B C.
    form->txtNotes->setPlainText(QStringLiteral("A^B\nC"));
    form->cmdOK->click();
    ASSERT_EQ(saves().size(), 1);
    EXPECT_FALSE(saves().last().section(QLatin1Char('^'), 1, 1).contains(QLatin1Char('\n')));
    // Pasted lines join with a blank: the words stay apart.
    EXPECT_EQ(saves().last().section(QLatin1Char('^'), 1, 1), QStringLiteral("GOUT X Y"));
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN SET")), QStringList{QStringLiteral("901^^500^^A B C")});
}

TEST_F(ProblemForm, ACaretTypedBetweenBlanksLeavesOneBlankInTheNarrativeAndTheNote)
{
    openNew(QString());
    // Dropping only the caret would leave the blanks typed on both sides of it next to each other,
    // so the second one is dropped as well.
    QTest::keyClicks(form->txtNarrative, QStringLiteral("Knee pain ^ left"));
    QTest::keyClicks(form->txtNotes, QStringLiteral("Left knee ^ since fall"));
    EXPECT_EQ(form->txtNarrative->toPlainText(), QStringLiteral("Knee pain left"));
    EXPECT_EQ(form->txtNotes->toPlainText(), QStringLiteral("Left knee since fall"));
    form->cmdOK->click();
    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().last().section(QLatin1Char('^'), 1, 1), QStringLiteral("Knee pain left"));
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPRBN SET")), QStringList{QStringLiteral("901^^500^^Left knee since fall")});
}

TEST_F(ProblemForm, TheIcdLookupFillsTheBoxAndAnEmptyNarrative)
{
    server.setLookupOption(QStringLiteral("1"));
    server.setIcdRecords({QStringLiteral("HTN^88^HYPERTENSION NOS^401.9"), QStringLiteral("HTN^89^BENIGN HYPERTENSION^401.1")});
    openNew(QString());
    form->txtIcd->setText(QStringLiteral("htn"));
    // Runs while the lookup is open, inside the click on cmdIcd below. The cast has no check of
    // its own and relies on the name given here belonging to that class.
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &d) {
        auto &lookup = static_cast<modShared::frmLookupPov &>(d);
        EXPECT_EQ(lookup.m_sParam, QStringLiteral("HTN"));
        EXPECT_EQ(lookup.m_sLookupDate, QStringLiteral("12/15/2026"));
        EXPECT_TRUE(lookup.optLookup1->isChecked());
        // Data rows count from 1, so this picks the first record, entry 88, and not BENIGN
        // HYPERTENSION with entry 89.
        lookup.fgLookup->setRow(1);
        lookup.cmdSelect->click();
    });
    form->cmdIcd->click();
    // The entry number is kept in the tag, apart from the name shown in the box. Save sends the
    // tag as the first piece, in place of the .9999 of a problem without a code. The narrative is
    // filled only because it was empty.
    EXPECT_EQ(form->icdTag(), QStringLiteral("88"));
    EXPECT_EQ(form->txtIcd->text(), QStringLiteral("Hypertension Nos"));
    EXPECT_EQ(form->txtNarrative->toPlainText(), QStringLiteral("Hypertension Nos"));
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVICDLK ICDLKUP")).value(0).section(QLatin1Char('^'), 0, 1),
              QStringLiteral("HTN^0"));
    form->cmdOK->click();
    EXPECT_TRUE(saves().last().startsWith(QStringLiteral("88^Hypertension Nos^")));

    // A cancelled lookup with nothing chosen before keeps what the user typed, naming nothing.
    form = std::make_unique<frmAddProblem>();
    openNew(QStringLiteral("X"));
    form->txtIcd->setText(QStringLiteral("zzz"));
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &d) { d.reject(); });
    form->cmdIcd->click();
    EXPECT_EQ(form->txtIcd->text(), QStringLiteral("zzz"));
    EXPECT_TRUE(form->icdTag().isEmpty());
}

TEST_F(ProblemForm, SaveClickedWithTheMouseLooksUpTheTypedCodeFirst)
{
    server.setLookupOption(QStringLiteral("1"));
    server.setIcdRecords({QStringLiteral("HTN^88^HYPERTENSION NOS^401.9")});
    struct Row
    {
        const char *name;
        // Whether the user picks a record or cancels. A cancel ends the Save too, since the typed
        // text names no diagnosis yet.
        bool choose;
        QStringList saves;
    };
    const Row rows[] = {
        {"chosen", true, {"88^GOUT^500^@^^A^7^^12^"}},
        {"cancelled", false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The record is emptied for each row, because the saves and the lookups are both counted
        // from it.
        host.session()->clearCalls();
        form = std::make_unique<frmAddProblem>();
        openNew(QStringLiteral("GOUT"));
        prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &d) {
            auto &lookup = static_cast<modShared::frmLookupPov &>(d);
            lookup.fgLookup->setRow(1);
            row.choose ? lookup.cmdSelect->click() : lookup.cmdCancel->click();
        });
        // Needs real input: the mouse press moves the focus out of the ICD box, and that opens the
        // lookup before Save acts. The button's click() would leave the focus where it was.
        zv::testkit::typeInto(form->txtIcd, QStringLiteral("htn"));
        zv::testkit::clickWithMouse(form->cmdOK);
        // "htn" never goes to the server as a code.
        EXPECT_EQ(saves(), row.saves);
        EXPECT_EQ(form->isVisible(), !row.choose);
        if (!row.choose) {
            // After a cancel the focus returns to the box that still needs an answer, not to Save.
            EXPECT_EQ(form->focusWidget(), form->txtIcd);
            EXPECT_EQ(form->txtIcd->text(), QStringLiteral("htn")) << "what the user typed stays";
        }
        // Leaving the box and pressing Save both call for the typed code to be looked up, yet the
        // server is asked just once.
        EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVICDLK ICDLKUP")).size(), 1);
    }
}

// Escape is Cancel from every box of the form, a new problem's and an existing one's.
TEST_F(ProblemForm, EscapeClosesTheFormFromEveryBox)
{
    // Gives the existing problem a note, so that its notes grid is tried with a row in it.
    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing problem" : "a new problem");
        QStringList stayedOpen;
        int boxes = 0;
        // The number of boxes is not known beforehand. Each pass builds a new form, since Escape
        // closed the last, collects its Tab stops and tries the one at i; the loop ends when i
        // passes the last stop.
        for (int i = 0;; ++i) {
            form = std::make_unique<frmAddProblem>();
            if (existing) {
                form->m_sProbIEN = QStringLiteral("101");
                form->txtNotes->setVisible(false);
                form->fgNotes->setVisible(true);
                for (int n : {0, 2})
                    form->cmdNote[n]->setVisible(true);
                form->show();
                QCoreApplication::processEvents();
            } else {
                openNew(QStringLiteral("GOUT"));
            }
            ASSERT_TRUE(zv::testkit::activate(form.get()));
            QList<QWidget *> chain;
            // The focus chain is a ring, so the walk stops when it meets a box it has already
            // collected. Hidden, disabled and click-only widgets are passed over, as Tab does not
            // reach them.
            for (QWidget *w = form->txtProbNum; w && !chain.contains(w); w = w->nextInFocusChain()) {
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == form.get())
                    chain << w;
            }
            if (i >= chain.size())
                break;
            boxes = int(chain.size());
            QWidget *box = chain.at(i);
            box->setFocus(Qt::TabFocusReason);
            // Sent to the widget that really holds the focus, which can be a part inside the box
            // or one it hands its focus to.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (form->isVisible())
                stayedOpen << box->objectName() + u'(' + QString::fromLatin1(box->metaObject()->className()) + u')';
        }
        // Without this the test could pass having tried nothing: no boxes found also means none
        // that stayed open.
        EXPECT_GT(boxes, 5);
        EXPECT_TRUE(stayedOpen.isEmpty()) << stayedOpen.join(u' ').toStdString();
    }
    EXPECT_EQ(server.argumentsOf(QStringLiteral("TAVPROB SET")), QStringList());
}

// What a screen reader says at each Tab stop: Priority one spin button with its value (its
// arrows no stop of their own), stepped by Up and Down; the lookup named for what it opens.
TEST_F(ProblemForm, EachTabStopIsReadByItsNameRoleAndValue)
{
    openNew(QStringLiteral("GOUT"));
    form->udPriority->setValue(2);
    QStringList spoken;
    for (const zv::testkit::SpokenStop &stop : zv::testkit::readTabStops(*form))
        spoken << stop.spoken();
    // Add Note is among the stops because openNew leaves that button as the form builds it. When
    // the control opens the form for a new problem, it hides it.
    EXPECT_EQ(spoken, (QStringList{"Problem ID, editable text, 12", "Priority, spin button, 2", "ICD:, editable text",
                                   "Look up ICD, push button", "Narrative, editable text, GOUT",
                                   "Date of Onset, editable text", "Active Problem, radio button, selected",
                                   "Note (3-60 characters), editable text", "Add Note, push button", "Delete Note, push button",
                                   "Save, push button", "Cancel, push button"}));
    // The keys go to the text box, which is the Tab stop, and move the value held by udPriority: 2
    // becomes 3, and two steps down make it 1.
    QTest::keyClick(form->txtPriority, Qt::Key_Up);
    EXPECT_EQ(form->txtPriority->text(), QStringLiteral("3"));
    QTest::keyClick(form->txtPriority, Qt::Key_Down);
    QTest::keyClick(form->txtPriority, Qt::Key_Down);
    EXPECT_EQ(form->udPriority->value(), 1);
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(form.get()).problems, QStringList());
}
