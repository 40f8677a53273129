/*
 * Works the visit diagnosis control from the keyboard and checks both ends of each step: the grid
 * the user sees and the diagnoses and education events the demo server stores. One entry goes
 * through its whole life, added, edited and deleted, so each stage depends on the one before.
 * Forms and questions are scripted on prompts before the key press that opens them. The store is
 * read straight after that key press, while the grid is polled for, because it reloads when the
 * visit's event arrives.
 */
#include "DemoScenario.h"

#include "host/DemoSession.h"
#include "platform/com/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

class DemoDiagnosisScenario : public DemoScenario
{
protected:
    // The grid row of a narrative, 0 when none.
    int rowOf(grid::Grid *grid, const QString &narrative)
    {
        // Row 0 is skipped, which leaves 0 free to mean "not found". Case is ignored, so a
        // narrative typed as "Dry cough at night" is also found as "Dry Cough At Night".
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, 1).compare(narrative, Qt::CaseInsensitive) == 0)
                return r;
        }
        return 0;
    }
};

} // namespace

TEST_F(DemoDiagnosisScenario, TheVisitDiagnosesAreAddedEditedAndDeletedThroughTheFormsAndTheVisitEventReloads)
{
    // The list comes with the demo visit's Committed, which the host sends once the control
    // is shown.
    ASSERT_TRUE(show(QStringLiteral("KepTavVPOV.tavVPOV")));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    auto *remove = find<QPushButton>(QStringLiteral("cmd(2)"));
    ASSERT_TRUE(grid && add && remove);
    // The heading row and three diagnoses; later counts build on this, 5 rows with the added entry
    // and 4 again after the delete.
    ASSERT_EQ(grid->rows(), 4);
    EXPECT_EQ(grid->textMatrix(1, 4), QStringLiteral("Primary"));
    EXPECT_EQ(grid->textMatrix(1, 2), QStringLiteral("250.00"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("VISIT.456.POV")));

    // Add: a typed text looked up in the lexicon, chosen and saved, all from the keyboard.
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
        auto *rows = lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup"));
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->rows(), 2);
        EXPECT_EQ(rows->textMatrix(1, 1), QStringLiteral("786.2"));
        QTest::keyClick(lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect")), Qt::Key_Space);
    });
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add POV for Current Visit"));
        auto *icd = form.findChild<QLineEdit *>(QStringLiteral("txtIcd"));
        QTest::keyClicks(icd, QStringLiteral("cough"));
        QTest::keyClick(icd, Qt::Key_Return); // the "..." button is the default
        // The key press above returns only after the lookup has opened, been answered and closed,
        // so the chosen text can be read without waiting.
        EXPECT_EQ(icd->text(), QStringLiteral("Cough"));
        EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->toPlainText(), QStringLiteral("Cough"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(demo.diagnoses().diagnoses(456).size(), 4);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).last().icdIen, 13);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() == 5; })) << "the visit's event reloads the list";
    // The row is looked up because the reload decides where the new entry lands; the check after
    // it stops the test before row 0 could be used as a match.
    const int cough = rowOf(grid, QStringLiteral("Cough"));
    ASSERT_GT(cough, 0);
    EXPECT_EQ(grid->textMatrix(cough, 4), QStringLiteral("Secondary"));

    // Edit: Enter on the row opens it; a new narrative is stored on the same entry.
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit POV"));
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtIcd"))->text(), QStringLiteral("786.2 - COUGH"));
        auto *narrative = form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"));
        // Selecting everything makes the typed text replace the old narrative instead of being
        // added to it.
        narrative->selectAll();
        QTest::keyClicks(narrative, QStringLiteral("Dry cough at night"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    grid->setRow(cough);
    QTest::keyClick(grid, Qt::Key_Return);
    // The wait is for the narrative, since the row count stays at 5 through an edit and would tell
    // nothing about the reload.
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Dry Cough At Night")) > 0; }));
    EXPECT_EQ(grid->rows(), 5);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), 4);

    // Education documented for the diagnosis, as the education form stores it, is offered
    // for removal with it.
    const QString topic = host->session()->RPCStr(QStringLiteral("TAVVPED SETDXTOP"), com::Variant(QStringLiteral("13^101")));
    // The first piece of this reply, 1001, is the second piece of the record saved next; 7 and 456
    // in that record are the patient and the visit whose stored data this test reads.
    ASSERT_EQ(topic, QStringLiteral("1001^ICD 786.2-DIET"));
    ASSERT_EQ(host->session()->RPCStr(QStringLiteral("TAVVPED SET"),
                                      com::Variant(QStringLiteral("^1001^7^456^9^3^I^10^^Less dairy^^^^^^0"))),
              QStringLiteral("3"));
    const auto visitEvents = [&] { return demo.education().events(7).size(); };
    EXPECT_EQ(visitEvents(), 3);

    // Delete, after the questions.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"));
    prompts.answer(ui::IDYES, QStringLiteral("Do you also want to delete the following related education event?"));
    // Looked up again, as the reload after the edit may have moved the row.
    grid->setRow(rowOf(grid, QStringLiteral("Dry Cough At Night")));
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), 3);
    EXPECT_EQ(visitEvents(), 2);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() == 4; }));
    // The count alone would also fit if another row had gone, so the narrative itself must be
    // missing.
    EXPECT_EQ(rowOf(grid, QStringLiteral("Dry Cough At Night")), 0);
}
