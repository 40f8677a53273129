// The diagnosis history as its user meets it in zvDemoHost on the demo server: made by its
// ProgID, the demo patient's earlier diagnoses loaded, one copied onto the open visit and one
// put on the problem list from the keyboard, and the server's event bringing the change back.

#include "DemoScenario.h"

#include "Objects/tavPovHistory/PovHistoryClassIds.h"
#include "platform/grid/Grid.h"

#include <QPushButton>
#include <QTest>

namespace {

class PovHistoryScenarioTest : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &narrative) { return std::max(0, grid->findRow(narrative, 1)); }
};

} // namespace

TEST_F(PovHistoryScenarioTest, AnEarlierDiagnosisIsCopiedOntoTheOpenVisitAndThePatientsEventReloads)
{
    QWidget *control = open(KepTavPovHistory::ids::tavPovHistoryProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *addPov = child<QPushButton>(control, "cmdAddPov");
    auto *addPL = child<QPushButton>(control, "cmdAddPL");
    ASSERT_TRUE(grid && addPov && addPL);
    // The earlier visits' diagnoses; the open visit's own are left out.
    ASSERT_EQ(grid->rows(), 6);
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV RECENT")), 1);
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVPOV RECENT")).value(0), QStringLiteral("7^100"));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.POV")));
    const int cough = rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH"));
    ASSERT_GT(cough, 0);
    EXPECT_EQ(grid->textMatrix(cough, 3), QStringLiteral("Cough"));

    // The row chosen from the keyboard, then "Set as Today's POV" by its mnemonic.
    grid->setFocus();
    grid->setRow(cough);
    EXPECT_TRUE(addPov->isEnabled());
    ASSERT_TRUE(pressButton(control, Qt::Key_S));
    const auto diagnoses = demo.diagnoses().diagnoses(456);
    ASSERT_EQ(diagnoses.size(), 4);
    EXPECT_EQ(diagnoses.last().icdIen, 13);
    EXPECT_EQ(diagnoses.last().narrative, QStringLiteral("PERSISTENT DRY COUGH"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVPOV RECENT")) == 2; })) << "the patient's event reloads";
    EXPECT_EQ(grid->row(), rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH"))) << "the row stays current";
    EXPECT_EQ(grid->rows(), 6);

    // Add to PL puts the row on the problem list.
    const qsizetype problems = demo.problems().problems(7).size();
    QTest::keyClick(addPL, Qt::Key_Space);
    EXPECT_EQ(demo.problems().problems(7).size(), problems + 1);
}
