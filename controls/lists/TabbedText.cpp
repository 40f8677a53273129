/*
 * Measures and draws one line of text whose tabs jump to pixel stops. Both public functions place
 * tabbed text through layout, so width and drawing agree when given the same font, stops and
 * average width. Text without a tab goes straight to the font.
 */
#include "controls/lists/TabbedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <cstdlib>

namespace zv {

namespace {

struct Part
{
    int x = 0;
    QString text;
};

// With stops 50 and -120, average width 6 and parts 10, 30 and 20 wide, the parts start at 0, 50
// and max(80, 120 - 20) = 100. A fourth starts at the next multiple of 48 after 120, which is 144.
QList<Part> layout(const QFontMetrics &metrics, const QString &text, const QList<int> &stops, int averageWidth)
{
    QList<Part> parts;
    const int defaultTab = std::max(8 * averageWidth, 1);
    int x = 0;
    int stopIndex = 0;
    const QStringList pieces = text.split(u'\t');
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const int width = metrics.horizontalAdvance(piece);
        if (i > 0) {
            // the next stop right of where the text has got to
            while (stopIndex < stops.size() && std::abs(stops.at(stopIndex)) <= x && stops.at(stopIndex) > 0)
                ++stopIndex;
            if (stopIndex < stops.size()) {
                const int stop = stops.at(stopIndex++);
                x = stop > 0 ? stop : std::max(x, -stop - width);
            } else {
                x = (x / defaultTab + 1) * defaultTab;
            }
        }
        parts.append({x, piece});
        x += width;
    }
    return parts;
}

} // namespace

int TabbedTextWidth(const QFontMetrics &metrics, const QString &text, const QList<int> &stops, int averageWidth)
{
    if (!text.contains(u'\t'))
        return metrics.horizontalAdvance(text);
    const QList<Part> parts = layout(metrics, text, stops, averageWidth);
    if (parts.isEmpty())
        return 0;
    return parts.last().x + metrics.horizontalAdvance(parts.last().text);
}

void DrawTabbedText(QPainter &painter, const QRect &rect, const QString &text, const QList<int> &stops,
                    int averageWidth)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText at a point takes the baseline, so the line is centred by its height and then
    // lowered by the ascent.
    const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    if (!text.contains(u'\t')) {
        painter.drawText(QPoint(rect.left(), baseline), text);
        return;
    }
    for (const Part &part : layout(metrics, text, stops, averageWidth)) {
        if (!part.text.isEmpty())
            painter.drawText(QPoint(rect.left() + part.x, baseline), part.text);
    }
}

} // namespace zv
