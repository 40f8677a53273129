/*
 * Derives average character width and line height from QFontMetrics.
 */
#include "controls/lists/FontPixels.h"

#include <QFont>
#include <QFontMetrics>

namespace zv {

int FontWidthPixel(const QFont &font)
{
    const int w = QFontMetrics(font).horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // An advance of 390 gives 15, then 8: halves round up.
    return (w / 26 + 1) / 2;
}

int FontHeightPixel(const QFont &font)
{
    return QFontMetrics(font).height();
}

} // namespace zv
