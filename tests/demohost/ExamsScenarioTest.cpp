// The exams control as its user meets it in zvDemoHost on the demo server: made by ProgID, the
// patient's exams and refusals loaded, an exam added through the exam selection and the exam
// form, a refusal changed and exams deleted under the ownership rule, from the keyboard, and
// the server's events coming back over the broker.

#include "DemoScenario.h"

#include "Objects/tavExams/ExamRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using KepTavExams::ExamRecord;

const QString examsControl = QStringLiteral("KepTavExams.tavExams");

class ExamsScenario : public DemoScenario
{
protected:
    // The row of the exam (or refusal) with that name; 0 when none.
    static int rowOf(const zv::grid::Grid *grid, const QString &exam)
    {
        return std::max(0, grid->findRow(exam, ExamRecord::ColExam));
    }
    static QString cell(const zv::grid::Grid *grid, const QString &exam, int col)
    {
        const int row = rowOf(grid, exam);
        return row > 0 ? grid->textMatrix(row, col) : QString();
    }
};

} // namespace

TEST_F(ExamsScenario, AnExamIsAddedARefusalChangedAndExamsDeletedAndThePatientsEventsReloadThem)
{
    QWidget *control = open(examsControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->rows() - 1, 5);
    EXPECT_EQ(grid->textMatrix(1, ExamRecord::ColExam), QStringLiteral("DIABETIC FOOT EXAM")); // newest first
    EXPECT_EQ(grid->cellForeColor(1, ExamRecord::ColExam), QColor(0, 0, 255));
    EXPECT_EQ(cell(grid, QStringLiteral("DEPRESSION SCREENING"), ExamRecord::ColResult), QStringLiteral("REFUSED SERVICE"));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.XAM")));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("REFUSAL.7.EXAM")));

    // Add, and Escape in the exam selection it opens with: nothing is stored.
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        press(&form, Qt::Key_Escape);
    });
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &form) { EXPECT_FALSE(form.isVisible()); }).optional();
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_EQ(calls(QStringLiteral("TAVVEXAM SET")), 0);

    // Add: the exam picked in the selection from the keyboard, a result, a comment, Alt+A.
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *types = child<zv::grid::Grid>(&form, "fgExams");
        types->setFocus();
        QTest::keyClick(types, Qt::Key_End);
        QTest::keyClick(types, Qt::Key_Home);
        ASSERT_GT(types->row(), 0);
        EXPECT_EQ(types->textMatrix(types->row(), 1), QStringLiteral("ALCOHOL SCREENING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
    });
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Document an Exam"));
        EXPECT_TRUE(child<QRadioButton>(&form, "optType(0)")->isChecked());
        auto *result = child<QComboBox>(&form, "cboResult");
        EXPECT_EQ(focusName(), QStringLiteral("cboResult"));
        QTest::keyClick(result, Qt::Key_Down);
        QTest::keyClick(result, Qt::Key_Down);
        EXPECT_EQ(result->currentText(), QStringLiteral("POSITIVE"));
        child<QPlainTextEdit>(&form, "txtComment")->setFocus();
        type(QStringLiteral("two drinks^ a day"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_EQ(demo.exams().records(7).size(), 6);
    EXPECT_EQ(demo.exams().records(7).filter(QStringLiteral("E^ALCOHOL SCREENING^")).size(), 1);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == 6; })) << "the exam event reloads";
    EXPECT_EQ(cell(grid, QStringLiteral("ALCOHOL SCREENING"), ExamRecord::ColComment), QStringLiteral("two drinks a day"));
    EXPECT_EQ(grid->cellForeColor(rowOf(grid, QStringLiteral("ALCOHOL SCREENING")), 0), QColor(0, 0, 255));

    // Edit the refusal from the keyboard: only its own event type, another reason.
    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("DEPRESSION SCREENING")));
    prompts.onForm(QStringLiteral("frmAddExam"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_TRUE(child<QRadioButton>(&form, "optType(2)")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(&form, "optType(0)")->isEnabled());
        auto *reason = child<QComboBox>(&form, "cboResult");
        EXPECT_EQ(reason->currentText(), QStringLiteral("REFUSED SERVICE"));
        QTest::keyClick(reason, Qt::Key_Up);
        EXPECT_EQ(reason->currentText(), QStringLiteral("UNABLE TO SCREEN"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(pollUntil([&] {
        return cell(grid, QStringLiteral("DEPRESSION SCREENING"), ExamRecord::ColResult) == QStringLiteral("UNABLE TO SCREEN");
    })) << "the refusal event reloads";
    EXPECT_EQ(grid->row(), rowOf(grid, QStringLiteral("DEPRESSION SCREENING")));

    // Another provider's exam on a visit whose primary provider is not the user stays.
    grid->setRow(rowOf(grid, QStringLiteral("DIABETIC EYE EXAM")));
    prompts.answer(zv::ui::IDOK, QStringLiteral("Primary Provider: SMITH,JANE"), QStringLiteral("Cannot Delete Exam"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_EQ(calls(QStringLiteral("TAVVEXAM DEL")), 0);

    // The user's new exam goes, after the question.
    grid->setRow(rowOf(grid, QStringLiteral("ALCOHOL SCREENING")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the ALCOHOL SCREENING exam?"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_EQ(demo.exams().records(7).size(), 5);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == 5; }));
    EXPECT_EQ(rowOf(grid, QStringLiteral("ALCOHOL SCREENING")), 0);
}

// An exam had elsewhere, at a place typed under "Other": the place is kept and listed as the
// user typed it.
TEST_F(ExamsScenario, AHistoricalExamAtAnotherPlaceKeepsThePlaceAsTyped)
{
    QWidget *control = open(examsControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    const int before = grid->rows() - 1;
    const QString day = zv::testkit::demo::today().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
    prompts.onForm(QStringLiteral("frmExamLookup"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *types = child<zv::grid::Grid>(&form, "fgExams");
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
    });
    prompts.onForm(QStringLiteral("frmAddExam"), [&day](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *historical = child<QRadioButton>(&form, "optType(1)");
        historical->setFocus();
        QTest::keyClick(historical, Qt::Key_Space);
        ASSERT_TRUE(historical->isChecked());
        child<QLineEdit>(&form, "txtDate")->setFocus();
        type(day);
        auto *other = child<QRadioButton>(&form, "opt(1)");
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        child<QLineEdit>(&form, "txtLocation")->setFocus();
        type(QStringLiteral("Heart clinic"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_EQ(demo.exams().records(7).filter(QStringLiteral("^Heart clinic^")).size(), 1);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == before + 1; })) << "the exam event reloads";
    EXPECT_GT(grid->findRow(QStringLiteral("Heart clinic"), ExamRecord::ColLocation), 0);
}
