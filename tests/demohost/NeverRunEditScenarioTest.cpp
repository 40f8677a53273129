// Edits of one field alone whose request reaches the demo server's socket and is never run (the
// connection closes before the server reads it), in zvDemoHost through the real broker: an
// education event's level of understanding (GOOD to FAIR) and its training (Individual to
// Group), a problem's onset date and a diagnosis's Injury box. Each is read back as not on
// file, the form keeps the entries, the server holds the record as it was, and the next Save
// stores the edit once.

#include "LostReplyDemo.h"

#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class NeverRunEditScenario : public LostReplyDemo
{
protected:
    // The row whose column holds Text (letter case aside), 0 when none.
    static int rowOf(const zv::grid::Grid *grid, int col, const QString &text)
    {
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, col).compare(text, Qt::CaseInsensitive) == 0)
                return r;
        }
        return 0;
    }
    static void click(QWidget *button) { QTest::keyClick(button, Qt::Key_Space); }

    // The demo patient's education event 1 (DM-DIET at the open visit), and the lines of the
    // open visit's diagnoses and of the patient's problems as the server lists them.
    QString dietEvent()
    {
        for (const QString &event : demo.education().events(7)) {
            if (event.section(u'^', 13, 13) == QLatin1String("1"))
                return event;
        }
        return {};
    }
};

} // namespace

TEST_F(NeverRunEditScenario, AnEducationEditOfTheLevelOrTheTrainingAloneThatNeverRanIsNotOnFile)
{
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    const QString before = dietEvent();
    ASSERT_EQ(before.section(u'^', 2, 2), QStringLiteral("GOOD"));
    ASSERT_EQ(before.section(u'^', 4, 4), QStringLiteral("INDIVIDUAL"));
    const QString notOnFile = QStringLiteral("education event is not on file: nothing was stored. You can save it again.");

    // GOOD to FAIR, never run: not on file, the form stays; the next Save stores it.
    grid->setFocus();
    grid->setRow(rowOf(grid, 1, QStringLiteral("Dm-Diet")));
    ASSERT_GT(grid->row(), 0);
    neverRunNext(QStringLiteral("TAVVPED SET"), notOnFile);
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *level = child<QComboBox>(&form, "cboComp");
        level->setCurrentIndex(level->findText(QStringLiteral("FAIR")));
        click(child<QPushButton>(&form, "cmdOK"));
        EXPECT_TRUE(form.isVisible()) << "the entries are kept for another Save";
        EXPECT_EQ(dietEvent(), before) << "never run";
        click(child<QPushButton>(&form, "cmdOK"));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SET")), 1) << "the server read the second Save's only";
    EXPECT_EQ(dietEvent().section(u'^', 2, 2), QStringLiteral("FAIR"));

    // Individual to Group, never run: not on file; cancelled, the event stays individual.
    const QString fair = dietEvent();
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, 1, QStringLiteral("Dm-Diet")) > 0; }));
    grid->setRow(rowOf(grid, 1, QStringLiteral("Dm-Diet")));
    neverRunNext(QStringLiteral("TAVVPED SET"), notOnFile);
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        click(child<QRadioButton>(&form, "optType(1)"));
        ASSERT_TRUE(child<QRadioButton>(&form, "optType(1)")->isChecked());
        click(child<QPushButton>(&form, "cmdOK"));
        EXPECT_TRUE(form.isVisible());
        click(child<QPushButton>(&form, "cmdCancel"));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SET")), 1);
    EXPECT_EQ(dietEvent(), fair);
}

TEST_F(NeverRunEditScenario, AProblemEditOfTheOnsetDateAloneThatNeverRanIsNotOnFile)
{
    QWidget *control = open(KepTavProblem::tavProblemProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_GT(grid->rows(), 1);
    grid->setFocus();
    grid->setRow(1);
    const QString narrative = grid->textMatrix(1, KepTavProblem::colNarrative);
    const QStringList before = demo.problems().problems(7);
    neverRunNext(QStringLiteral("TAVPROB SET"),
                 QStringLiteral("The server did not answer, and the change of the problem ") + narrative
                     + QStringLiteral(" is not on file: nothing was stored. You can save it again."));
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *date = child<QLineEdit>(child<QWidget>(&form, "zvDat"), "txtDate");
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("05/20/2015"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_TRUE(form.isVisible()) << "the entries are kept for another Save";
        EXPECT_EQ(demo.problems().problems(7), before) << "never run";
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1) << "the server read the second Save's only";
    int changed = 0;
    for (const QString &record : demo.problems().problems(7))
        changed += record.section(u'^', 5, 5) == narrative && record.section(u'^', 8, 8) == QStringLiteral("05/20/2015");
    EXPECT_EQ(changed, 1) << qPrintable(demo.problems().problems(7).join(u'|'));
}

TEST_F(NeverRunEditScenario, ADiagnosisEditOfTheInjuryBoxAloneThatNeverRanIsNotOnFile)
{
    QWidget *control = open(QStringLiteral("KepTavVPOV.tavVPOV"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    const int row = rowOf(grid, 1, QStringLiteral("Seasonal Flu Vaccine"));
    ASSERT_GT(row, 0);
    grid->setFocus();
    grid->setRow(row);
    const QStringList before = demo.diagnoses().records(456);
    neverRunNext(QStringLiteral("TAVVPOV SET"), QStringLiteral("The server did not answer, and the change of the diagnosis "));
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &form) {
        auto *injury = child<QCheckBox>(&form, "chkInjury");
        ASSERT_FALSE(injury->isChecked());
        QTest::mouseClick(injury, Qt::LeftButton, {}, QPoint(6, injury->height() / 2));
        ASSERT_TRUE(injury->isChecked());
        click(child<QPushButton>(&form, "cmdOK"));
        EXPECT_TRUE(form.isVisible()) << "the entries are kept for another Save";
        EXPECT_EQ(demo.diagnoses().records(456), before) << "never run";
        click(child<QPushButton>(&form, "cmdCancel"));
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    const QStringList shown = prompts.messages();
    EXPECT_TRUE(shown.filter(QStringLiteral("is not on file: nothing was stored.")).size() == 1) << qPrintable(shown.join(u'|'));
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 0);
    EXPECT_EQ(demo.diagnoses().records(456), before);
}
