#pragma once

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>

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

} // namespace zv
