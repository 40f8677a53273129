/*
 * Checks what assistive technology sees of the up-down control, and how its focus shows. The first
 * test reads the control through Qt's accessibility interfaces and steps it by the same actions a
 * screen reader would use. The second compares pixels of a grabbed picture with the palette's
 * highlight colour, with the focus and without it.
 */
#include "Objects/shared/forms/entry/UpDownAccessible.h"

#include "Objects/shared/forms/entry/UpDown.h"
#include "testkit/AccessibleTree.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using modShared::UpDown;

// The "Cols" of a pick list: a label tied to the up-down, which is the only stop for the value.
TEST(UpDownAccessible, OneSpinBoxNamedByItsLabelSteppedByItsActionsWithItsArrowsAsPartsOfIt)
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *label = new QLabel(QStringLiteral("Cols"), &form);
    auto *ud = new UpDown(1, 9, &form);
    // The accessible name "Cols" below comes from this link, since the control is given no name of
    // its own here.
    label->setBuddy(ud);
    layout->addWidget(label);
    layout->addWidget(ud);
    form.show();

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(ud);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::SpinBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Cols"));
    EXPECT_EQ(iface->childCount(), 0); // no arrow is a button of its own
    EXPECT_TRUE(iface->state().focusable);
    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 9);

    // Two increases take 1 to 3. The decrease then makes 2, and 20 is cut to the maximum, 9.
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(ud->value(), 3);
    iface->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    value->setCurrentValue(20); // kept within the range
    EXPECT_EQ(ud->value(), 9);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("9"));

    // Comparing with an empty list, not just a count, makes a failure print the problems found.
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(&form).problems, QStringList());
}

TEST(UpDownAccessible, TheFocusShowsAsAFrameAboveTheArrows)
{
    QWidget form;
    auto *ud = new UpDown(0, 5, &form);
    ud->setAccessibleName(QStringLiteral("Priority"));
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ud->setFocus(Qt::TabFocusReason);
    // The focus can arrive late, through the event loop, so the picture is taken only once it is
    // there.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return ud->hasFocus(); }));
    QImage shot = ud->grab().toImage();
    const QColor frame = form.palette().color(QPalette::Highlight);
    EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), frame);
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0), frame);
    ud->clearFocus();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !ud->hasFocus(); }));
    // The first picture is a copy and does not follow the control, so a new one is needed after
    // the focus has left.
    shot = ud->grab().toImage();
    EXPECT_NE(shot.pixelColor(shot.width() / 2, 0), frame);
}
