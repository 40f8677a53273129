// The personal health control in zvDemoHost through the real broker: an asthma record's edit
// of one field whose call reaches the server's socket and is never run is read back as not on
// file, the form keeps it, and the next OK stores it; an edit stored with the host's patient
// changed behind its box is held once, for the patient it was made for.

#include "LostReplyDemo.h"

#include "Objects/tavRepHist/RepHistClassIds.h"
#include "host/DemoPatient.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace {

namespace demo = zv::testkit::demo;

class PersonalHealthNeverRunScenario : public LostReplyDemo
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &key) { return std::max(0, grid->findRowData(key, 1)); }
    // The peak flow the demo data's asthma record holds.
    QString peakFlow()
    {
        for (const QString &r : demo.personalHistory().records(QStringLiteral("TAVVAST"), 7)) {
            if (r.section(u'^', 0, 0) == QLatin1String("903"))
                return r.section(u'^', 6, 6);
        }
        return QStringLiteral("(none)");
    }
};

} // namespace

TEST_F(PersonalHealthNeverRunScenario, AnAsthmaEditOfOneFieldNeverRunIsNotOnFileAndTheNextOkStoresIt)
{
    QWidget *control = open(KEPtavRepHist::ids::keptavRepHistCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("AS^903")) > 0; }));
    ASSERT_EQ(peakFlow(), QStringLiteral("350"));

    grid->setRow(rowOf(grid, QStringLiteral("AS^903")));
    // The record before holds every other field as sent: only the peak flow tells.
    neverRunNext(QStringLiteral("TAVVAST SET"), QStringLiteral("asthma record is not on file"));
    bool stayed = false;
    prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
        child<QLineEdit>(&form, "txt(2)")->setText(QStringLiteral("420"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        stayed = form.isVisible();
        if (stayed) {
            EXPECT_EQ(child<QLineEdit>(&form, "txt(2)")->text(), QStringLiteral("420"));
            EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        }
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(stayed);
    // The server counts the calls it ran: the second alone.
    EXPECT_EQ(calls(QStringLiteral("TAVVAST SET")), 1);
    EXPECT_EQ(peakFlow(), QStringLiteral("420"));
}

TEST_F(PersonalHealthNeverRunScenario, AnAsthmaEditStoredWithThePatientChangedBehindItsBoxIsHeldOnceForItsPatient)
{
    QWidget *control = open(KEPtavRepHist::ids::keptavRepHistCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("AS^903")) > 0; }));

    grid->setRow(rowOf(grid, QStringLiteral("AS^903")));
    server.injectFault({'R', QStringLiteral("TAVVAST SET")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("asthma record is on file."), QStringLiteral("No Reply from the Server")).during([&] {
        EXPECT_TRUE(window->changePatient(demo::child.dfn));
    });
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
        child<QLineEdit>(&form, "txt(2)")->setText(QStringLiteral("420"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        closed = !form.isVisible();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(closed);
    EXPECT_EQ(host->patient()->DFN(), demo::child.dfn);
    EXPECT_EQ(calls(QStringLiteral("TAVVAST SET")), 1);
    EXPECT_EQ(peakFlow(), QStringLiteral("420"));
    EXPECT_TRUE(demo.personalHistory().records(QStringLiteral("TAVVAST"), demo::child.dfn).isEmpty());
    EXPECT_TRUE(pollUntil([&] { return grid->findRowData(QStringLiteral("IF^951"), 1) > 0; }));
}
