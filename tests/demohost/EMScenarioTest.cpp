// The E&M control as its user meets it in zvDemoHost on the demo server: made by its ProgID
// beside the visit services control, the demo visit's office visit level checked, another
// level stored and removed from the keyboard, critical-care minutes typed, and the services
// control's event showing each change.

#include "DemoScenario.h"

#include "Objects/tavEvalMgt/EMClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

class EMScenarioTest : public DemoScenario
{
protected:
    QString checks(const zv::grid::Grid *grid) const
    {
        QString out;
        for (int r = 1; r < grid->rows(); ++r)
            out += grid->cellChecked(r, 0) == zv::grid::CheckState::Checked ? u'1' : u'0';
        return out;
    }
    QList<int> codes()
    {
        QList<int> out;
        for (const auto &s : demo.services().services(456))
            out << s.code;
        return out;
    }
};

} // namespace

TEST_F(EMScenarioTest, ALevelIsStoredAndRemovedAndShowsInTheVisitServices)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *services = find<zv::grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(services);
    const int serviceRows = services->rows();
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QListWidget>(control, "lstType");
    ASSERT_TRUE(grid && types);
    EXPECT_EQ(types->currentItem()->text(), QStringLiteral("Office Visit"));
    EXPECT_TRUE(child<QRadioButton>(control, "opt(1)")->isChecked()) << "the demo patient has earlier visits";
    EXPECT_EQ(checks(grid), QStringLiteral("00100")) << "the visit's 99213";
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVCPT GET")).last(), QStringLiteral("7^^456^MEDICAL"));

    // Space on the box of 99214: stored, and 99213 goes.
    grid->setFocus();
    grid->setRow(4);
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(checks(grid), QStringLiteral("00010"));
    EXPECT_TRUE(codes().contains(99214));
    EXPECT_FALSE(codes().contains(99213));
    ASSERT_TRUE(pollUntil([&] { return services->findRow(u"99214", 0) > 0; })) << "the services control's event";
    EXPECT_EQ(services->findRow(u"99213", 0), -1);
    EXPECT_EQ(services->rows(), serviceRows);
    // The new level holds what the office visit held: its diagnosis, principal flag and modifier.
    const int level = services->findRow(u"99214", 0);
    EXPECT_EQ(services->textMatrix(level, 3), QStringLiteral("Diabetes Mellitus Type II Without Complication"));
    EXPECT_EQ(services->textMatrix(level, 4), QStringLiteral("Y"));
    EXPECT_TRUE(services->textMatrix(level, 5).startsWith(QStringLiteral("25 - "))) << services->textMatrix(level, 5).toStdString();

    // Space again removes it.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(checks(grid), QStringLiteral("00000"));
    EXPECT_FALSE(codes().contains(99214));
    ASSERT_TRUE(pollUntil([&] { return services->findRow(u"99214", 0) == -1; }));

    // Critical care: the box opens the minutes; 80 minutes store 99291 and one 99292.
    types->setCurrentItem(types->findItems(QStringLiteral("Other ER Services"), Qt::MatchExactly).value(0));
    grid->setFocus();
    grid->setRow(1);
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Space);
    auto *minutes = grid->findChild<QLineEdit *>();
    ASSERT_TRUE(minutes && grid->isEditing());
    QTest::keyClicks(minutes, QStringLiteral("80"));
    QTest::keyClick(minutes, Qt::Key_Return);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !grid->isEditing(); }));
    EXPECT_EQ(grid->textMatrix(1, 4), QStringLiteral("99291, 99292 x 1"));
    EXPECT_TRUE(codes().contains(99291));
    EXPECT_TRUE(codes().contains(99292));
    ASSERT_TRUE(pollUntil([&] { return services->findRow(u"99292", 0) > 0; }));

    // Cleared after the question: both entries go.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to delete this record?"));
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(codes().contains(99291));
    EXPECT_FALSE(codes().contains(99292));
    EXPECT_EQ(checks(grid), QStringLiteral("00"));
}
