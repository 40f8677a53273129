// The historical services control as its user meets it in zvDemoHost on the demo server: made
// by ProgID, the patient's past services loaded, one recorded through its form, one copied
// onto the open visit and one deleted, from the keyboard, and the server's event coming back
// over the broker.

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
#include <QTabWidget>
#include <QTest>

namespace {

const QString historyControl = QStringLiteral("KepTavProceduresViewer.tavProcView");
constexpr int HistoryColCode = 1, HistoryColDescription = 2, HistoryColFacility = 3;

class HistoricalServicesScenario : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &code)
    {
        return std::max(0, grid->findRow(code, HistoryColCode));
    }
    static QStringList codes(const zv::grid::Grid *grid)
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r)
            out << grid->textMatrix(r, HistoryColCode);
        return out;
    }
};

} // namespace

TEST_F(HistoricalServicesScenario, PastServicesAreRecordedCopiedAndDeletedAndThePatientsEventReloadsThem)
{
    ASSERT_TRUE(show(historyControl));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    auto *type = find<QComboBox>(QStringLiteral("cboType"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && type && add);
    EXPECT_EQ(type->currentText(), QStringLiteral("Surgical"));
    // Office visits and vaccines are filed with the surgical services, as the form files them.
    QStringList surgical = codes(grid);
    surgical.sort();
    EXPECT_EQ(surgical, (QStringList{"11042", "90658", "99213", "99213"}));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.CPT")));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.DEN")));

    // The filter from the keyboard: "All" lists the open visit's services beside the past ones.
    type->setFocus();
    QTest::keyClick(type, Qt::Key_End);
    EXPECT_EQ(type->currentText(), QStringLiteral("All"));
    EXPECT_EQ(grid->rows() - 1, 8);
    EXPECT_EQ(grid->textMatrix(1, 0), zv::testkit::demo::today().toString(QStringLiteral("MM/dd/yyyy"))); // newest first

    // Record a glucose test done elsewhere, picked from the super-bill, with a typed place.
    const QString day = zv::testkit::demo::today().addDays(-20).toString(QStringLiteral("MM/dd/yyyy"));
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Historical Service"));
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        auto *items = form.findChild<QListWidget *>(QStringLiteral("lstItems"));
        ASSERT_TRUE(tabs && items);
        EXPECT_EQ(tabs->currentIndex(), 0);
        items->setFocus();
        QTest::keyClick(items, Qt::Key_Home);
        QTest::keyClick(items, Qt::Key_Down);
        ASSERT_TRUE(items->currentItem());
        EXPECT_EQ(items->currentItem()->text(), QStringLiteral("Fingerstick Glucose"));
        auto *date = form.findChild<QLineEdit *>(QStringLiteral("txtDate"));
        ASSERT_TRUE(date);
        date->setFocus();
        QTest::keyClicks(date, day);
        auto *place = form.findChild<QLineEdit *>(QStringLiteral("txtLocation"));
        place->setFocus();
        QTest::keyClicks(place, QStringLiteral("Outside Lab^"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(demo.historicalServices().records().size(), 5);
    EXPECT_TRUE(demo.historicalServices().records().last().contains(QStringLiteral("^Outside Lab^82962^")));
    // "All" lists the saved service: the user's filter stays.
    EXPECT_EQ(type->currentText(), QStringLiteral("All"));
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == 9; }));
    const int outside = grid->findRow(QStringLiteral("Outside Lab"), HistoryColFacility);
    ASSERT_GT(outside, 0);
    EXPECT_EQ(grid->textMatrix(outside, HistoryColDescription), QStringLiteral("Fingerstick Glucose"));

    // Copy the new one onto the open visit, which holds a glucose test already: the user is
    // asked first. The visit's services learn of it by their event.
    const int before = demo.services().services(456).size();
    grid->setRow(grid->findRow(QStringLiteral("Outside Lab"), HistoryColFacility));
    const QString copied = grid->textMatrix(grid->row(), HistoryColDescription);
    prompts.answer(zv::ui::IDYES, QStringLiteral("82962 - Fingerstick Glucose is already on this visit. Add it again?"),
                   QStringLiteral("Procedure Already on the Visit"));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmdAddProcedure")), Qt::Key_Space);
    ASSERT_EQ(demo.services().services(456).size(), before + 1);
    EXPECT_EQ(demo.services().services(456).last().narrative, copied);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == 10; })) << "the patient's event reloads";

    // Delete the test done elsewhere, after the question.
    const int film = grid->findRow(QStringLiteral("Outside Lab"), HistoryColFacility);
    ASSERT_GT(film, 0);
    grid->setRow(film);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd(2)")), Qt::Key_Space);
    EXPECT_EQ(demo.historicalServices().records().size(), 4);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == 9; }));
}

// An office visit had elsewhere, picked from the super-bill from the keyboard: the filter
// stays on "Surgical", where the form files such a service, and the new row is listed there.
TEST_F(HistoricalServicesScenario, AHistoricalOfficeVisitIsAddedAndListed)
{
    ASSERT_TRUE(show(historyControl));
    auto *grid = find<zv::grid::Grid>(QStringLiteral("fgData"));
    auto *type = find<QComboBox>(QStringLiteral("cboType"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && type && add);
    ASSERT_EQ(type->currentText(), QStringLiteral("Surgical"));
    const int before = grid->rows() - 1;

    const QString day = zv::testkit::demo::today().addDays(-60).toString(QStringLiteral("MM/dd/yyyy"));
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *items = form.findChild<QListWidget *>(QStringLiteral("lstItems"));
        ASSERT_TRUE(items);
        items->setFocus();
        EXPECT_TRUE(items->selectedItems().isEmpty());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(items, Qt::Key_Down);
        ASSERT_EQ(items->selectedItems().size(), 1);
        EXPECT_EQ(items->selectedItems().first()->text(), QStringLiteral("Office Visit, Established, Low"));
        EXPECT_EQ(items->selectedItems().first()->checkState(), Qt::Checked);
        auto *date = form.findChild<QLineEdit *>(QStringLiteral("txtDate"));
        date->setFocus();
        QTest::keyClicks(date, day);
        // A place that is no facility is typed under "Other".
        auto *other = form.findChild<QRadioButton *>(QStringLiteral("opt(1)"));
        ASSERT_TRUE(other);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        auto *place = form.findChild<QLineEdit *>(QStringLiteral("txtLocation"));
        place->setFocus();
        QTest::keyClicks(place, QStringLiteral("Heart clinic"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(demo.historicalServices().records().size(), 5);
    // The place goes, is kept and comes back as typed; the list shows its facilities in
    // proper case.
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVCPT SET")).value(0).section(u'^', 13, 13), QStringLiteral("Heart clinic"));
    EXPECT_TRUE(demo.historicalServices().records().last().contains(QStringLiteral("^Heart clinic^99213^")));
    EXPECT_EQ(type->currentText(), QStringLiteral("Surgical"));
    ASSERT_TRUE(pollUntil([&] { return grid->rows() - 1 == before + 1; })) << "listed under the filter";
    int listed = 0;
    for (int r = 1; r < grid->rows(); ++r)
        listed += grid->textMatrix(r, 0) == day && grid->textMatrix(r, HistoryColCode) == QLatin1String("99213")
                  && grid->textMatrix(r, HistoryColFacility) == QLatin1String("Heart Clinic");
    EXPECT_EQ(listed, 1);
}
