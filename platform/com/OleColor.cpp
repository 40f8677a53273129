#include "platform/com/OleColor.h"

#include <QApplication>

namespace zv::com {

namespace {

struct SystemColor
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour indexes by the role that plays the same part in a Qt palette.
bool systemColor(quint32 index, SystemColor *out)
{
    using P = QPalette;
    static const struct { quint32 index; SystemColor color; } table[] = {
        {0, {P::Active, P::Button}},              // scroll bar
        {1, {P::Active, P::Dark}},                // desktop
        {2, {P::Active, P::Highlight}},           // active caption
        {3, {P::Inactive, P::Highlight}},         // inactive caption
        {4, {P::Active, P::Window}},              // menu
        {5, {P::Active, P::Base}},                // window background
        {6, {P::Active, P::Shadow}},              // window frame
        {7, {P::Active, P::WindowText}},          // menu text
        {8, {P::Active, P::Text}},                // window text
        {9, {P::Active, P::HighlightedText}},     // caption text
        {10, {P::Active, P::Window}},             // active border
        {11, {P::Inactive, P::Window}},           // inactive border
        {12, {P::Active, P::Mid}},                // application workspace
        {13, {P::Active, P::Highlight}},          // highlight
        {14, {P::Active, P::HighlightedText}},    // highlighted text
        {15, {P::Active, P::Button}},             // button face
        {16, {P::Active, P::Dark}},               // button shadow
        {17, {P::Disabled, P::Text}},             // grey text
        {18, {P::Active, P::ButtonText}},         // button text
        {19, {P::Inactive, P::HighlightedText}},  // inactive caption text
        {20, {P::Active, P::Light}},              // button highlight
        {21, {P::Active, P::Shadow}},             // 3-D dark shadow
        {22, {P::Active, P::Midlight}},           // 3-D light
        {23, {P::Active, P::ToolTipText}},        // tooltip text
        {24, {P::Active, P::ToolTipBase}},        // tooltip background
        {26, {P::Active, P::Link}},               // hot-tracked item
        {27, {P::Active, P::Highlight}},          // gradient of the active caption
        {28, {P::Inactive, P::Highlight}},        // gradient of the inactive caption
        {29, {P::Active, P::Highlight}},          // menu highlight
        {30, {P::Active, P::Window}},             // menu bar
    };
    for (const auto &entry : table) {
        if (entry.index == index) {
            *out = entry.color;
            return true;
        }
    }
    return false;
}

} // namespace

QColor fromOleColor(quint32 color, const QPalette &palette)
{
    const quint32 high = color & 0xFF000000u;
    if (high == OleSystemColor) {
        SystemColor system;
        if (!systemColor(color & 0x00FFFFFFu, &system))
            return {};
        return palette.color(system.group, system.role);
    }
    if (high != 0)
        return {};
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor fromOleColor(quint32 color)
{
    return fromOleColor(color, QApplication::palette());
}

quint32 toOleColor(const QColor &color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

bool oleColorFromText(const QString &text, quint32 *color)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *color = quint32(number);
    return true;
}

QString oleColorText(quint32 color)
{
    return QString::number(qint32(color));
}

} // namespace zv::com
