#pragma once

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cmath>

namespace zv {

// Where a one-line caption starts inside r: offset pixels (plus the one-pixel edge) in from
// the side it is aligned to, or centred; vertically centred. fallback decides when the
// alignment names no horizontal side.
inline QPoint alignedCaptionOrigin(const QRect &r, const QFontMetrics &fm, const QString &text,
                                   Qt::Alignment alignment, int offset, Qt::AlignmentFlag fallback)
{
    if (!(alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)))
        alignment = fallback;
    const int textWidth = fm.horizontalAdvance(text);
    int x;
    if (alignment & Qt::AlignLeft)
        x = r.left() + offset + 1;
    else if (alignment & Qt::AlignRight)
        x = r.left() + r.width() - offset - 1 - textWidth;
    else
        x = r.left() + (r.width() - textWidth) / 2;
    return QPoint(x, r.top() + (r.height() - fm.height()) / 2);
}

// Parts x 100 / Total, rounded; 0 when there are no parts.
inline int percentOfParts(int parts, int total)
{
    return total == 0 ? 0 : int(std::lround(double(parts) * 100.0 / total));
}

// Draws a one-line caption whose text box starts at origin, in the painter's pen and font.
inline void drawCaptionAt(QPainter &painter, const QFontMetrics &fm, const QPoint &origin, const QString &text)
{
    painter.drawText(origin.x(), origin.y() + fm.ascent(), text);
}

} // namespace zv
