// The patient education control in zvDemoHost on the demo server, each store and delete losing
// its reply with the connection: a pick list's quick save, an event's edit and its delete read
// the patient's events again after the reconnection, say what stands, and the demo server holds
// each event once.

#include "LostReplyDemo.h"

#include "platform/grid/Grid.h"

#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class EducationLostReplyScenario : public LostReplyDemo
{
protected:
    // The demo patient's events of a topic at the open visit.
    int atVisit(int topic)
    {
        int n = 0;
        for (const QString &event : demo.education().events(7))
            n += event.section(u'^', 14, 14) == QLatin1String("456") && event.section(u'^', 15, 15) == QString::number(topic);
        return n;
    }
    int withComment(const QString &comment)
    {
        int n = 0;
        for (const QString &event : demo.education().events(7))
            n += event.section(u'^', 7, 7) == comment;
        return n;
    }
    static int rowOf(const zv::grid::Grid *grid, const QString &topic) { return std::max(0, grid->findRow(topic, 1)); }
};

} // namespace

TEST_F(EducationLostReplyScenario, AQuickSaveAnEditAndADeleteWhoseRepliesAreLostAreEachDoneOnce)
{
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 3);

    // Add: two topics of the pick list; the first one's reply is lost, the events read again
    // hold it, and the quick save goes on to the second.
    loseNextReply(QStringLiteral("TAVVPED SET"),
                  QStringLiteral("The server did not answer, but the education event Dm-Exercise is on file."));
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &selector) {
        ASSERT_TRUE(activate(&selector));
        ASSERT_TRUE(pressButton(&selector, Qt::Key_P)); // the pick lists
        auto *picks = child<QListWidget>(&selector, "lstItems");
        for (int i = 0; i < picks->count(); ++i) {
            const QString text = picks->item(i)->text();
            picks->item(i)->setCheckState(text == QLatin1String("Dm-Exercise") || text == QLatin1String("Dm-Medications")
                                              ? Qt::Checked
                                              : Qt::Unchecked);
        }
        QTest::keyClick(child<QPushButton>(&selector, "cmdOK"), Qt::Key_Space);
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SET")), 2);
    EXPECT_EQ(atVisit(12), 1);
    EXPECT_EQ(atVisit(14), 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Dm-Medications")) > 0 && rowOf(grid, QStringLiteral("Dm-Exercise")) > 0; }));

    // Edit: a comment stored, its reply lost; the event read again holds it.
    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("Dm-Exercise")));
    loseNextReply(QStringLiteral("TAVVPED SET"),
                  QStringLiteral("The server did not answer, but the change of the Dm-Exercise education event is on file."));
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtComment")->setPlainText(QStringLiteral("Walks after dinner"));
        QTest::keyClick(child<QPushButton>(&form, "cmdOK"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SET")), 3);
    EXPECT_EQ(withComment(QStringLiteral("Walks after dinner")), 1);
    EXPECT_EQ(atVisit(12), 1);

    // Delete: asked first; the removal's reply lost, the events read again no longer hold it.
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Dm-Exercise")) > 0; }));
    grid->setRow(rowOf(grid, QStringLiteral("Dm-Exercise")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Dm-Exercise education event?"));
    loseNextReply(QStringLiteral("TAVVPED DEL"),
                  QStringLiteral("The server did not answer, but the Dm-Exercise education event was deleted."));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED DEL")), 1);
    EXPECT_EQ(atVisit(12), 0);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("Dm-Exercise")) == 0; }));
}
