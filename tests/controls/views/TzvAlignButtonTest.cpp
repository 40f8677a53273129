/*
 * Tests a button whose caption can be aligned, placed and wrapped, first through the text flags
 * its settings yield and then through the pixels it draws.
 */
#include "controls/views/TzvAlignButton.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvAlignButton, SettingsBecomeTheCaptionsFlags)
{
    TzvAlignButton button;
    EXPECT_EQ(button.Alignment(), taCenter);
    EXPECT_EQ(button.Layout(), tlCenter);
    EXPECT_FALSE(button.WordWrap());
    const struct
    {
        TAlignment alignment;
        TTextLayout layout;
        bool wrap;
        int flags;
    } rows[] = {
        {taCenter, tlCenter, false, Qt::AlignHCenter | Qt::AlignVCenter},
        {taLeftJustify, tlTop, false, Qt::AlignLeft | Qt::AlignTop},
        {taRightJustify, tlBottom, true, Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap},
    };
    for (const auto &row : rows) {
        button.SetAlignment(row.alignment);
        button.SetLayout(row.layout);
        button.SetWordWrap(row.wrap);
        // The mnemonic flag is masked out, so the rows compare only what the three settings
        // control.
        EXPECT_EQ(button.TextFlags() & ~int(Qt::TextShowMnemonic), row.flags);
    }
}

TEST(TzvAlignButton, DrawsALeftAlignedCaptionOnTheLeft)
{
    TzvAlignButton button;
    button.setText(QStringLiteral("Go"));
    button.resize(200, 30);
    // Finds the first and last column where a pixel differs from the middle of its row, skipping 8
    // pixels at each edge to keep the border out.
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
    button.SetAlignment(taLeftJustify);
    // The middle column, 100 of 200, is the reference, so the caption must stay clear of it:
    // before 60 on the left, after 140 on the right.
    EXPECT_LT(inkColumns().second, 60);
    button.SetAlignment(taRightJustify);
    EXPECT_GT(inkColumns().first, 140);
}
