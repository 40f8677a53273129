/*
 * Holds the text widths that GlyphWidths gives against a plain per-character sum from
 * QFontMetrics, first for one font and then for one twice as large.
 */
#include "controls/listviews/GlyphWidths.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace zv;

namespace {

int summed(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    int width = 0;
    for (const QChar c : text)
        width += fm.horizontalAdvance(c);
    return width;
}

} // namespace

TEST(GlyphWidths, ATextIsTheSumOfItsCharactersWidthsInTheFontSet)
{
    QFont font;
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 2);
    GlyphWidths widths;
    for (const QString &text : {QStringLiteral("Captured: 01/16/24 9:15 AM"), QStringLiteral("Žluťoučký kůň úpěl"),
                                QStringLiteral("日本語のテキスト"), QStringLiteral("iiii WWWW"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        // One GlyphWidths serves the whole loop, so from the second text on this goes back from
        // the larger font, whose widths must no longer count.
        widths.setFont(font);
        EXPECT_EQ(widths.width(text), summed(text, font));
        EXPECT_EQ(widths.width(text), summed(text, font)); // asked again, from what it kept
        widths.setFont(larger);
        EXPECT_EQ(widths.width(text), summed(text, larger));
    }
}
