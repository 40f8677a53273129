// The education quick-pick categories in zvDemoHost on the demo server, a save and a delete
// losing their replies with the connection: the categories read back after the reconnection
// say what stands, a category typed with blanks around its name is found under the name the
// server keeps (not told "not on file" and then "exists already"), and a deleted one leaves the
// grid and is handed back to nobody.

#include "LostReplyDemo.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>

namespace {

const QString quickPickControl = QStringLiteral("KepTavPatientEd.tavPatEd");

class PickListCategoryLostReplyScenario : public LostReplyDemo
{
protected:
    // Runs Manage on "Manage Categories", reached from the control's Add through the topic
    // selector's pick lists and the manager's Edit Pick Lists; Managed gets the manager's
    // pick lists as it shows them afterwards.
    void inCategories(QWidget *control, const std::function<void(QDialog &)> &manage, QStringList *managed)
    {
        prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &selector) {
            ASSERT_TRUE(activate(&selector));
            ASSERT_TRUE(pressButton(&selector, Qt::Key_P)); // the pick lists
            prompts.onForm(QStringLiteral("frmManageEd"), [&](QDialog &manager) {
                ASSERT_TRUE(activate(&manager));
                prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &categories) {
                    ASSERT_TRUE(activate(&categories));
                    manage(categories);
                    EXPECT_TRUE(pressButton(&categories, Qt::Key_X));
                });
                ASSERT_TRUE(pressButton(&manager, Qt::Key_T)); // Edit Pick Lists
                auto *lists = child<QComboBox>(&manager, "cboCat");
                for (int i = 0; i < lists->count(); ++i)
                    *managed << lists->itemText(i);
                manager.close();
            });
            EXPECT_TRUE(pressButton(&selector, Qt::Key_K));
            EXPECT_TRUE(pressButton(&selector, Qt::Key_C));
        });
        ASSERT_TRUE(pressButton(control, Qt::Key_A));
    }

    // The demo server's education pick lists named Name.
    QStringList listsNamed(const QString &name)
    {
        QStringList out;
        for (const QString &record : demo.education().pickLists()) {
            if (record.section(QLatin1Char('^'), 0, 0) == name)
                out << record;
        }
        return out;
    }

    static QStringList column0(zv::grid::Grid *grid)
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r)
            out << grid->textMatrix(r, 0);
        return out;
    }
};

} // namespace

TEST_F(PickListCategoryLostReplyScenario, ACategoryTypedWithBlanksWhoseSaveIsLostIsFoundAndMadeOnce)
{
    QWidget *control = open(quickPickControl);
    ASSERT_TRUE(control);
    QStringList listed;
    QStringList managed;
    inCategories(control, [&](QDialog &categories) {
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
            ASSERT_TRUE(activate(&add));
            press(&add, Qt::Key_T, Qt::AltModifier);
            ASSERT_EQ(focusName(), QStringLiteral("txtCat"));
            type(QStringLiteral(" Wound care "));
            loseNextReply(QStringLiteral("TAVEDTPR SETCAT"),
                          QStringLiteral("The server did not answer, but the category WOUND CARE is on file."));
            EXPECT_TRUE(pressButton(&add, Qt::Key_O));
            EXPECT_FALSE(add.isVisible());
        });
        ASSERT_TRUE(pressButton(&categories, Qt::Key_A));
        listed = column0(child<zv::grid::Grid>(&categories, "fgCat"));
    }, &managed);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVEDTPR SETCAT")), 1);
    const QStringList wound = listsNamed(QStringLiteral("WOUND CARE"));
    ASSERT_EQ(wound.size(), 1);
    // Its creator made one of its managers, as after an answered save.
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVEDTPR SETMGR")),
              QStringList{wound[0].section(QLatin1Char('^'), 1, 1) + QStringLiteral("^")
                          + wound[0].section(QLatin1Char('^'), 9, 9) + QStringLiteral("^1")});
    EXPECT_EQ(listed.count(QStringLiteral("Wound Care")), 1) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(managed.count(QStringLiteral("Wound Care")), 1) << managed.join(QLatin1Char('|')).toStdString();
}

// A new category whose save loses its reply, the user declining to reconnect: nothing can be
// read, so the box names the manager step as not sent and the form keeps the name; signed on
// again, the next OK finds the category and sends only the manager step.
TEST_F(PickListCategoryLostReplyScenario, ACategorySavedWhileTheSessionWentNamesTheManagerStepAndSendsOnlyItAfterSigningOn)
{
    QWidget *control = open(quickPickControl);
    ASSERT_TRUE(control);
    QStringList managed;
    inCategories(control, [&](QDialog &categories) {
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
            ASSERT_TRUE(activate(&add));
            press(&add, Qt::Key_T, Qt::AltModifier);
            type(QStringLiteral("Wound care"));
            server.injectFault({'R', QStringLiteral("TAVEDTPR SETCAT")},
                               zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
            prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
            prompts.answer(zv::ui::IDOK,
                           QStringLiteral("the connection to it is gone, so it cannot be told now whether the category WOUND CARE "
                                          "was stored."),
                           QStringLiteral("No Reply from the Server"));
            EXPECT_TRUE(pressButton(&add, Qt::Key_O));
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            ASSERT_FALSE(prompts.messages().isEmpty());
            EXPECT_TRUE(prompts.messages().last().contains(
                QStringLiteral("Not sent until that is known: your entry as a manager of WOUND CARE.")))
                << prompts.messages().last().toStdString();
            EXPECT_TRUE(add.isVisible());
            EXPECT_EQ(child<QLineEdit>(&add, "txtCat")->text(), QStringLiteral("Wound care"));
            EXPECT_TRUE(argumentsOf(QStringLiteral("TAVEDTPR SETMGR")).isEmpty());
            // The host's own sign-on, as its menu gives it.
            ASSERT_TRUE(window->signOnAgain());
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the category WOUND CARE is on file."),
                           QStringLiteral("No Reply from the Server"));
            EXPECT_TRUE(pressButton(&add, Qt::Key_O));
            EXPECT_FALSE(add.isVisible());
        });
        ASSERT_TRUE(pressButton(&categories, Qt::Key_A));
    }, &managed);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVEDTPR SETCAT")), 1);
    const QStringList wound = listsNamed(QStringLiteral("WOUND CARE"));
    ASSERT_EQ(wound.size(), 1);
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVEDTPR SETMGR")),
              QStringList{wound[0].section(u'^', 1, 1) + QStringLiteral("^") + wound[0].section(u'^', 9, 9) + QStringLiteral("^1")});
    EXPECT_EQ(managed.count(QStringLiteral("Wound Care")), 1) << managed.join(u'|').toStdString();
}

TEST_F(PickListCategoryLostReplyScenario, ACategoryWhoseDeleteIsLostLeavesTheGridAndIsHandedBackToNobody)
{
    QWidget *control = open(quickPickControl);
    ASSERT_TRUE(control);
    ASSERT_EQ(listsNamed(QStringLiteral("GENERAL")).size(), 1);
    QStringList listed;
    QStringList managed;
    inCategories(control, [&](QDialog &categories) {
        auto *grid = child<zv::grid::Grid>(&categories, "fgCat");
        ASSERT_EQ(column0(grid), (QStringList{QStringLiteral("Diabetes Care"), QStringLiteral("General")}));
        grid->setFocus();
        while (grid->row() < 2 && grid->textMatrix(grid->row(), 0) != QLatin1String("General"))
            press(grid, Qt::Key_Down);
        ASSERT_EQ(grid->textMatrix(grid->row(), 0), QStringLiteral("General"));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"));
        loseNextReply(QStringLiteral("TAVEDTPR SETCAT"), QStringLiteral("The server did not answer, but the category General was deleted."));
        EXPECT_TRUE(pressButton(&categories, Qt::Key_D));
        listed = column0(grid);
    }, &managed);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVEDTPR SETCAT")), 1);
    EXPECT_TRUE(listsNamed(QStringLiteral("GENERAL")).isEmpty());
    EXPECT_EQ(listed, QStringList{QStringLiteral("Diabetes Care")});
    EXPECT_FALSE(managed.contains(QStringLiteral("General"))) << managed.join(QLatin1Char('|')).toStdString();
}
