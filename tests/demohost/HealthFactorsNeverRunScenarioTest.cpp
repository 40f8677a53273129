// The health factors control in zvDemoHost through the real broker: an edit of only the comment
// whose call reaches the server's socket and is never run is read back as not on file, the form
// keeps it, and the next OK stores it; a delete done with the host's patient changed behind its
// box is held for the patient it was made for.

#include "LostReplyDemo.h"

#include "host/DemoPatient.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

namespace demo = zv::testkit::demo;

constexpr int NeverRunColComment = 8;

class HealthFactorsNeverRunScenario : public LostReplyDemo
{
protected:
    int withComment(int dfn, const QString &comment)
    {
        int n = 0;
        for (const QString &r : demo.healthFactors().healthFactors(dfn))
            n += r.section(u'^', 8, 8) == comment;
        return n;
    }
    static int rowOf(const zv::grid::Grid *grid, const QString &comment)
    {
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, NeverRunColComment).compare(comment, Qt::CaseInsensitive) == 0)
                return r;
        }
        return 0;
    }
};

} // namespace

TEST_F(HealthFactorsNeverRunScenario, AnEditOfOnlyTheCommentNeverRunIsNotOnFileAndTheNextOkStoresIt)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavHealthFactors.tavHF")));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("QUIT IN 2021")) > 0; }));

    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("QUIT IN 2021")));
    // The factor before holds the level and everything else as sent: only the comment tells.
    neverRunNext(QStringLiteral("TAVVHF SET"), QStringLiteral("health factor is not on file"));
    bool stayed = false;
    prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &form) {
        form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"))->setPlainText(QStringLiteral("QUIT IN 2020"));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        QTest::keyClick(ok, Qt::Key_Space);
        stayed = form.isVisible();
        if (stayed) {
            EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"))->toPlainText(), QStringLiteral("QUIT IN 2020"));
            QTest::keyClick(ok, Qt::Key_Space);
        }
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(stayed);
    // The server counts the calls it ran: the second alone.
    EXPECT_EQ(calls(QStringLiteral("TAVVHF SET")), 1);
    EXPECT_EQ(withComment(7, QStringLiteral("QUIT IN 2021")), 0);
    EXPECT_EQ(withComment(7, QStringLiteral("QUIT IN 2020")), 1);
}

// The host commits the child behind the box that tells the delete was done: nothing is sent or
// said afterwards, the first patient's factor is gone, and the control shows the child's.
TEST_F(HealthFactorsNeverRunScenario, ADeleteDoneWithThePatientChangedBehindItsBoxStandsForItsPatient)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavHealthFactors.tavHF")));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("QUIT IN 2021")) > 0; }));

    grid->setRow(rowOf(grid, QStringLiteral("QUIT IN 2021")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    server.injectFault({'R', QStringLiteral("TAVVHF DEL")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("health factor was deleted."), QStringLiteral("No Reply from the Server")).during([&] {
        EXPECT_TRUE(window->changePatient(demo::child.dfn));
    });
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd(2)")), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(host->patient()->DFN(), demo::child.dfn);
    EXPECT_EQ(calls(QStringLiteral("TAVVHF DEL")), 1);
    EXPECT_EQ(withComment(7, QStringLiteral("QUIT IN 2021")), 0);
    EXPECT_TRUE(pollUntil([&] {
        for (int r = 1; r < grid->rows(); ++r) {
            for (int c = 0; c < grid->cols(); ++c) {
                if (grid->textMatrix(r, c).contains(QStringLiteral("MOTHER PREFERS"), Qt::CaseInsensitive))
                    return true;
            }
        }
        return false;
    }));
}
