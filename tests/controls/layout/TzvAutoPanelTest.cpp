/*
 * Checks a panel that rescales its children in proportion to its own size, starting from the
 * geometry the fixture sets up.
 */
#include "controls/layout/TzvAutoPanel.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class AutoPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.resize(200, 100);
        button = new QPushButton(&panel);
        button->setGeometry(20, 10, 100, 50);
        label = new QLabel(QStringLiteral("Name"), &panel);
        label->setGeometry(10, 70, 40, 15);
        panel.show();
        // Loaded() has to follow the creation of the children, because one added later stops the
        // rescaling.
        panel.Loaded();
    }

    TzvAutoPanel panel;
    QPushButton *button = nullptr;
    QLabel *label = nullptr;
};

} // namespace

TEST_F(AutoPanel, ChildrenKeepTheirProportionsAndLabelsTheirSize)
{
    panel.resize(400, 200);
    EXPECT_EQ(button->geometry(), QRect(40, 20, 200, 100));
    EXPECT_EQ(label->geometry(), QRect(20, 140, 40, 15));
}

TEST_F(AutoPanel, ProductsRoundHalvesToEven)
{
    // 20/200 * 205 = 20.5 -> 20; 10/100 * 125 = 12.5 -> 12; 100/200 * 205 = 102.5 -> 102;
    // 50/100 * 125 = 62.5 -> 62; 10/200 * 230 = 11.5 -> 12.
    panel.resize(205, 125);
    EXPECT_EQ(button->geometry(), QRect(20, 12, 102, 62));
    // The original size stays the base: scaling the rounded 10 from width 205 would give 11.2 and
    // so 11, not 12.
    panel.resize(230, 100);
    EXPECT_EQ(label->x(), 12);
}

TEST_F(AutoPanel, AChildAddedAfterLoadingStopsTheRescaling)
{
    new QPushButton(&panel);
    panel.resize(400, 200);
    EXPECT_EQ(button->geometry(), QRect(20, 10, 100, 50));
}
