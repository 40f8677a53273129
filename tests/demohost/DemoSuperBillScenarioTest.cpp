/*
 * Ticks, unticks and renames one item of a super-bill and checks each step twice: in the item list
 * and in the demo server's records for visit 456. The steps build on each other, since the untick
 * removes what the tick stored and the rename looks the item up by its old name. Each dialog's
 * answer is queued before the key that opens the dialog, and the fixture's teardown fails if an
 * answer was left unused.
 */
#include "DemoScenario.h"

#include "platform/grid/Grid.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

class DemoSuperBillScenario : public DemoScenario
{
protected:
    static QListWidgetItem *itemNamed(QListWidget *list, const QString &text)
    {
        // The first match wins and case is ignored; without a match the result is null, so callers
        // test it before use.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
                return list->item(i);
        }
        return nullptr;
    }

    // Ticks or unticks an item from the keyboard.
    static void toggle(QListWidget *list, QListWidgetItem *item)
    {
        // Space acts on the current item, so the item has to be made current first. The same key
        // ticks and unticks, depending on the state it finds.
        list->setCurrentItem(item);
        QTest::keyClick(list, Qt::Key_Space);
    }

    bool onVisit(int cpt)
    {
        // Asks the server's records rather than the list, so a tick that changed only the box on
        // screen would not pass.
        for (const auto &s : demo.services().services(456)) {
            if (s.code == cpt)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(DemoSuperBillScenario, TickingAnItemStoresItsEntriesUntickingRemovesThemAndTheManagerRenamesIt)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavItems.tavItems")));
    auto *bills = find<QListWidget>(QStringLiteral("lstCat"));
    auto *items = find<QListWidget>(QStringLiteral("lstItems"));
    ASSERT_TRUE(bills && items);
    ASSERT_EQ(bills->count(), 2);
    EXPECT_EQ(bills->currentItem()->text(), QStringLiteral("General Clinic"));
    ASSERT_EQ(items->count(), 5);
    QListWidgetItem *office = itemNamed(items, QStringLiteral("OFFICE VISIT, ESTABLISHED, LOW"));
    QListWidgetItem *ecg = itemNamed(items, QStringLiteral("ELECTROCARDIOGRAM"));
    ASSERT_TRUE(office && ecg);
    EXPECT_EQ(office->checkState(), Qt::Checked); // coded on the visit
    EXPECT_EQ(ecg->checkState(), Qt::Unchecked);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("VISIT.456.CPT")));

    // Tick: the optional association is offered; the default one, 401.9, is on the visit
    // already, so it is shown so and left unticked, and the item goes on without it.
    prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Items to Save"));
        auto *rows = form.findChild<grid::Grid *>(QStringLiteral("fgAssoc"));
        ASSERT_TRUE(rows);
        // In this grid column 0 holds the check state, column 1 a text that can end in a note
        // about the visit, and column 2 the name.
        ASSERT_EQ(rows->rows(), 4);
        EXPECT_EQ(rows->textMatrix(2, 2), QStringLiteral("ELECTROCARDIOGRAM"));
        EXPECT_EQ(rows->textMatrix(3, 2), QStringLiteral("ESSENTIAL HYPERTENSION"));
        EXPECT_TRUE(rows->textMatrix(3, 1).endsWith(QLatin1String(" (on the visit)")));
        EXPECT_EQ(rows->cellChecked(3, 0), grid::CheckState::Unchecked);
        EXPECT_EQ(rows->cellChecked(1, 0), grid::CheckState::Grayed);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    // Counts afresh at each call, adding 1 for each matching diagnosis, so a duplicate of 401.9
    // would give 2 and a deleted one 0.
    const auto hypertension = [this] {
        int n = 0;
        for (const auto &d : demo.diagnoses().diagnoses(456))
            n += d.icdIen == 2; // 401.9
        return n;
    };
    // This baseline serves both the tick and the untick: neither may change the number of
    // diagnoses on the visit.
    const int diagnosesBefore = int(demo.diagnoses().diagnoses(456).size());
    ASSERT_EQ(hypertension(), 1);
    toggle(items, ecg);
    EXPECT_TRUE(onVisit(93000));
    EXPECT_EQ(int(demo.diagnoses().diagnoses(456).size()), diagnosesBefore); // never stored twice
    EXPECT_EQ(hypertension(), 1);
    EXPECT_EQ(ecg->checkState(), Qt::Checked);
    // Taken after the tick, so that only a load made later, during the poll cycles, ends the wait.
    const int loadsBefore = calls(QStringLiteral("TAVCPTPR GETITEMS"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVCPTPR GETITEMS")) > loadsBefore; }))
        << "the visit's CPT event refreshes the items";
    // The reload must bring back the tick from what was stored, not clear it.
    EXPECT_EQ(ecg->checkState(), Qt::Checked);

    // Untick: the item's own entry goes; the visit's own 401.9, listed beside it, is marked as
    // there before and cannot be ticked for deletion.
    prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Items to Delete"));
        auto *rows = form.findChild<grid::Grid *>(QStringLiteral("fgAssoc"));
        ASSERT_EQ(rows->rows(), 3);
        EXPECT_EQ(rows->textMatrix(2, 2), QStringLiteral("HYPERTENSION, WELL CONTROLLED"));
        EXPECT_TRUE(rows->textMatrix(2, 1).endsWith(QLatin1String(" (on the visit before)")));
        // Space goes to the current cell, so focus, row and column are set first; the box in
        // column 0 must then still be unchecked after the key.
        rows->setFocus();
        rows->setRow(2);
        rows->setCol(0);
        QTest::keyClick(rows, Qt::Key_Space);
        EXPECT_EQ(rows->cellChecked(2, 0), grid::CheckState::Unchecked);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    toggle(items, ecg);
    EXPECT_FALSE(onVisit(93000));
    EXPECT_EQ(ecg->checkState(), Qt::Unchecked);
    // An unchanged total together with one 401.9 shows that the untick left the visit's own
    // diagnosis in place.
    EXPECT_EQ(int(demo.diagnoses().diagnoses(456).size()), diagnosesBefore);
    EXPECT_EQ(hypertension(), 1);

    // Edit the item in the super-bill manager.
    prompts.onForm(QStringLiteral("frmEditQuickPick"), [](QDialog &form) {
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("txtName"));
        EXPECT_EQ(name->text(), QStringLiteral("ELECTROCARDIOGRAM"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ECG, 12 LEADS"));
        QTest::keyClick(name, Qt::Key_Return); // OK is the default
    });
    // The rename button pressed in here opens the edit form, whose answer is queued above. That
    // form is finished by the time the key click returns, so the new name can be looked for in the
    // grid at once.
    prompts.onForm(QStringLiteral("frmManageCPT"), [](QDialog &form) {
        auto *grid = form.findChild<grid::Grid *>(QStringLiteral("fgItems"));
        ASSERT_TRUE(grid);
        const int row = grid->findRow(QStringLiteral("ELECTROCARDIOGRAM"), 1);
        ASSERT_GT(row, 0);
        grid->setRow(row);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdRename")), Qt::Key_Space);
        EXPECT_GT(grid->findRow(QStringLiteral("ECG, 12 LEADS"), 1), 0);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::Key_Space);
    });
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd")), Qt::Key_Space);
    // Looks the item up again by its new name, which shows that the rename reached the control's
    // own list and not just the manager's grid.
    EXPECT_TRUE(itemNamed(items, QStringLiteral("ECG, 12 LEADS")));
}
