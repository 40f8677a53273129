// The historical services control in zvDemoHost when the server runs a store or a delete and
// the connection drops before its reply: the user reconnects, the control reads back what the
// step changed and says so, and the demo server holds each service once.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString lostReplyHistoryControl = QStringLiteral("KepTavProceduresViewer.tavProcView");
constexpr int LostReplyColFacility = 3;

class HistoricalServicesLostReplyScenario : public DemoScenario
{
protected:
    void loseTheReplyOf(const QString &rpc)
    {
        server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }
    // The open visit's entries of the glucose test.
    int glucoseOnTheVisit()
    {
        int n = 0;
        for (const auto &entry : demo.services().services(456))
            n += entry.code == 82962;
        return n;
    }
    int historical(const char *part)
    {
        return int(demo.historicalServices().records().filter(QString::fromLatin1(part)).size());
    }
};

} // namespace

TEST_F(HistoricalServicesLostReplyScenario, AServiceRecordedCopiedAndDeletedWithItsReplyLostIsHeldOnceAndSaidSo)
{
    ASSERT_TRUE(show(lostReplyHistoryControl));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    auto *type = find<QComboBox>(QStringLiteral("cboType"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && type && add);
    type->setCurrentIndex(type->findText(QStringLiteral("All")));

    // A glucose test done elsewhere: stored, its reply lost, the form closed on the read-back.
    const QString day = zv::testkit::demo::today().addDays(-20).toString(QStringLiteral("MM/dd/yyyy"));
    loseTheReplyOf(QStringLiteral("TAVVCPT SET"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the historical service Fingerstick Glucose is on file."));
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
        auto *items = form.findChild<QListWidget *>(QStringLiteral("lstItems"));
        ASSERT_TRUE(items);
        items->setFocus();
        QTest::keyClick(items, Qt::Key_Home);
        QTest::keyClick(items, Qt::Key_Down);
        ASSERT_EQ(items->currentItem()->text(), QStringLiteral("Fingerstick Glucose"));
        auto *date = form.findChild<QLineEdit *>(QStringLiteral("txtDate"));
        date->setFocus();
        QTest::keyClicks(date, day);
        // A place that is no facility is typed under "Other".
        auto *other = form.findChild<QRadioButton *>(QStringLiteral("opt(1)"));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        auto *place = form.findChild<QLineEdit *>(QStringLiteral("txtLocation"));
        place->setFocus();
        QTest::keyClicks(place, QStringLiteral("Outside Lab"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        closed = !form.isVisible();
    });
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_TRUE(closed);
    EXPECT_EQ(historical("^Outside Lab^82962^"), 1);
    const int outside = grid->findRow(QStringLiteral("Outside Lab"), LostReplyColFacility);
    ASSERT_GT(outside, 0) << "the list is read again at once";

    // Copied onto the open visit, which holds a glucose test already: asked, Yes; the reply
    // lost, the visit read again holds the new entry, said so. The next press asks again, and
    // No adds none.
    const int glucose = glucoseOnTheVisit();
    const QString already = QStringLiteral("82962 - Fingerstick Glucose is already on this visit. Add it again?");
    grid->setRow(outside);
    prompts.answer(zv::ui::IDYES, already);
    loseTheReplyOf(QStringLiteral("TAVVCPT SET"));
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The server did not answer, but 82962 - Fingerstick Glucose on the current visit is on file."));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmdAddProcedure")), Qt::Key_Space);
    EXPECT_EQ(glucoseOnTheVisit(), glucose + 1);
    grid->setRow(grid->findRow(QStringLiteral("Outside Lab"), LostReplyColFacility));
    prompts.answer(zv::ui::IDNO, already);
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmdAddProcedure")), Qt::Key_Space);
    EXPECT_EQ(glucoseOnTheVisit(), glucose + 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 2);

    // The test done elsewhere deleted, the reply lost: the list read again finds it gone.
    grid->setRow(grid->findRow(QStringLiteral("Outside Lab"), LostReplyColFacility));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    loseTheReplyOf(QStringLiteral("TAVVCPT DEL"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("was deleted."));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd(2)")), Qt::Key_Space);
    EXPECT_EQ(historical("^Outside Lab^82962^"), 0);
    EXPECT_EQ(grid->findRow(QStringLiteral("Outside Lab"), LostReplyColFacility), -1);
}
