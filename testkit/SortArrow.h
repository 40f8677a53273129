#pragma once

#include <QHeaderView>
#include <QImage>
#include <QPixmap>

#include <vector>

namespace zv::testkit {

enum class ShownArrow { None, Up, Down };

// Which way the sort arrow that Header draws points, read from its pixels: the header is drawn
// with and without its indicator and the differing pixels are the arrow, narrow at its tip.
// The header must be laid out (its view shown or resized).
inline ShownArrow shownSortArrow(QHeaderView *Header)
{
    const bool wasShown = Header->isSortIndicatorShown();
    Header->setSortIndicatorShown(false);
    const QImage without = Header->grab().toImage();
    Header->setSortIndicatorShown(true);
    const QImage with = Header->grab().toImage();
    Header->setSortIndicatorShown(wasShown);
    if (with.size() != without.size() || with.isNull())
        return ShownArrow::None;
    std::vector<int> widths;
    for (int y = 0; y < with.height(); ++y) {
        int width = 0;
        for (int x = 0; x < with.width(); ++x)
            width += with.pixel(x, y) != without.pixel(x, y);
        if (width)
            widths.push_back(width);
    }
    if (widths.size() < 2 || widths.front() == widths.back())
        return ShownArrow::None;
    return widths.front() < widths.back() ? ShownArrow::Up : ShownArrow::Down;
}

} // namespace zv::testkit
