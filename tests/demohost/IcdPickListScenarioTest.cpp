// The ICD pick list as its user meets it in zvDemoHost on the demo server: made by its ProgID,
// the demo clinic's pick list loaded with the visit's diagnoses checked, an item checked and
// one cleared with the server's event coming back, and the list's items added, renamed and
// deleted in the manager through its real forms.

#include "DemoScenario.h"

#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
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

// The visit holds the demo's hypertension; the problem list's Set as Today's POV adds a second
// one of its code after asking, and says what it added. Clearing the pick list's Hypertension
// then asks which of the two goes, naming their narratives, removes the one chosen, and the
// item stays checked for the one left.
TEST_F(IcdPickListScenarioTest, ClearingAnItemTheVisitHoldsTwiceRemovesTheDiagnosisChosen)
{
    QWidget *problems = open(KepTavProblem::tavProblemProgId());
    ASSERT_TRUE(problems);
    auto *grid = child<zv::grid::Grid>(problems, "fgData");
    ASSERT_TRUE(grid);
    const int essential = grid->findRow(QStringLiteral("ESSENTIAL HYPERTENSION"), KepTavProblem::colNarrative);
    ASSERT_GT(essential, 0);
    grid->setFocus();
    grid->selectNone();
    grid->setRowSelected(essential, true);
    prompts.answer(zv::ui::IDYES, QStringLiteral("401.9 - HYPERTENSION, WELL CONTROLLED is already a diagnosis of this visit. Add it again?"),
                   QStringLiteral("Diagnosis Already on the Visit"));
    ASSERT_TRUE(pressButton(problems, Qt::Key_S));
    const auto hypertensions = [&] {
        QStringList out;
        for (const auto &d : demo.diagnoses().diagnoses(456)) {
            if (d.icdIen == 2)
                out << d.narrative;
        }
        return out;
    };
    ASSERT_EQ(hypertensions(), (QStringList{"HYPERTENSION, WELL CONTROLLED", "ESSENTIAL HYPERTENSION"}));
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Added to today's visit: 401.9")))
        << window->statusBar()->currentMessage().toStdString();

    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    auto *items = child<QListWidget>(control, "lstItems");
    ASSERT_TRUE(items);
    QListWidgetItem *hypertension = entry(items, QStringLiteral("Hypertension"));
    ASSERT_TRUE(hypertension);
    ASSERT_EQ(hypertension->checkState(), Qt::Checked);
    QStringList offered;
    QString asked;
    prompts.onForm(QStringLiteral("frmChoosePov"), [&](QDialog &form) {
        // By its widgets: the form's class lives in the control's library, not in this program.
        auto *prompt = child<QLabel>(&form, "lblPrompt");
        auto *povs = child<QListWidget>(&form, "lstPov");
        ASSERT_TRUE(prompt && povs);
        asked = prompt->text();
        for (int i = 0; i < povs->count(); ++i)
            offered << povs->item(i)->text().section(QStringLiteral("  ("), 0, 0);
        // The one just added, from the keyboard.
        povs->setFocus();
        QTest::keyClick(povs, Qt::Key_End);
        QTest::keyClick(povs, Qt::Key_Return);
    });
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
    items->setFocus();
    items->setCurrentItem(hypertension);
    QTest::keyClick(items, Qt::Key_Space);
    EXPECT_EQ(asked, QStringLiteral("The visit holds 2 diagnoses of 401.9. Which one is to be removed?"));
    EXPECT_EQ(offered, (QStringList{"HYPERTENSION, WELL CONTROLLED", "ESSENTIAL HYPERTENSION"}));
    EXPECT_EQ(hypertensions(), QStringList{"HYPERTENSION, WELL CONTROLLED"}) << "the older one, with its modifier, stays";
    ASSERT_TRUE(entry(items, QStringLiteral("Hypertension")));
    EXPECT_EQ(entry(items, QStringLiteral("Hypertension"))->checkState(), Qt::Checked) << "one is left";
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
