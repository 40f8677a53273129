// The ICD pick-list manager in zvDemoHost through the real broker: a rename whose call reaches
// the server's socket and is never run is read back from the list's items as not on file, the
// dialog keeps the name typed, and the next OK renames the item once; a web link saved so from
// the education control's browser is not on file either, and the next Save stores it once.

#include "LostReplyDemo.h"

#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "platform/grid/Grid.h"
#include "testkit/web/FakeWebView.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using KepTavIcdPickList::frmManageICD;

class PickListNeverRunScenario : public LostReplyDemo
{
protected:
    // The list read from the server afresh: another one chosen, then this one again.
    static void readAgain(QDialog &manager)
    {
        auto *lists = child<QComboBox>(&manager, "cboCategory");
        ASSERT_GT(lists->count(), 1);
        const int shown = lists->currentIndex();
        lists->setCurrentIndex(shown == 0 ? 1 : 0);
        lists->setCurrentIndex(shown);
    }
};

} // namespace

TEST_F(PickListNeverRunScenario, ARenameNeverRunIsNotOnFileAndTheNextOkRenamesTheItemOnce)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &manager) {
        auto *grid = child<zv::grid::Grid>(&manager, "fgDx");
        ASSERT_TRUE(grid && grid->rows() > 1);
        grid->selectNone();
        grid->setRow(1);
        const QString code = grid->textMatrix(1, frmManageICD::ColIcd);
        const QString before = grid->textMatrix(1, frmManageICD::ColNarrative);
        ASSERT_NE(before, QStringLiteral("Night cough"));

        neverRunNext(QStringLiteral("TAVICDPR SETNAME"), QStringLiteral("the name Night cough is not on file"));
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &rename) {
            auto *name = child<QLineEdit>(&rename, "txtName");
            name->setText(QStringLiteral("Night cough"));
            child<QPushButton>(&rename, "cmdOK")->click();
            stayed = rename.isVisible();
            if (stayed) {
                EXPECT_EQ(name->text(), QStringLiteral("Night cough"));
                child<QPushButton>(&rename, "cmdOK")->click();
            }
            EXPECT_FALSE(rename.isVisible());
        });
        child<QPushButton>(&manager, "cmdRename")->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_TRUE(stayed);
        // The server counts the calls it ran: the second alone.
        EXPECT_EQ(calls(QStringLiteral("TAVICDPR SETNAME")), 1);
        readAgain(manager);
        const int row = grid->findRow(code, frmManageICD::ColIcd);
        ASSERT_GT(row, 0);
        EXPECT_EQ(grid->textMatrix(row, frmManageICD::ColNarrative), QStringLiteral("Night cough"));
        child<QPushButton>(&manager, "cmdExit")->click();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_I));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}

TEST_F(PickListNeverRunScenario, ALinkSaveNeverRunIsNotOnFileAndTheNextSaveStoresItOnce)
{
    zv::testkit::FakeWebViews views; // no page leaves the machine
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_GT(grid->rows(), 1);
    grid->setFocus();
    grid->setRow(1);
    const qsizetype linksBefore = demo.education().links().size();
    bool stayed = false;
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &browser) {
        ASSERT_TRUE(activate(&browser));
        ASSERT_TRUE(views.last());
        views.last()->complete(QStringLiteral("Diet and diabetes"), QStringLiteral("https://health.example.org/diet"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &save) {
            ASSERT_TRUE(activate(&save));
            neverRunNext(QStringLiteral("TAVWEB SET"), QStringLiteral("the link Diet and diabetes is not on file"));
            EXPECT_TRUE(pressButton(&save, Qt::Key_S));
            stayed = save.isVisible();
            if (stayed) {
                EXPECT_EQ(child<QLineEdit>(&save, "txtRef")->text(), QStringLiteral("Diet and diabetes"));
                EXPECT_TRUE(pressButton(&save, Qt::Key_S));
            }
            EXPECT_FALSE(save.isVisible());
        });
        ASSERT_TRUE(pressButton(&browser, Qt::Key_D)); // Add Link
        browser.reject();
    });
    auto *webReferences = child<QToolButton>(control, "cmdWebRef");
    ASSERT_TRUE(webReferences);
    webReferences->click();
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(stayed);
    // The server counts the calls it ran: the second alone.
    EXPECT_EQ(calls(QStringLiteral("TAVWEB SET")), 1);
    EXPECT_EQ(demo.education().links().size(), linksBefore + 1);
}
