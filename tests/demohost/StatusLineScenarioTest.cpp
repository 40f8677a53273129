// The status line as its user reads it in zvDemoHost with several controls open: a command's
// word stays through the reloads its change brings to the other controls, and goes once what
// it names is changed again.

#include "DemoScenario.h"

#include "Objects/tavPovHistory/PovHistoryClassIds.h"
#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavVPOV/VPovClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace {

class StatusLineScenario : public DemoScenario
{
protected:
    QString line() const { return window->statusBar()->currentMessage(); }
    zv::grid::Grid *gridOf(int tab) const
    {
        zv::com::OleControlSite *site = window->siteAt(tab);
        return site && site->widget() ? site->widget()->findChild<zv::grid::Grid *>(QStringLiteral("fgData")) : nullptr;
    }
    // The row whose column col reads text, in any case; 0 when none.
    static int rowOf(const zv::grid::Grid *grid, const QString &text, int col)
    {
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, col).compare(text, Qt::CaseInsensitive) == 0)
                return r;
        }
        return 0;
    }
};

} // namespace

TEST_F(StatusLineScenario, ACommandsWordStaysThroughTheOtherControlsReloadsAndGoesWhenWhatItNamesChanges)
{
    ASSERT_TRUE(show(KepTavProblem::tavProblemProgId()));
    ASSERT_TRUE(show(KepTavVPOV::ids::tavVPOVProgId()));
    QWidget *history = open(KepTavPovHistory::ids::tavPovHistoryProgId());
    ASSERT_TRUE(history);
    auto *grid = child<zv::grid::Grid>(history, "fgData");
    auto *addPov = child<QPushButton>(history, "cmdAddPov");
    auto *addPL = child<QPushButton>(history, "cmdAddPL");
    zv::grid::Grid *visitGrid = gridOf(1);
    ASSERT_TRUE(grid && addPov && addPL && visitGrid);

    // Add to PL: the problem list hears of it and reloads, and the word stays to be read.
    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH"), 1));
    QTest::keyClick(addPL, Qt::Key_Space);
    ASSERT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    const int problemLoads = calls(QStringLiteral("TAVPROB GET"));
    const QString onTheList = line();
    EXPECT_TRUE(onTheList.startsWith(QStringLiteral("Added to the problem list: "))) << onTheList.toStdString();
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVPROB GET")) > problemLoads; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(line(), onTheList) << "the problem list's reload took the line";

    // Set as Today's POV: the visit's diagnoses reload, and the word stays.
    const int visitRows = visitGrid->rows();
    grid->setRow(rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH"), 1));
    QTest::keyClick(addPov, Qt::Key_Space);
    const QString onTheVisit = line();
    EXPECT_TRUE(onTheVisit.startsWith(QStringLiteral("Added to today's visit: "))) << onTheVisit.toStdString();
    ASSERT_TRUE(pollUntil([&] { return visitGrid->rows() == visitRows + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(line(), onTheVisit) << "the visit's reload took the line";

    // The diagnosis it names deleted in the visit's diagnoses: the word goes with it.
    window->findChild<QTabWidget *>(QStringLiteral("tabControls"))->setCurrentIndex(1);
    QWidget *visit = window->siteAt(1)->widget();
    auto *remove = child<QPushButton>(visit, "cmd(2)");
    ASSERT_TRUE(remove);
    const int added = rowOf(visitGrid, QStringLiteral("Persistent Dry Cough"), 1);
    ASSERT_GT(added, 0);
    visitGrid->setRow(added);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"));
    QTest::keyClick(remove, Qt::Key_Space);
    ASSERT_TRUE(pollUntil([&] { return visitGrid->rows() == visitRows; }));
    QCoreApplication::processEvents();
    EXPECT_NE(line(), onTheVisit);
    EXPECT_FALSE(line().startsWith(QStringLiteral("Added to"))) << line().toStdString();
}
