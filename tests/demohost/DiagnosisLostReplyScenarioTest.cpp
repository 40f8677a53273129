// The visit diagnosis control in zvDemoHost on the demo server, each store and delete losing
// its reply with the connection: the entry form's add and edit and the removal read the visit
// again after the reconnection, say what stands, and the demo server holds each diagnosis once.

#include "LostReplyDemo.h"

#include "platform/grid/Grid.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DiagnosisLostReplyScenario : public LostReplyDemo
{
protected:
    // The demo visit's diagnoses of an ICD entry.
    int onVisit(int icdIen)
    {
        int n = 0;
        for (const auto &d : demo.diagnoses().diagnoses(456))
            n += d.icdIen == icdIen;
        return n;
    }
    // The row of a narrative (its column 1), 0 when none.
    static int rowOf(const zv::grid::Grid *grid, const QString &narrative)
    {
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, 1).compare(narrative, Qt::CaseInsensitive) == 0)
                return r;
        }
        return 0;
    }
};

} // namespace

TEST_F(DiagnosisLostReplyScenario, AnAddAnEditAndARemovalWhoseRepliesAreLostAreEachDoneOnce)
{
    QWidget *control = open(QStringLiteral("KepTavVPOV.tavVPOV"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 4);

    // Add: the save runs, its reply is lost; the visit read again holds it, and the form goes
    // on and closes, so no second Save can file it again.
    loseNextReply(QStringLiteral("TAVVPOV SET"), QStringLiteral("The server did not answer, but the diagnosis Cough is on file."));
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
        QTest::keyClick(lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect")), Qt::Key_Space);
    });
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &form) {
        auto *icd = form.findChild<QLineEdit *>(QStringLiteral("txtIcd"));
        QTest::keyClicks(icd, QStringLiteral("cough"));
        QTest::keyClick(icd, Qt::Key_Return);
        ASSERT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->toPlainText(), QStringLiteral("Cough"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(child<QPushButton>(control, "cmd(0)"), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(onVisit(13), 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Cough")) > 0; }));

    // Edit: the new narrative stored, its reply lost; on file once.
    grid->setRow(rowOf(grid, QStringLiteral("Cough")));
    loseNextReply(QStringLiteral("TAVVPOV SET"),
                  QStringLiteral("The server did not answer, but the change of the diagnosis Dry cough at night is on file."));
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &form) {
        auto *narrative = form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"));
        narrative->selectAll();
        QTest::keyClicks(narrative, QStringLiteral("Dry cough at night"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 2);
    ASSERT_EQ(onVisit(13), 1);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).last().narrative, QStringLiteral("Dry cough at night"));
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Dry Cough At Night")) > 0; }));

    // Delete: the removal runs, its reply lost; the visit read again no longer holds it.
    grid->setRow(rowOf(grid, QStringLiteral("Dry Cough At Night")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"));
    loseNextReply(QStringLiteral("TAVVPOV DEL"), QStringLiteral("The server did not answer, but the diagnosis was deleted."));
    QTest::keyClick(child<QPushButton>(control, "cmd(2)"), Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV DEL")), 1);
    EXPECT_EQ(onVisit(13), 0);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), 3);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() == 4; }));
}
