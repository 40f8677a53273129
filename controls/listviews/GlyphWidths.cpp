/*
 * Sums character widths, asking the font for each character once and keeping the answer: codes
 * below 256 in an array, the rest in a hash. Both hold for one font, so setFont empties them when
 * the font changes.
 */
#include "controls/listviews/GlyphWidths.h"

#include <QChar>
#include <QFontMetrics>

namespace zv {

void GlyphWidths::setFont(const QFont &font)
{
    if (m_known && font == m_font)
        return;
    m_font = font;
    m_known = true;
    m_latin1.fill(0);
    m_others.clear();
}

int GlyphWidths::width(QStringView text)
{
    int sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const int kept = u < m_latin1.size() ? m_latin1[u] : 0;
        // A kept 8 means 7 pixels; a character of no width is kept as 1 and so not asked again.
        sum += kept ? kept - 1 : advance(u);
    }
    return sum;
}

int GlyphWidths::advance(char16_t c)
{
    // A width is kept one more than it is, so that 0 means "not yet asked".
    if (c < m_latin1.size()) {
        int &kept = m_latin1[c];
        if (kept == 0)
            kept = QFontMetrics(m_font).horizontalAdvance(QChar(c)) + 1;
        return kept - 1;
    }
    auto it = m_others.constFind(c);
    if (it == m_others.constEnd())
        it = m_others.insert(c, QFontMetrics(m_font).horizontalAdvance(QChar(c)));
    return *it;
}

} // namespace zv
