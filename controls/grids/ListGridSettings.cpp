/*
 * Turns a grid's column layout into one line of text and back, and stores that text per grid under
 * the current user's settings key. Columns are matched by position, not by name, so reordering
 * them applies saved values to different columns.
 */
#include "controls/grids/ListGridSettings.h"

#include "common/mstrings/MFunctions.h"
#include "platform/settings/RegistryStore.h"

#include <QStringList>

namespace zv::listgrid {
namespace {

// Leaves the value untouched on failure, so callers keep their preset.
bool readNumber(QStringView text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

settings::RegistryStore store()
{
    return settings::RegistryStore(settings::RegistryRoot::CurrentUser, QString::fromUtf16(settingsKey));
}

} // namespace

QString SettingsText(int gridWidth, const QList<ColumnLayout> &columns)
{
    QString text = QString::number(gridWidth);
    for (const ColumnLayout &c : columns)
        text += u';' + QString::number(c.width) + u',' + (c.visible ? u'1' : u'0');
    return text;
}

bool ApplySettingsText(QStringView text, int gridWidth, QList<ColumnLayout> &columns)
{
    if (text.isEmpty())
        return false;
    // A width of 0 on either side (a grid saved or loaded before it was laid out) keeps the
    // saved widths as they are: there is nothing to scale by, and 0 must never divide.
    int savedWidth = 0;
    if (!readNumber(PieceView(text, u';', 1), &savedWidth) || savedWidth <= 0 || gridWidth <= 0)
        savedWidth = gridWidth = 1;
    const int pieces = PieceCount(text, u';');
    // Pieces count from 1 and the first is the grid width, so column 0 reads piece 2. Columns
    // beyond the saved pieces stay unchanged.
    for (int i = 0; i < columns.size() && i + 2 <= pieces; ++i) {
        const QStringView piece = PieceView(text, u';', i + 2);
        ColumnLayout &column = columns[i];
        int width = 0;
        // Adding half the divisor rounds to nearest: 82 saved at grid width 400 and applied at 500
        // is (82000 + 400) / 800 = 103, for an exact 102.5. The 64-bit product avoids int
        // overflow; with both widths at 1 the result is the saved width.
        if (readNumber(PieceView(piece, u',', 1), &width) && width >= 0)
            column.width = int((qint64(width) * gridWidth * 2 + savedWidth) / (qint64(savedWidth) * 2));
        int visible = 0;
        if (column.allowUserHide && readNumber(PieceView(piece, u',', 2), &visible))
            column.visible = visible != 0;
    }
    return true;
}

QString ReadSettings(const QString &id)
{
    return store().readString(QString(), id);
}

void WriteSettings(const QString &id, const QString &text)
{
    store().writeString(QString(), id, text);
}

} // namespace zv::listgrid
