// The problem list in zvDemoHost on the demo server, each store and delete losing its reply
// with the connection: a problem added with its note, edited and deleted, each read back from
// the patient's list after the reconnection, said so, and held by the demo server once.

#include "LostReplyDemo.h"

#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "platform/grid/Grid.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace KepTavProblem;

class ProblemLostReplyScenario : public LostReplyDemo
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &narrative) { return std::max(0, grid->findRow(narrative, colNarrative)); }
    // The patient's problems on the server with that narrative.
    int stored(const QString &narrative)
    {
        int n = 0;
        for (const QString &record : demo.problems().problems(7))
            n += record.section(u'^', 5, 5) == narrative;
        return n;
    }
    QString record(const QString &narrative)
    {
        for (const QString &record : demo.problems().problems(7)) {
            if (record.section(u'^', 5, 5) == narrative)
                return record;
        }
        return {};
    }
};

} // namespace

TEST_F(ProblemLostReplyScenario, AnAddAnEditAndADeleteWhoseRepliesAreLostAreEachDoneOnce)
{
    QWidget *control = open(tavProblemProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);

    // Add: the problem runs, its reply lost; the list read again holds it, so its note follows
    // and the form closes.
    loseNextReply(QStringLiteral("TAVPROB SET"), QStringLiteral("The server did not answer, but the problem LOW BACK PAIN is on file."));
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtNarrative")->setPlainText(QStringLiteral("LOW BACK PAIN"));
        child<QPlainTextEdit>(&form, "txtNotes")->setPlainText(QStringLiteral("WORSE WHEN SITTING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    ASSERT_EQ(stored(QStringLiteral("LOW BACK PAIN")), 1);
    EXPECT_EQ(record(QStringLiteral("LOW BACK PAIN")).section(u'^', 10, 10), QStringLiteral("WORSE WHEN SITTING")) << "its note, once";
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("LOW BACK PAIN")) > 0; }));

    // Edit: the narrative changed, its reply lost; the problem read again holds the change.
    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("LOW BACK PAIN")));
    loseNextReply(QStringLiteral("TAVPROB SET"),
                  QStringLiteral("The server did not answer, but the change of the problem LOW BACK PAIN, CHRONIC is on file."));
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtNarrative")->setPlainText(QStringLiteral("LOW BACK PAIN, CHRONIC"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 2);
    EXPECT_EQ(stored(QStringLiteral("LOW BACK PAIN")), 0);
    EXPECT_EQ(stored(QStringLiteral("LOW BACK PAIN, CHRONIC")), 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("LOW BACK PAIN, CHRONIC")) > 0; }));

    // Delete: asked first; the removal's reply lost, the list read again no longer holds it.
    grid->setRow(rowOf(grid, QStringLiteral("LOW BACK PAIN, CHRONIC")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("DC-6 - LOW BACK PAIN, CHRONIC"), QStringLiteral("Delete Problem?"));
    loseNextReply(QStringLiteral("TAVPROB DEL"), QStringLiteral("The server did not answer, but the problem DC-6 was deleted."));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVPROB DEL")), 1);
    EXPECT_EQ(stored(QStringLiteral("LOW BACK PAIN, CHRONIC")), 0);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() == 6; }));
}
