// The health factors control as its user meets it in zvDemoHost on the demo server: made by
// ProgID, the patient's health factors loaded, one added, one changed and one deleted through
// its form from the keyboard, and the server's event coming back over the broker.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString healthFactorControl = QStringLiteral("KepTavHealthFactors.tavHF");
constexpr int ColHealthFactor = 1, ColComment = 8;
constexpr int TypeColCategory = 0, TypeColItems = 3;

class HealthFactorsScenario : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &factor)
    {
        return std::max(0, grid->findRow(factor, ColHealthFactor));
    }
};

} // namespace

TEST_F(HealthFactorsScenario, AFactorIsAddedChangedAndDeletedAndThePatientsEventReloadsThem)
{
    ASSERT_TRUE(show(healthFactorControl));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && add);
    ASSERT_EQ(grid->rows() - 1, 3);
    EXPECT_GT(rowOf(grid, QStringLiteral("Previous Smoker")), 0);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.HF")));

    // Add: the category opened with the Right key, the factor chosen, a comment, Add.
    prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Health Factor"));
        auto *types = form.findChild<zv::grid::Grid *>(QStringLiteral("fgHF"));
        ASSERT_TRUE(types);
        types->setFocus();
        const int alcohol = types->findRow(u"ALCOHOL", TypeColCategory);
        ASSERT_GT(alcohol, 0);
        types->setRow(alcohol);
        QTest::keyClick(types, Qt::Key_Right);
        const int none = types->findRow(u"NO ALCOHOL USE", TypeColItems);
        ASSERT_TRUE(types->isRowVisible(none));
        types->setRow(none);
        auto *comment = form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"));
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("since 2019^"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(demo.healthFactors().healthFactors(7).size(), 4);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("No Alcohol Use")) > 0; })) << "the patient's event reloads";
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("No Alcohol Use")), ColComment), QStringLiteral("since 2019"));

    // Edit a factor of an older visit from the keyboard: its comment emptied is cleared.
    grid->setRow(rowOf(grid, QStringLiteral("Read")));
    prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Health Factor"));
        auto *types = form.findChild<zv::grid::Grid *>(QStringLiteral("fgHF"));
        ASSERT_TRUE(types && types->row() > 0);
        EXPECT_EQ(types->textMatrix(types->row(), TypeColItems), QStringLiteral("READ"));
        auto *comment = form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"));
        EXPECT_EQ(comment->toPlainText(), QStringLiteral("PREFERS LARGE PRINT"));
        comment->clear();
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(pollUntil([&] {
        const int read = rowOf(grid, QStringLiteral("Read"));
        return read > 0 && grid->textMatrix(read, ColComment).isEmpty();
    }));
    EXPECT_EQ(grid->row(), rowOf(grid, QStringLiteral("Read")));

    // Delete the new one, after the question.
    grid->setRow(rowOf(grid, QStringLiteral("No Alcohol Use")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd(2)")), Qt::Key_Space);
    EXPECT_EQ(demo.healthFactors().healthFactors(7).size(), 3);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("No Alcohol Use")) == 0; }));
    EXPECT_EQ(grid->rows() - 1, 3);
}
