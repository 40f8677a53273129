// The ICD pick list as its user meets it in zvDemoHost on the demo server: made by its ProgID,
// the demo clinic's pick list loaded with the visit's diagnoses checked, an item checked and
// one cleared with the server's event coming back, and the list's items added, renamed and
// deleted in the manager through its real forms.

#include "DemoScenario.h"

#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using KepTavIcdPickList::frmManageICD;

QListWidgetItem *entry(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class IcdPickListScenarioTest : public DemoScenario
{
};

TEST_F(IcdPickListScenarioTest, AnItemCheckedAndOneClearedComeBackByTheVisitsEvent)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    auto *cats = child<QListWidget>(control, "lstCat");
    auto *items = child<QListWidget>(control, "lstItems");
    ASSERT_TRUE(cats && items);
    ASSERT_GE(cats->count(), 1);
    EXPECT_EQ(cats->item(0)->text(), QStringLiteral("General Clinic"));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("VISIT.456.POV")));
    ASSERT_EQ(items->count(), 5);
    QListWidgetItem *diabetes = entry(items, QStringLiteral("Diabetes type 2"));
    ASSERT_TRUE(diabetes);
    EXPECT_EQ(diabetes->checkState(), Qt::Checked) << "on the visit already";

    // A check from the keyboard stores the diagnosis; the visit's event refreshes its item.
    items->setFocus();
    items->setCurrentItem(entry(items, QStringLiteral("High cholesterol")));
    const int loads = calls(QStringLiteral("TAVICDPR GETITEMS"));
    QTest::keyClick(items, Qt::Key_Space);
    const auto onVisit = demo.diagnoses().diagnoses(456);
    ASSERT_EQ(onVisit.size(), 4);
    EXPECT_EQ(onVisit.last().icdIen, 3);
    EXPECT_EQ(entry(items, QStringLiteral("High cholesterol"))->checkState(), Qt::Checked);
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVICDPR GETITEMS")) >= loads + 2; })) << "the event's reload";
    EXPECT_EQ(entry(items, QStringLiteral("High cholesterol"))->checkState(), Qt::Checked);

    // A clear asks first, then removes the diagnosis.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
    QListWidgetItem *hypertension = entry(items, QStringLiteral("Hypertension"));
    ASSERT_TRUE(hypertension);
    hypertension->setCheckState(Qt::Unchecked);
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), 3);
    EXPECT_EQ(entry(items, QStringLiteral("Hypertension"))->checkState(), Qt::Unchecked);
}

TEST_F(IcdPickListScenarioTest, TheManagerAddsRenamesAndDeletesItemsOfTheList)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    auto *items = child<QListWidget>(control, "lstItems");
    ASSERT_TRUE(items);
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &dialog) {
        auto *grid = child<zv::grid::Grid>(&dialog, "fgDx");
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rows(), 6);
        // Add: the lexicon finds the cough, its narrative goes in.
        prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
            child<QLineEdit>(&lookup, "txtSearch")->setText(QStringLiteral("cough"));
            child<QPushButton>(&lookup, "cmdSearch")->click();
            auto *found = child<zv::grid::Grid>(&lookup, "fgLookup");
            ASSERT_GT(found->rows(), 1);
            found->setRow(1);
            child<QPushButton>(&lookup, "cmdSelect")->click();
        });
        child<QPushButton>(&dialog, "cmdAdd")->click();
        ASSERT_EQ(grid->rows(), 7);
        const int cough = grid->findRow(QStringLiteral("786.2"), frmManageICD::ColIcd);
        ASSERT_GT(cough, 0);
        EXPECT_EQ(grid->row(), cough);

        // Rename it.
        prompts.onForm(QStringLiteral("frmRename"), [](QDialog &rename) {
            child<QLineEdit>(&rename, "txtName")->setText(QStringLiteral("Dry cough"));
            child<QPushButton>(&rename, "cmdOK")->click();
        });
        child<QPushButton>(&dialog, "cmdRename")->click();
        EXPECT_EQ(grid->textMatrix(grid->row(), frmManageICD::ColNarrative), QStringLiteral("Dry cough"));

        // Delete it again.
        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entries?"));
        child<QPushButton>(&dialog, "cmdDelete")->click();
        EXPECT_EQ(grid->rows(), 6);
        EXPECT_LT(grid->findRow(QStringLiteral("786.2"), frmManageICD::ColIcd), 1);
        child<QPushButton>(&dialog, "cmdExit")->click();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_I));
    EXPECT_EQ(items->count(), 5) << "the list reloaded after the manager";
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVICDPR SETNAME")).size(), 1);
}
