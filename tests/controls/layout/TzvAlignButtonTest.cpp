/*
 * Checks a button whose caption can be aligned and wrapped, first through the text flags it
 * computes and then through the pixels it paints.
 */
#include "controls/layout/TzvAlignButton.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvAlignButton, SettingsBecomeTheCaptionsFlags)
{
    TzvAlignButton button;
    EXPECT_EQ(button.Alignment(), Qt::AlignHCenter);
    EXPECT_EQ(button.Layout(), Qt::AlignVCenter);
    EXPECT_FALSE(button.WordWrap());
    // Each setting contributes only its own axis. In the last row Alignment gives AlignLeft and
    // its AlignBottom is dropped, while Layout gives AlignTop and its AlignRight is dropped.
    const struct
    {
        Qt::Alignment alignment;
        Qt::Alignment layout;
        bool wrap;
        int flags;
    } rows[] = {
        {Qt::AlignHCenter, Qt::AlignVCenter, false, Qt::AlignHCenter | Qt::AlignVCenter},
        {Qt::AlignLeft, Qt::AlignTop, false, Qt::AlignLeft | Qt::AlignTop},
        {Qt::AlignRight, Qt::AlignBottom, true, Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap},
        {Qt::AlignLeft | Qt::AlignBottom, Qt::AlignTop | Qt::AlignRight, false, Qt::AlignLeft | Qt::AlignTop},
    };
    for (const auto &row : rows) {
        button.SetAlignment(row.alignment);
        button.SetLayout(row.layout);
        button.SetWordWrap(row.wrap);
        // The mnemonic flag is masked out, so the rows need to list only alignment and wrapping.
        EXPECT_EQ(button.TextFlags() & ~int(Qt::TextShowMnemonic), row.flags);
    }
}

TEST(TzvAlignButton, DrawsALeftAlignedCaptionOnTheLeft)
{
    TzvAlignButton button;
    button.setText(QStringLiteral("Go"));
    button.resize(200, 30);
    // Renders the button afresh on each call and returns the leftmost and rightmost columns that
    // differ from the middle one. The 8 pixel margin keeps the frame out of the comparison.
    auto inkColumns = [&] {
        const QImage image = button.grab().toImage();
        int left = image.width(), right = -1;
        // The face is shaded from top to bottom: each row is compared with its own middle.
        for (int y = 8; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                if (image.pixelColor(x, y) != image.pixelColor(image.width() / 2, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    button.SetAlignment(Qt::AlignLeft);
    // The limits mirror each other on the 200 pixel width: 60 from the left edge, and 140, which
    // is 60 from the right.
    EXPECT_LT(inkColumns().second, 60);
    button.SetAlignment(Qt::AlignRight);
    EXPECT_GT(inkColumns().first, 140);
}
