// The ICD pick-list manager in zvDemoHost on the demo server, an item's add and delete losing
// their replies with the connection: the list read back after the reconnection says what
// stands, the next Add of the code asks before a second one, and the demo server holds the
// item once, then not at all.

#include "LostReplyDemo.h"

#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

using KepTavIcdPickList::frmManageICD;

class PickListManagerLostReplyScenario : public LostReplyDemo
{
protected:
    // The next Add's lookup finds the cough in the lexicon and chooses it.
    void chooseCough()
    {
        prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
            child<QLineEdit>(&lookup, "txtSearch")->setText(QStringLiteral("cough"));
            child<QPushButton>(&lookup, "cmdSearch")->click();
            auto *found = child<zv::grid::Grid>(&lookup, "fgLookup");
            ASSERT_GT(found->rows(), 1);
            found->setRow(1);
            child<QPushButton>(&lookup, "cmdSelect")->click();
        });
    }
    static int rowsOf(zv::grid::Grid *grid, const QString &code)
    {
        int n = 0;
        for (int r = 1; r < grid->rows(); ++r)
            n += grid->textMatrix(r, frmManageICD::ColIcd) == code;
        return n;
    }
    // The list read from the server afresh: another one chosen, then this one again.
    static void reread(QDialog &manager)
    {
        auto *lists = child<QComboBox>(&manager, "cboCategory");
        ASSERT_GT(lists->count(), 1);
        const int shown = lists->currentIndex();
        lists->setCurrentIndex(shown == 0 ? 1 : 0);
        lists->setCurrentIndex(shown);
    }
};

} // namespace

TEST_F(PickListManagerLostReplyScenario, AnItemWhoseAddOrDeleteReplyIsLostIsDoneOnce)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &manager) {
        auto *grid = child<zv::grid::Grid>(&manager, "fgDx");
        ASSERT_TRUE(grid);
        ASSERT_EQ(rowsOf(grid, QStringLiteral("786.2")), 0);

        chooseCough();
        loseNextReply(QStringLiteral("TAVICDPR SETITEM"), QStringLiteral("The server did not answer, but the ICD code 786.2 is on file."));
        child<QPushButton>(&manager, "cmdAdd")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_TRUE(host->broker().Connected());
        EXPECT_EQ(rowsOf(grid, QStringLiteral("786.2")), 1);
        EXPECT_EQ(grid->textMatrix(grid->row(), frmManageICD::ColIcd), QStringLiteral("786.2")) << "the new item current";

        // Added again, it is asked about first; No adds nothing.
        chooseCough();
        prompts.answer(zv::ui::IDNO, QStringLiteral("ICD code already exists in the pick list. Do you wish to add it again?"),
                       QStringLiteral("Add Duplicate ICD Entry"));
        child<QPushButton>(&manager, "cmdAdd")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(calls(QStringLiteral("TAVICDPR SETITEM")), 1);
        reread(manager);
        EXPECT_EQ(rowsOf(grid, QStringLiteral("786.2")), 1) << "the server holds it once";

        // Its delete loses its reply too: the list read back says it went.
        grid->selectNone();
        grid->setRow(grid->findRow(QStringLiteral("786.2"), frmManageICD::ColIcd));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entries?"));
        loseNextReply(QStringLiteral("TAVICDPR SETITEM"), QStringLiteral("was deleted."));
        child<QPushButton>(&manager, "cmdDelete")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(calls(QStringLiteral("TAVICDPR SETITEM")), 2);
        EXPECT_EQ(rowsOf(grid, QStringLiteral("786.2")), 0);
        reread(manager);
        EXPECT_EQ(rowsOf(grid, QStringLiteral("786.2")), 0) << "the server holds it no more";
        child<QPushButton>(&manager, "cmdExit")->click();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_I));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}
