#pragma once

#include "controls/zvControlsExport.h"

#include <QFont>
#include <QHash>
#include <QStringView>

#include <array>

namespace zv {

// The widths of a font's characters, each asked of the font once: a text's width as the sum of
// its characters' widths (a shade wider than the shaped text, if anything), for measuring
// hundreds of texts without shaping them. Another font starts afresh.
class ZV_CONTROLS_EXPORT GlyphWidths
{
public:
    // The font the widths are of from now on; the same font again keeps them.
    void setFont(const QFont &font);
    int width(QStringView text);

private:
    int advance(char16_t c);

    QFont m_font;
    bool m_known = false; // m_font is the font the widths are of
    std::array<int, 256> m_latin1{}; // 0: not yet asked
    QHash<char16_t, int> m_others;
};

} // namespace zv
