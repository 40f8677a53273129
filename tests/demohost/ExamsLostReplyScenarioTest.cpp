// The exams control in zvDemoHost when the connection drops after the demo server ran a store
// or a delete: the broker reconnects, the command reads back what the server holds, says so,
// and nothing is stored twice.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavExams/ExamRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

using KepTavExams::ExamRecord;
using zv::testkit::Fault;

class ExamsLostReplyScenario : public DemoScenario
{
protected:
    // The next call of Rpc is run by the server, then its connection closes before the reply;
    // the user reconnects, and the command is told what stands by Told.
    void loseReplyOf(const QString &rpc, const QString &told)
    {
        server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, told, modShared::LostReplyTitle());
    }
    int alcoholScreenings() { return int(demo.exams().records(7).filter(QStringLiteral("E^ALCOHOL SCREENING^")).size()); }
    static int rowOf(const zv::grid::Grid *grid) { return std::max(0, grid->findRow(QStringLiteral("ALCOHOL SCREENING"), ExamRecord::ColExam)); }
};

} // namespace

TEST_F(ExamsLostReplyScenario, AnExamItsChangeAndItsDeleteAreEachDoneOnce)
{
    QWidget *control = open(QStringLiteral("KepTavExams.tavExams"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_EQ(alcoholScreenings(), 0);

    // Add: stored, its reply lost; the form closes as saved.
    loseReplyOf(QStringLiteral("TAVVEXAM SET"), QStringLiteral("The server did not answer, but the ALCOHOL SCREENING exam is on file."));
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *types = child<zv::grid::Grid>(&form, "fgExams");
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
    });
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *result = child<QComboBox>(&form, "cboResult");
        result->setCurrentIndex(result->findText(QStringLiteral("NEGATIVE")));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_EQ(alcoholScreenings(), 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid) > 0; }));

    // Edit: another result, stored, its reply lost.
    grid->setFocus();
    grid->setRow(rowOf(grid));
    loseReplyOf(QStringLiteral("TAVVEXAM SET"), QStringLiteral("The server did not answer, but the ALCOHOL SCREENING exam is on file."));
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *result = child<QComboBox>(&form, "cboResult");
        result->setCurrentIndex(result->findText(QStringLiteral("POSITIVE")));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(alcoholScreenings(), 1);
    EXPECT_EQ(demo.exams().records(7).filter(QStringLiteral("E^ALCOHOL SCREENING^")).value(0).section(u'^', 3, 3), QStringLiteral("POSITIVE"));

    // Delete: done, its reply lost; the list read again no longer shows it.
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid) > 0 && grid->textMatrix(rowOf(grid), ExamRecord::ColResult) == QLatin1String("POSITIVE"); }));
    grid->setRow(rowOf(grid));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the ALCOHOL SCREENING exam?"));
    loseReplyOf(QStringLiteral("TAVVEXAM DEL"), QStringLiteral("The server did not answer, but the ALCOHOL SCREENING exam was deleted."));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_EQ(alcoholScreenings(), 0);
    EXPECT_EQ(rowOf(grid), 0);
}
