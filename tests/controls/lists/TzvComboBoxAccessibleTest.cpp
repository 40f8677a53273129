/*
 * Checks what assistive technology is told about a combo box on a form. The fixture shows a
 * labelled combo and takes its accessible interface; the tests then walk from there to the edit
 * and the dropped list, checking roles, names, values and parent links. The label's text has to
 * reach all of these parts, and the focus has to be reported on the edit inside the combo.
 */
#include "controls/lists/TzvComboBoxAccessible.h"

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/TzvComboBox.h"
#include "testkit/AccessibleTree.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

// A form with a labelled combo box, as the capture window's "Category" is.
class ComboAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        auto *layout = new QFormLayout(form.get());
        combo = new TzvComboBox(form.get());
        combo->setObjectName(QStringLiteral("cboCategory"));
        combo->SetStyle(orcsDropDown);
        combo->SetPieces(QStringLiteral("2"));
        combo->SetItems({QStringLiteral("1^Advance Directive"), QStringLiteral("2^Consent"), QStringLiteral("3^Photo ID")});
        // Given a text, addRow makes a QLabel with the combo as its buddy. That link supplies the
        // accessible name, in which the mnemonic's ampersand is dropped: "Category:".
        layout->addRow(QStringLiteral("&Category:"), combo);
        form->resize(400, 300);
        form->show();
        // Qt keeps this interface in its own cache, so the fixture holds a plain pointer and does
        // not delete it.
        iface = QAccessible::queryAccessibleInterface(combo);
        ASSERT_TRUE(iface);
    }

    // TearDown runs before the members are destroyed, so the form and its combo still exist during
    // the reset.
    void TearDown() override { ResetControlSingletons(); }

    // Declared before the form, the clock is destroyed after it and so outlives the combo.
    testkit::FakeClock clock;
    std::unique_ptr<QWidget> form;
    TzvComboBox *combo = nullptr;
    QAccessibleInterface *iface = nullptr;
};

} // namespace

TEST_F(ComboAccessible, OneComboBoxNamedByItsLabelWithItsTextAsValueAndItsEditAsItsOnlyPart)
{
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Category:"));
    ASSERT_EQ(iface->relations(QAccessible::Label).size(), 1);
    EXPECT_EQ(iface->relations(QAccessible::Label).first().first->object()->metaObject()->className(), QByteArray("QLabel"));
    combo->SetItemIndex(1);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Consent"));
    EXPECT_TRUE(iface->state().collapsed);
    EXPECT_TRUE(iface->state().editable);

    // The edit is the one stop, named as the combo box; the drop button is no child of it.
    ASSERT_EQ(iface->childCount(), 1);
    QAccessibleInterface *edit = iface->child(0);
    EXPECT_EQ(edit->object(), combo->Edit());
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Category:"));
    EXPECT_EQ(edit->parent(), iface);
    EXPECT_EQ(edit->childCount(), 0);
    ASSERT_TRUE(edit->textInterface());
    // The end offset is exclusive: 0 to 3 gives the first three letters of "Consent".
    EXPECT_EQ(edit->textInterface()->text(0, 3), QStringLiteral("Con"));
    EXPECT_FALSE(edit->relations(QAccessible::Label).isEmpty());

    // Dropped down by its own action: the list joins it, still the combo box's.
    iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(iface->state().expanded);
    // The list counts as a child only while it is dropped, so the child count goes from 1 to 2.
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface *items = iface->child(1);
    EXPECT_EQ(items->role(), QAccessible::List);
    EXPECT_EQ(items->parent(), iface);
    EXPECT_EQ(items->text(QAccessible::Name), QStringLiteral("Category:"));
    ASSERT_EQ(items->childCount(), 3);
    EXPECT_EQ(items->child(2)->text(QAccessible::Name), QStringLiteral("Photo ID"));
    // The list is closed again so that the scan of the whole form sees the combo in its resting
    // state.
    combo->SetDroppedDown(false);

    EXPECT_EQ(testkit::findAccessibilityProblems(form.get()).problems, QStringList());
}

TEST_F(ComboAccessible, TheFocusInTheComboBoxIsOnTheLabelledFieldWithinIt)
{
    form->activateWindow();
    // A widget has the focus only while its window is active, so the window is made active before
    // the focus is set.
    QApplication::setActiveWindow(form.get());
    combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testkit::waitFor([&] { return combo->Edit()->hasFocus(); }));
    // What a screen reader is told the focus is on: the edit, named as the combo box.
    QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->role(), QAccessible::EditableText);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Category:"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_EQ(focused->parent(), iface);
    // The link is checked both ways: the edit names the combo as its parent, and the combo names
    // the edit as its focused child.
    EXPECT_EQ(iface->focusChild(), focused);
}
