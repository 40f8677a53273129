// The problem list as its user meets it in zvDemoHost on the demo server: made by its ProgID,
// the demo patient's problems loaded, a problem added, edited and deleted through the real
// forms from the keyboard, and the server's event bringing each change back.

#include "DemoScenario.h"

#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using namespace KepTavProblem;

const QString problemList = tavProblemProgId();

class ProblemScenarioTest : public DemoScenario
{
protected:
    // The grid row showing the narrative; 0 when none does.
    static int rowOf(const zv::grid::Grid *grid, const QString &narrative)
    {
        return std::max(0, grid->findRow(narrative, colNarrative));
    }
    // The server's record of the patient's problem with that narrative; empty when none.
    QString stored(const QString &narrative)
    {
        for (const QString &record : demo.problems().problems(7)) {
            if (record.section(QLatin1Char('^'), 5, 5) == narrative)
                return record;
        }
        return {};
    }
};

} // namespace

TEST_F(ProblemScenarioTest, ADemoPatientsProblemIsAddedEditedAndDeletedThroughItsFormsFromTheKeyboard)
{
    QWidget *control = open(problemList);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    // The demo patient's problems, with their notes, the first load asked once.
    ASSERT_EQ(grid->rows(), 6);
    const int diabetes = rowOf(grid, QStringLiteral("DIABETES MELLITUS TYPE II"));
    ASSERT_GT(diabetes, 0);
    EXPECT_EQ(grid->textMatrix(diabetes, colID), QStringLiteral("DC-1"));
    EXPECT_EQ(grid->textMatrix(diabetes, colStatus), QStringLiteral("Active"));
    EXPECT_EQ(grid->textMatrix(diabetes, colNotes), QStringLiteral("CHECK A1C EVERY 3 MONTHS; FOOT EXAM EVERY YEAR"));
    EXPECT_EQ(grid->textMatrix(diabetes, colICDName), QStringLiteral("250.00 - DIABETES MELLITUS TYPE II WITHOUT COMPLICATION"));
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("FATHER: CORONARY ARTERY DISEASE")), colStatus), QStringLiteral("Family History"));
    EXPECT_EQ(calls(QStringLiteral("TAVPROB GET")), 1);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PRB")));

    // Add: the next ID comes from the server; the narrative and the new problem's note typed.
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(child<QLabel>(&form, "lblFacility")->text(), QStringLiteral("DC-"));
        EXPECT_EQ(child<QLineEdit>(&form, "txtProbNum")->text(), QStringLiteral("6"));
        press(&form, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("txtNarrative"));
        type(QStringLiteral("LOW BACK PAIN"));
        child<QPlainTextEdit>(&form, "txtNotes")->setFocus();
        type(QStringLiteral("WORSE WHEN SITTING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(prompts.unused().isEmpty());
    const QString added = stored(QStringLiteral("LOW BACK PAIN"));
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(added.startsWith(QStringLiteral("DC-6^^.9999^")));
    EXPECT_EQ(added.section(QLatin1Char('^'), 10, 10), QStringLiteral("WORSE WHEN SITTING"));
    // The add reloads nothing itself: the server's event brings the new problem.
    EXPECT_EQ(rowOf(grid, QStringLiteral("LOW BACK PAIN")), 0);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("LOW BACK PAIN")) > 0; }));
    const int row = rowOf(grid, QStringLiteral("LOW BACK PAIN"));
    EXPECT_EQ(grid->textMatrix(row, colNotes), QStringLiteral("WORSE WHEN SITTING"));
    EXPECT_EQ(grid->textMatrix(row, colProvider), QStringLiteral("Demo, User"));

    // Edit: a note added on the form, the status changed to inactive with the arrow keys.
    grid->setFocus();
    grid->setRow(row);
    prompts.onForm(QStringLiteral("frmAddNote"), [](QDialog &note) {
        ASSERT_TRUE(activate(&note));
        type(QStringLiteral("PHYSICAL THERAPY TWICE A WEEK"));
        EXPECT_TRUE(pressButton(&note, Qt::Key_O));
    });
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *notes = child<zv::grid::Grid>(&form, "fgNotes");
        ASSERT_EQ(notes->rows(), 2);
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        ASSERT_EQ(notes->rows(), 3);
        EXPECT_EQ(notes->textMatrix(2, 3), QStringLiteral("PHYSICAL THERAPY TWICE A WEEK"));
        ASSERT_TRUE(activate(&form)); // back from the note form
        press(&form, Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("optStatus(1)"));
        press(&form, Qt::Key_Right); // the status beside it
        EXPECT_TRUE(child<QRadioButton>(&form, "optStatus(2)")->isChecked());
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    const int getsBeforeEdit = calls(QStringLiteral("TAVPROB GET"));
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("LOW BACK PAIN")).section(QLatin1Char('^'), 7, 7), QStringLiteral("I"));
    // The command's own refresh shows the change, and the events of the note and the save reload it again.
    int edited = rowOf(grid, QStringLiteral("LOW BACK PAIN"));
    ASSERT_GT(edited, 0);
    EXPECT_EQ(grid->textMatrix(edited, colStatus), QStringLiteral("Inactive"));
    EXPECT_EQ(grid->textMatrix(edited, colNotes), QStringLiteral("WORSE WHEN SITTING; PHYSICAL THERAPY TWICE A WEEK"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVPROB GET")) > getsBeforeEdit + 1; }));
    EXPECT_GT(rowOf(grid, QStringLiteral("LOW BACK PAIN")), 0);

    // Delete: asked first, stored on the server, gone from the list.
    grid->setRow(rowOf(grid, QStringLiteral("LOW BACK PAIN")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("DC-6 - LOW BACK PAIN"), QStringLiteral("Delete Problem?"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(stored(QStringLiteral("LOW BACK PAIN")).isEmpty());
    EXPECT_EQ(rowOf(grid, QStringLiteral("LOW BACK PAIN")), 0);
    EXPECT_EQ(grid->rows(), 6);
    const int getsAfterDelete = calls(QStringLiteral("TAVPROB GET"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVPROB GET")) > getsAfterDelete; }));
    EXPECT_EQ(grid->rows(), 6);
}

TEST_F(ProblemScenarioTest, WhatTheServerRefusesIsShownAndTheFormKeepsTheEntries)
{
    QWidget *control = open(problemList);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);

    // The ID of another problem: the server's ID check refuses it, nothing is stored.
    prompts.onForm(QStringLiteral("frmAddProblem"), [this](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *number = child<QLineEdit>(&form, "txtProbNum");
        number->setFocus();
        number->selectAll();
        type(QStringLiteral("2"));
        press(&form, Qt::Key_N, Qt::AltModifier);
        type(QStringLiteral("KNEE PAIN"));
        prompts.answer(zv::ui::IDOK, QStringLiteral("DC-2 is in use"), QStringLiteral("Invalid ID"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(child<QPlainTextEdit>(&form, "txtNarrative")->toPlainText(), QStringLiteral("KNEE PAIN"));
        press(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(stored(QStringLiteral("KNEE PAIN")).isEmpty());
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 0);
}

TEST_F(ProblemScenarioTest, AChangeInOneTabReachesTheListInTheOtherThroughTheServersEvent)
{
    QWidget *first = open(problemList);
    QWidget *second = open(problemList);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(window->tabControls->tabText(1), problemList + QStringLiteral(" (2)"));
    auto *firstGrid = child<zv::grid::Grid>(first, "fgData");
    auto *secondGrid = child<zv::grid::Grid>(second, "fgData");
    ASSERT_EQ(firstGrid->rows(), 6);
    ASSERT_EQ(secondGrid->rows(), 6);

    // Deleted in the second tab: its own refresh shows it at once, the first hears the event.
    secondGrid->setFocus();
    secondGrid->setRow(rowOf(secondGrid, QStringLiteral("TOBACCO USE")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("TOBACCO USE"), QStringLiteral("Delete Problem?"));
    ASSERT_TRUE(pressButton(second, Qt::Key_D));
    EXPECT_EQ(secondGrid->rows(), 5);
    EXPECT_EQ(firstGrid->rows(), 6);
    ASSERT_TRUE(pollUntil([&] { return firstGrid->rows() == 5; }));
    EXPECT_EQ(rowOf(firstGrid, QStringLiteral("TOBACCO USE")), 0);
}

TEST_F(ProblemScenarioTest, ARefusedNoteKeepsTheFormOpenAndTheKeysThatFollowGoIntoIt)
{
    QWidget *control = open(problemList);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);

    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        press(&form, Qt::Key_N, Qt::AltModifier);
        type(QStringLiteral("NECK PAIN"));
        auto *note = child<QPlainTextEdit>(&form, "txtNotes");
        note->setFocus();
        type(QStringLiteral("ab"));
        // Refused before anything is stored; the focus waits in the note.
        prompts.answer(zv::ui::IDOK, QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("txtNotes"));
        EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 0);
        // The user goes on typing: Ctrl+A and the keys after it reach the note, not the list.
        press(&form, Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("STIFF IN THE MORNING"));
        EXPECT_EQ(note->toPlainText(), QStringLiteral("STIFF IN THE MORNING"));
        EXPECT_TRUE(grid->selectedRows().isEmpty());
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(stored(QStringLiteral("NECK PAIN")).section(QLatin1Char('^'), 10, 10), QStringLiteral("STIFF IN THE MORNING"));
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 0);
}

// "Set as Today's POV" files the problems' own onsets, imprecise ones too (a month and year, a
// year), and asks before it files a personal or family history as the patient's diagnosis.
TEST_F(ProblemScenarioTest, SetAsTodaysPovAsksFirstForHistoriesAndFilesImpreciseOnsets)
{
    QWidget *control = open(problemList);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);
    const int before = int(demo.diagnoses().records(456).size());
    grid->setFocus();
    grid->selectNone();
    for (const char *narrative : {"ESSENTIAL HYPERTENSION", "TOBACCO USE", "APPENDECTOMY AT AGE 12", "FATHER: CORONARY ARTERY DISEASE"})
        grid->setRowSelected(rowOf(grid, QString::fromLatin1(narrative)), true);
    // The demo visit holds the hypertension already: asked, and Yes adds it again.
    prompts.answer(zv::ui::IDYES, QStringLiteral("401.9 - HYPERTENSION, WELL CONTROLLED is already a diagnosis of this visit. Add it again?"),
                   QStringLiteral("Diagnosis Already on the Visit"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("APPENDECTOMY AT AGE 12 is personal history"), QStringLiteral("Set as Today's POV"));
    prompts.answer(zv::ui::IDNO, QStringLiteral("FATHER: CORONARY ARTERY DISEASE is family history"), QStringLiteral("Set as Today's POV"));
    ASSERT_TRUE(pressButton(control, Qt::Key_S));
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 3);
    QStringList onsets;
    QStringList narratives;
    const QStringList records = demo.diagnoses().records(456);
    for (qsizetype i = before; i < records.size(); ++i) {
        narratives << records[i].section(QLatin1Char('^'), 6, 6);
        onsets << records[i].section(QLatin1Char('^'), 8, 8);
    }
    EXPECT_EQ(narratives, (QStringList{"ESSENTIAL HYPERTENSION", "TOBACCO USE", "APPENDECTOMY AT AGE 12"}));
    EXPECT_EQ(onsets, (QStringList{"05/2020", "1998", ""}));
}
