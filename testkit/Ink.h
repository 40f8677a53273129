#pragma once

#include <QImage>
#include <QWidget>

namespace zv::testkit {

// The dark pixels a widget draws (its letters and their underlines, on a light background): a
// caption drawn cut has fewer than the same caption drawn with room to spare.
inline int inkOf(QWidget &widget)
{
    const QImage shot = widget.grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 160;
    }
    return dark;
}

} // namespace zv::testkit
