/*
 * Checks what a screen reader is told about a list box, through the accessible interface Qt hands
 * out for the widget. The fixture builds a form with a labelled check list of two items, the
 * second one ticked. The tests then read names, roles and states from that interface, toggle an
 * item through it, and compare its focused child with the list's caret.
 */
#include "controls/lists/TzvListBoxAccessible.h"

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/TzvListBox.h"
#include "testkit/AccessibleTree.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QFormLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

// A labelled check list, as a pick list's items are.
class ListBoxAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        auto *layout = new QFormLayout(form.get());
        list = new TzvListBox(form.get());
        list->setObjectName(QStringLiteral("lbItems"));
        list->SetPieces(QStringLiteral("2"));
        list->SetCheckBoxes(true);
        list->SetItems({QStringLiteral("1^Flu\tvaccine"), QStringLiteral("2^Tetanus")});
        list->SetChecked(1, true);
        // The row's label becomes the buddy of the list, which is where the accessible name
        // "Items:" comes from, without the ampersand of the shortcut.
        layout->addRow(QStringLiteral("&Items:"), list);
        form->resize(400, 300);
        form->show();
        box = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(box);
    }

    // Runs before the fixture's members are destroyed, so the form and its list still exist while
    // the singletons are reset.
    void TearDown() override { ResetControlSingletons(); }

    testkit::FakeClock clock;
    std::unique_ptr<QWidget> form;
    TzvListBox *list = nullptr;
    QAccessibleInterface *box = nullptr;
};

} // namespace

TEST_F(ListBoxAccessible, ItsItemsByTheirTextWithTheirMarks)
{
    EXPECT_EQ(box->role(), QAccessible::List);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Items:"));
    ASSERT_EQ(box->childCount(), 2);
    QAccessibleInterface *flu = box->child(0);
    EXPECT_EQ(flu->role(), QAccessible::ListItem);
    EXPECT_EQ(flu->text(QAccessible::Name), QStringLiteral("Flu vaccine")); // the tab stop read as a blank
    EXPECT_TRUE(flu->state().checkable);
    EXPECT_FALSE(flu->state().checked);
    EXPECT_TRUE(box->child(1)->state().checked);
    EXPECT_EQ(box->indexOfChild(box->child(1)), 1);
    EXPECT_EQ(flu->parent(), box);

    // A toggle from the screen reader ticks the item as a click on its box does.
    flu->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list->GetChecked(0));
    EXPECT_EQ(testkit::findAccessibilityProblems(form.get()).problems, QStringList());
}

TEST_F(ListBoxAccessible, TheFocusIsOnTheItemTheCaretIsOn)
{
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testkit::waitFor([&] { return list->hasFocus(); }));
    // The caret starts on no item, so the first Down reaches item 0 and the second reaches item 1,
    // "Tetanus".
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QAccessibleInterface *focused = box->focusChild();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Tetanus"));
    EXPECT_TRUE(focused->state().focused);
    // The caret is a list index, so childIndexOf turns it into a child number before the two are
    // compared.
    EXPECT_EQ(box->indexOfChild(focused), TzvListBoxAccessible::childIndexOf(*list, list->CaretIndex()));
}
