/*
 * Checks a caption label that sizes itself to its text plus a left and a top offset. The tests set
 * a property and read the size straight away, with no layout and no event loop, so the geometry
 * has to be right when the setter returns. Painting is judged from grabbed pixels: an opaque label
 * fills its own background, while a transparent one lets its parent's colour through.
 */
#include "controls/layout/TzvOffsetLabel.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The box around the pixels that differ from the background.
QRect inkOf(const QImage &image, const QColor &background)
{
    // A default QRect is null, and uniting it with a rectangle gives that rectangle, so the first
    // differing pixel starts the box. An image of pure background returns the null rectangle,
    // which isValid() reports as false.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(TzvOffsetLabel, SizesToTheCaptionPlusTheOffsetsAndDrawsAtThem)
{
    TzvOffsetLabel label;
    label.SetColor(Qt::white);
    label.SetVertOffset(6);
    label.SetCaption(QStringLiteral("Notes"));
    const QRect text = label.fontMetrics().boundingRect(QStringLiteral("Notes"));
    EXPECT_EQ(label.width(), label.fontMetrics().horizontalAdvance(QStringLiteral("Notes")) + 2);
    EXPECT_EQ(label.height(), label.fontMetrics().height() + 6);
    EXPECT_EQ(label.TextRect().topLeft(), QPoint(2, 6));

    const QRect ink = inkOf(label.grab().toImage(), Qt::white);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 2);
    EXPECT_LE(ink.left(), 2 + std::max(0, text.left()) + 1);
    EXPECT_GE(ink.top(), 6);
    EXPECT_LT(ink.bottom(), label.height());
}

TEST(TzvOffsetLabel, ResizesWithEveryChange)
{
    TzvOffsetLabel label;
    label.SetCaption(QStringLiteral("Notes"));
    const QSize before = label.size();
    label.SetHorzOffset(10);
    // The first width was taken with the default offset of 2, so an offset of 10 adds 10 - 2 = 8.
    EXPECT_EQ(label.width(), before.width() + 8);
    label.SetCaption(QStringLiteral("Notes\tand more"));
    EXPECT_GT(label.width(), before.width() + 8);
    QFont big = label.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    label.setFont(big);
    EXPECT_GT(label.height(), before.height());
}

TEST(TzvOffsetLabel, ATransparentLabelLeavesTheBackground)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    parent.resize(200, 50);
    auto *label = new TzvOffsetLabel(&parent);
    label->SetCaption(QStringLiteral("Notes"));
    label->SetColor(Qt::white);

    auto cornerOf = [&] { return parent.grab().toImage().pixelColor(label->x(), label->y()); };
    EXPECT_EQ(cornerOf(), QColor(Qt::white));
    label->SetTransparent(true);
    EXPECT_EQ(cornerOf(), QColor(Qt::red));
}

TEST(TzvOffsetLabel, ClicksReachTheirHandlers)
{
    TzvOffsetLabel label;
    label.SetCaption(QStringLiteral("Notes"));
    int clicks = 0, doubles = 0;
    // The comparison adds 1 only when the sender is this label, so a call with another sender
    // would leave the count at 0.
    label.SetOnClick([&](TzvOffsetLabel *sender) { clicks += sender == &label; });
    label.SetOnDblClick([&](TzvOffsetLabel *sender) { doubles += sender == &label; });
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    // A simulated double click also sends ordinary presses and releases, so the click count has
    // just a lower bound.
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(doubles, 1);
}
