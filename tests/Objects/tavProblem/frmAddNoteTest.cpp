/*
 * Tests the note form and the notes part of the problem form: the length limits, the character
 * count, and adding or deleting notes when the user cancels, the call fails or its reply is lost.
 * Prompts and child forms are scripted before the click that opens them, because they are answered
 * while that click is still running. The results are then read from the grid's rows, the count
 * label and the number of calls that reached the fake server.
 */
#include "ProblemFixture.h"

#include "Objects/tavProblem/frmAddNote.h"
#include "Objects/tavProblem/frmAddProblem.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QtMessageHandler>

using namespace KepTavProblem;
using zv::testkit::FakeReply;

namespace {

// What Qt printed on the terminal meanwhile.
QStringList &warnings()
{
    // One list for the whole process, so a test has to clear it before it collects.
    static QStringList said;
    return said;
}

// Qt takes a plain function as message handler, which cannot capture a test's variables; hence the
// shared list.
void keepWarning(QtMsgType, const QMessageLogContext &, const QString &Text)
{
    warnings() << Text;
}

} // namespace

// Two characters are refused and the form stays open. Typing ^c then adds only the c, as the caret
// is dropped, and the three characters of abc are enough to close it.
TEST(frmAddNote, NotesOfTwoThreeAndSixtyCharacters)
{
    zv::testkit::ScriptedPrompts prompts;
    frmAddNote form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Note"));
    form.show();
    QTest::keyClicks(form.txtNote, QStringLiteral("ab"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
    form.cmdOK->click();
    EXPECT_TRUE(form.isVisible());
    QTest::keyClicks(form.txtNote, QStringLiteral("^c"));
    EXPECT_EQ(form.noteText(), QStringLiteral("abc"));
    form.cmdOK->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.noteText(), QStringLiteral("abc")); // kept for the caller

    frmAddNote longer;
    longer.show();
    // One more key than fits: 60 characters stay, and the 61st is counted as left out.
    QTest::keyClicks(longer.txtNote, QString(61, QLatin1Char('x')));
    EXPECT_EQ(longer.noteText().size(), 60);
    EXPECT_EQ(longer.lblNoteCount->text(), QStringLiteral("60 of 60 characters: no more fit, 1 left out"));
    longer.close(); // the title bar: Cancel
    EXPECT_TRUE(longer.noteText().isEmpty());
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// Both note boxes take at most what the server stores of a note, show how much they hold, and
// say so when typing or a paste met the limit; a save sends the note as the box shows it.
TEST_F(ProblemFixture, TheNoteBoxesShowWhatTheyHoldAndSayWhatDidNotFit)
{
    // No control is created in this test, so the shared objects the forms use are started by hand;
    // TearDown's reset releases them.
    modShared::InitObjects(true);
    const QString note75 = QStringLiteral("Patient reports intermittent chest pain on exertion and fever at night too.");
    // The counts below are worked out from this length, for instance 75 - 60 = 15 left out, so the
    // test stops here if the text is changed.
    ASSERT_EQ(note75.size(), 75);
    frmAddNote add;
    frmAddProblem problem;
    problem.txtNotes->setVisible(true);
    const struct
    {
        const char *name;
        QPlainTextEdit *box;
        QLabel *count;
    } boxes[] = {
        {"the note form", add.txtNote, add.lblNoteCount},
        {"a new problem's note", problem.txtNotes, problem.lblNoteCount},
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        b.box->window()->show();
        // Lets Qt handle the show before visibility is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(b.count->isVisible());
        b.box->clear();
        QTest::keyClicks(b.box, QStringLiteral("Fever"));
        EXPECT_EQ(b.count->text(), QStringLiteral("5 of 60 characters"));
        b.box->clear();
        b.box->insertPlainText(note75); // as a paste puts it in
        EXPECT_EQ(b.box->toPlainText(), note75.left(60));
        EXPECT_EQ(b.count->text(), QStringLiteral("60 of 60 characters: no more fit, 15 left out"));
        // Deleting one character makes room again, so the label must drop the left-out part and
        // not keep the old 15.
        b.box->textCursor().deletePreviousChar();
        EXPECT_EQ(b.count->text(), QStringLiteral("59 of 60 characters"));
        // Pasted lines join with a blank, and what did not fit is still told: the cleaning
        // puts the caret where the limit looks for the paste's end.
        b.box->clear();
        // The list still holds what an earlier pass of the loop collected.
        warnings().clear();
        // The handler is swapped only around this paste and put back at once, so that messages
        // from the rest of the test go where they went before. No message at all is expected from
        // the paste.
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        b.box->insertPlainText(QStringLiteral("Chest pain\non exertion\r\n") + note75);
        qInstallMessageHandler(previous);
        EXPECT_EQ(b.box->toPlainText(), (QStringLiteral("Chest pain on exertion ") + note75).left(60));
        // Each line break, also the two-character one, becomes one blank, so the two lines make 23
        // characters. With the 75 of the note that is 98, and 98 - 60 = 38 do not fit.
        EXPECT_EQ(b.count->text(), QStringLiteral("60 of 60 characters: no more fit, 38 left out"));
        EXPECT_EQ(warnings(), QStringList());
        // Put in the middle, what does not fit is the end of the paste: the note around it stays.
        b.box->setPlainText(note75.left(50));
        QTextCursor at = b.box->textCursor();
        at.setPosition(10);
        b.box->setTextCursor(at);
        // The box holds 50, so only 10 of these 20 fit. They go in after the first 10 characters,
        // the other 40 move behind them, and the caret ends at 10 + 10 = 20.
        b.box->insertPlainText(QString(20, u'x'));
        EXPECT_EQ(b.box->toPlainText(), note75.left(10) + QString(10, u'x') + note75.mid(10, 40));
        EXPECT_EQ(b.box->textCursor().position(), 20);
        EXPECT_EQ(b.count->text(), QStringLiteral("60 of 60 characters: no more fit, 10 left out"));
        // Put at the very start of a full box, none of the paste fits: the note stays whole.
        b.box->setPlainText(note75.left(60));
        // Fetched again because replacing the text resets the positions held by the old cursor.
        at = b.box->textCursor();
        at.setPosition(0);
        b.box->setTextCursor(at);
        b.box->insertPlainText(QStringLiteral("xyz"));
        EXPECT_EQ(b.box->toPlainText(), note75.left(60));
        EXPECT_EQ(b.box->textCursor().position(), 0);
        EXPECT_EQ(b.count->text(), QStringLiteral("60 of 60 characters: no more fit, 3 left out"));
    }
    // An existing problem's notes are in the grid: no note box, no count.
    problem.txtNotes->setVisible(false);
    // The count label follows its box: hiding the box hides the label too.
    EXPECT_FALSE(problem.lblNoteCount->isVisible());
    problem.close();
}

// The notes of an existing problem on its entry form.
class ProblemNotes : public ProblemFixture
{
protected:
    // The shared objects are started after the base set-up, whose reset would otherwise release
    // them again.
    void SetUp() override
    {
        ProblemFixture::SetUp();
        modShared::InitObjects(true);
    }
    void open(std::unique_ptr<frmAddProblem> &form)
    {
        // Assigning the new form destroys the one opened before. A test puts its notes on the
        // server before calling this, since the grid is filled while the form opens; to see other
        // notes it opens the form again.
        form = std::make_unique<frmAddProblem>();
        form->m_sProbIEN = QStringLiteral("101");
        form->fgNotes->setVisible(true);
        form->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(ProblemNotes, DeleteWarnsWithoutNotesOrSelection)
{
    std::unique_ptr<frmAddProblem> form;
    open(form);
    // Only the header row, so there are no notes.
    EXPECT_EQ(form->fgNotes->rows(), 1);
    EXPECT_TRUE(form->txtNotes->isHidden());
    prompts.answer(zv::ui::IDOK, QStringLiteral("There are no notes to delete."), QStringLiteral("No Notes"));
    form->cmdNote[2]->click();

    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
    open(form);
    prompts.answer(zv::ui::IDOK, QStringLiteral("You must first select the note that you wish to delete."),
                   QStringLiteral("Note Not Selected"));
    // Right after opening, no note is selected, even with one in the grid. Both refusals come
    // before the server is asked, hence no delete call at the end.
    form->cmdNote[2]->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVPRBN DEL")), 0);
}

TEST_F(ProblemNotes, AddCancelledCallsNothingAndFailedCallsChangeNoRow)
{
    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
    std::unique_ptr<frmAddProblem> form;
    open(form);
    // Rejecting the note form stands for Cancel: no note text comes back, and no save is sent.
    prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &d) { d.reject(); });
    form->cmdNote[0]->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVPRBN SET")), 0);

    server.override(QStringLiteral("TAVPRBN SET"), FakeReply::failure(QStringLiteral("link down")));
    prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &d) {
        auto &note = static_cast<frmAddNote &>(d);
        QTest::keyClicks(note.txtNote, QStringLiteral("SECOND"));
        note.cmdOK->click();
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPRBN SET"), QStringLiteral("System Error"));
    form->cmdNote[0]->click();
    // Still the header and FIRST: the note SECOND must not be listed when its save failed.
    EXPECT_EQ(form->fgNotes->rows(), 2);

    server.override(QStringLiteral("TAVPRBN DEL"), FakeReply::failure(QStringLiteral("link down")));
    // Selected once for all the deletes that follow; they also rely on a failed delete leaving the
    // selection alone.
    form->fgNotes->setRow(1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPRBN DEL"), QStringLiteral("System Error"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);

    // This time the call itself succeeds but the server refuses: a reply starting with -1 carries
    // its reason after the caret, and that reason is shown to the user.
    server.override(QStringLiteral("TAVPRBN DEL"), FakeReply::text(QStringLiteral("-1^Note is signed")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Note is signed"), QStringLiteral("Error"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);

    // Answering No ends the delete without a call, so no error prompt is scripted although the
    // refusing reply is still set.
    prompts.answer(zv::ui::IDNO, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);
}

// A note added or deleted whose reply was lost: the problem's notes read again say what
// stands, the grid lists them as they are, and nothing is sent twice.
TEST_F(ProblemNotes, ANoteAddedOrDeletedWhoseReplyIsLostIsReadBackAndListedAsItStands)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        bool add;
        bool ran;
        const char *told;
        // The grid starts with 2 rows, the header and FIRST. An add that ran gives 3 and a delete
        // that ran gives 1; a call that did not run leaves 2.
        int rows; // the grid's, header included
    } cases[] = {
        {"an added note went", true, true, "The server did not answer, but the note is on file.", 3},
        {"an added note did not go", true, false, "the note is not on file: nothing was stored.", 2},
        {"a deleted note went", false, true, "The server did not answer, but the note was deleted.", 1},
        {"a deleted note did not go", false, false, "the note is still on file: it was not deleted.", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because a call that ran has changed the server's list.
        server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
        std::unique_ptr<frmAddProblem> form;
        open(form);
        // Without this the second case of each kind would also count the call of the first.
        session().clearCalls();
        const QString rpc = c.add ? QStringLiteral("TAVPRBN SET") : QStringLiteral("TAVPRBN DEL");
        // Two ways to lose a reply: the first lets the server carry out the call and drops its
        // answer, the second gives a lost reply in place of running it. The form sees the same
        // silence in both and can tell them apart only by reading the notes again.
        if (c.ran)
            session().loseReplies(rpc);
        else
            server.answerOnce(rpc, QStringLiteral("101"), FakeReply::lost());
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(c.told), lost);
        if (c.add) {
            prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &d) {
                auto &note = static_cast<frmAddNote &>(d);
                QTest::keyClicks(note.txtNote, QStringLiteral("SECOND"));
                note.cmdOK->click();
            });
            form->cmdNote[0]->click();
        } else {
            form->fgNotes->setRow(1);
            // Scripted after the lost-reply message although it is asked first, so scripted
            // answers cannot depend on strict order.
            prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
            form->cmdNote[2]->click();
        }
        EXPECT_EQ(form->fgNotes->rows(), c.rows);
        EXPECT_EQ(callCount(rpc), 1) << "sent once";
        // Checked in each case, so that a prompt that did not appear is reported under that case's
        // name and not only at tear-down.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
