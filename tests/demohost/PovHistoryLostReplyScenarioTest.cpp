// The diagnosis history in zvDemoHost on the demo server, its two stores losing their replies
// with the connection: an earlier diagnosis set as today's and put on the problem list are
// each read back after the reconnection and said so, the demo server holds each once, and the
// problem list asks before the same diagnosis goes on it again.

#include "LostReplyDemo.h"

#include "Objects/tavPovHistory/PovHistoryClassIds.h"
#include "platform/grid/Grid.h"

#include <QPushButton>
#include <QTest>

namespace {

class PovHistoryLostReplyScenario : public LostReplyDemo
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &narrative) { return std::max(0, grid->findRow(narrative, 1)); }
    int onVisit(int icdIen)
    {
        int n = 0;
        for (const auto &d : demo.diagnoses().diagnoses(456))
            n += d.icdIen == icdIen;
        return n;
    }
    int problemsNamed(const QString &narrative)
    {
        int n = 0;
        for (const QString &record : demo.problems().problems(7))
            n += record.section(u'^', 5, 5) == narrative;
        return n;
    }
};

} // namespace

TEST_F(PovHistoryLostReplyScenario, TodaysDiagnosisAndTheProblemWhoseRepliesAreLostAreEachStoredOnce)
{
    QWidget *control = open(KepTavPovHistory::ids::tavPovHistoryProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    const int cough = rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH"));
    ASSERT_GT(cough, 0);
    grid->setFocus();
    grid->setRow(cough);

    loseNextReply(QStringLiteral("TAVVPOV SET"),
                  QStringLiteral("The server did not answer, but the diagnosis PERSISTENT DRY COUGH is on file."));
    QTest::keyClick(child<QPushButton>(control, "cmdAddPov"), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(onVisit(13), 1);

    grid->setRow(rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH")));
    loseNextReply(QStringLiteral("TAVPROB SET"),
                  QStringLiteral("The server did not answer, but the problem PERSISTENT DRY COUGH is on file."));
    QTest::keyClick(child<QPushButton>(control, "cmdAddPL"), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(problemsNamed(QStringLiteral("PERSISTENT DRY COUGH")), 1);

    // Made again, the problem list asks first; No keeps it once.
    grid->setRow(rowOf(grid, QStringLiteral("PERSISTENT DRY COUGH")));
    prompts.answer(zv::ui::IDNO, QStringLiteral("PERSISTENT DRY COUGH is already on the problem list. Add it again?"),
                   QStringLiteral("Problem Already on the List"));
    QTest::keyClick(child<QPushButton>(control, "cmdAddPL"), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(problemsNamed(QStringLiteral("PERSISTENT DRY COUGH")), 1);
}
