#include "ProblemFixture.h"

#include "Objects/tavProblem/frmAddNote.h"
#include "Objects/tavProblem/frmAddProblem.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace KepTavProblem;
using zv::testkit::FakeReply;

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
    QTest::keyClicks(longer.txtNote, QString(61, QLatin1Char('x')));
    EXPECT_EQ(longer.noteText().size(), 60);
    longer.close(); // the title bar: Cancel
    EXPECT_TRUE(longer.noteText().isEmpty());
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// The notes of an existing problem on its entry form.
class ProblemNotes : public ProblemFixture
{
protected:
    void SetUp() override
    {
        ProblemFixture::SetUp();
        modShared::InitObjects(true);
    }
    void open(std::unique_ptr<frmAddProblem> &form)
    {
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
    EXPECT_EQ(form->fgNotes->rows(), 1);
    EXPECT_TRUE(form->txtNotes->isHidden());
    prompts.answer(zv::ui::IDOK, QStringLiteral("There are no notes to delete."), QStringLiteral("No Notes"));
    form->cmdNote[2]->click();

    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
    open(form);
    prompts.answer(zv::ui::IDOK, QStringLiteral("You must first select the note that you wish to delete."),
                   QStringLiteral("Note Not Selected"));
    form->cmdNote[2]->click();
    EXPECT_EQ(callCount(QStringLiteral("TAVPRBN DEL")), 0);
}

TEST_F(ProblemNotes, AddCancelledCallsNothingAndFailedCallsChangeNoRow)
{
    server.notes(QStringLiteral("101")) = {{QStringLiteral("500"), QStringLiteral("61"), QStringLiteral("1"), QStringLiteral("FIRST")}};
    std::unique_ptr<frmAddProblem> form;
    open(form);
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
    EXPECT_EQ(form->fgNotes->rows(), 2);

    server.override(QStringLiteral("TAVPRBN DEL"), FakeReply::failure(QStringLiteral("link down")));
    form->fgNotes->setRow(1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in remote procedure call: TAVPRBN DEL"), QStringLiteral("System Error"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);

    server.override(QStringLiteral("TAVPRBN DEL"), FakeReply::text(QStringLiteral("-1^Note is signed")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Note is signed"), QStringLiteral("Error"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);

    prompts.answer(zv::ui::IDNO, QStringLiteral("1 - FIRST"), QStringLiteral("Delete Note?"));
    form->cmdNote[2]->click();
    EXPECT_EQ(form->fgNotes->rows(), 2);
}
