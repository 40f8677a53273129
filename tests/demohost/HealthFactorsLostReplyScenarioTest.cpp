// The health factors control in zvDemoHost when the server runs a save or a delete and the
// connection drops before its reply: the user reconnects, the control reads back what the
// step changed and says so, and the demo server holds each factor once.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString lostReplyFactorControl = QStringLiteral("KepTavHealthFactors.tavHF");
constexpr int LostReplyColFactor = 1, LostReplyColComment = 8;
constexpr int LostReplyTypeColCategory = 0, LostReplyTypeColItems = 3;

class HealthFactorsLostReplyScenario : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &factor)
    {
        return std::max(0, grid->findRow(factor, LostReplyColFactor));
    }
    // The server handles the next call of Rpc, then closes the connection instead of replying;
    // the user answers Yes to reconnect.
    void loseTheReplyOf(const QString &rpc)
    {
        server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }
    static int listed(const zv::grid::Grid *grid, const QString &factor)
    {
        int n = 0;
        for (int r = 1; r < grid->rows(); ++r)
            n += grid->textMatrix(r, LostReplyColFactor) == factor;
        return n;
    }
    int factorsNamed(const QString &name)
    {
        return int(demo.healthFactors().healthFactors(7).filter(QLatin1Char('^') + name + QLatin1Char('^')).size());
    }
};

} // namespace

TEST_F(HealthFactorsLostReplyScenario, AFactorAddedChangedAndDeletedWithItsReplyLostIsHeldOnceAndSaidSo)
{
    ASSERT_TRUE(show(lostReplyFactorControl));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && add);
    ASSERT_EQ(grid->rows() - 1, 3);

    // Add "No Alcohol Use": the server stores it, the reply is lost, the form closes on what the
    // read-back found, and no second Add can store it again.
    loseTheReplyOf(QStringLiteral("TAVVHF SET"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the NO ALCOHOL USE health factor is on file."),
                   QStringLiteral("No Reply from the Server"));
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &form) {
        auto *types = form.findChild<zv::grid::Grid *>(QStringLiteral("fgHF"));
        ASSERT_TRUE(types);
        types->setFocus();
        types->setRow(types->findRow(u"ALCOHOL", LostReplyTypeColCategory));
        QTest::keyClick(types, Qt::Key_Right);
        types->setRow(types->findRow(u"NO ALCOHOL USE", LostReplyTypeColItems));
        auto *comment = form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"));
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("since 2019"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        closed = !form.isVisible();
    });
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_TRUE(closed);
    EXPECT_EQ(calls(QStringLiteral("TAVVHF SET")), 1);
    EXPECT_EQ(factorsNamed(QStringLiteral("NO ALCOHOL USE")), 1);
    EXPECT_TRUE(host->broker().Connected());
    // The list is read again at once: the event may be lost with the connection.
    ASSERT_GT(rowOf(grid, QStringLiteral("No Alcohol Use")), 0);
    EXPECT_EQ(listed(grid, QStringLiteral("No Alcohol Use")), 1);

    // Change it, the reply lost again: the new comment is on file, said so.
    grid->setRow(rowOf(grid, QStringLiteral("No Alcohol Use")));
    loseTheReplyOf(QStringLiteral("TAVVHF SET"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("but the NO ALCOHOL USE health factor is on file."));
    prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &form) {
        auto *comment = form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"));
        comment->setPlainText(QStringLiteral("since 2018"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(calls(QStringLiteral("TAVVHF SET")), 2);
    EXPECT_EQ(factorsNamed(QStringLiteral("NO ALCOHOL USE")), 1);
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("No Alcohol Use")), LostReplyColComment), QStringLiteral("since 2018"));

    // Delete it, the reply lost: the read-back finds it gone.
    grid->setRow(rowOf(grid, QStringLiteral("No Alcohol Use")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    loseTheReplyOf(QStringLiteral("TAVVHF DEL"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the NO ALCOHOL USE health factor was deleted."));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd(2)")), Qt::Key_Space);
    EXPECT_EQ(calls(QStringLiteral("TAVVHF DEL")), 1);
    EXPECT_EQ(factorsNamed(QStringLiteral("NO ALCOHOL USE")), 0);
    EXPECT_EQ(rowOf(grid, QStringLiteral("No Alcohol Use")), 0);
    EXPECT_EQ(grid->rows() - 1, 3);
}
