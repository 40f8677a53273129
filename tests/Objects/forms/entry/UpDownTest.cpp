/*
 * Checks the up-down's value rules: arrows, keys and setValue step or clamp within the range and
 * signal each real change, while setValueQuietly and setRange clamp without a signal. A QSignalSpy
 * counts the changes. The last test covers the two ways the arrows get their size.
 */
#include "Objects/shared/forms/entry/UpDown.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using modShared::UpDown;

namespace {

// Finds an arrow by its object name, so the tests depend on the names "up" and "down".
QToolButton *arrow(UpDown &ud, const char *name)
{
    return ud.findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

TEST(UpDown, ArrowsAndKeysStepWithinTheRangeAndTellEachChange)
{
    UpDown ud(1, 3);
    QSignalSpy changes(&ud, &UpDown::valueChanged);
    EXPECT_EQ(ud.value(), 1);
    arrow(ud, "down")->click(); // at the minimum already
    EXPECT_TRUE(changes.isEmpty());
    arrow(ud, "up")->click();
    QTest::keyClick(&ud, Qt::Key_Up);
    QTest::keyClick(&ud, Qt::Key_Up); // at the maximum
    EXPECT_EQ(ud.value(), 3);
    QTest::keyClick(&ud, Qt::Key_Down);
    // Three steps took effect: up to 2, up to 3 and down to 2. The presses against either end of
    // the range sent nothing.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0][0].toInt(), 2);
    EXPECT_EQ(changes[1][0].toInt(), 3);
    EXPECT_EQ(changes[2][0].toInt(), 2);
    ud.setValue(99);
    EXPECT_EQ(ud.value(), 3);
    EXPECT_EQ(changes.size(), 4);
}

TEST(UpDown, QuietSettingAndANewRangeClampWithoutTelling)
{
    UpDown ud(0, 9);
    QSignalSpy changes(&ud, &UpDown::valueChanged);
    ud.setValueQuietly(7);
    EXPECT_EQ(ud.value(), 7);
    ud.setValueQuietly(-4);
    EXPECT_EQ(ud.value(), 0);
    ud.setValueQuietly(12);
    EXPECT_EQ(ud.value(), 9);
    ud.setRange(2, 5); // the value moves inside the new range
    EXPECT_EQ(ud.value(), 5);
    // The range becomes 4 to 4, which moves the value from 5 to 4 and leaves the keys below
    // nowhere to go.
    ud.setRange(4, 1); // a maximum below the minimum is the minimum
    EXPECT_EQ(ud.value(), 4);
    QTest::keyClick(&ud, Qt::Key_Up);
    QTest::keyClick(&ud, Qt::Key_Down);
    EXPECT_EQ(ud.value(), 4);
    EXPECT_TRUE(changes.isEmpty());

    UpDown reversed(6, 2); // the same from the start
    EXPECT_EQ(reversed.value(), 6);
    reversed.setValue(3);
    EXPECT_EQ(reversed.value(), 6);
}

TEST(UpDown, ArrowsAreSmallFixedButtonsOrShareTheControlsSize)
{
    UpDown ud(0, 5);
    EXPECT_EQ(arrow(ud, "up")->minimumSize(), QSize(18, 11));
    EXPECT_EQ(arrow(ud, "down")->maximumSize(), QSize(18, 11));

    // An empty size gives up the fixed 18 by 11. The arrows then fill the control's width, 17, and
    // halve its height, 30 / 2 = 15.
    ud.setButtonSize(QSize());
    ud.setFixedSize(17, 30);
    ud.show();
    QCoreApplication::processEvents();
    for (const char *name : {"up", "down"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(arrow(ud, name)->width(), 17);
        EXPECT_EQ(arrow(ud, name)->height(), 15);
    }
}
