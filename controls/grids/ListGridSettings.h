#pragma once

#include "controls/zvControlsExport.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zv::listgrid {

// A list grid's column layout as its settings text keeps it.
struct ColumnLayout
{
    int width = 0;
    bool visible = true;
    bool allowUserHide = false; // only such a column takes its visibility from the text
};

// Where the layouts are kept: one string value per grid, named by its UniqueID, under the
// current user's key.
inline constexpr char16_t settingsKey[] = u"Software\\Halvorn\\zvListGrid";

// "400;120,1;200,1;80,0": the grid's width, then width and visibility of every column.
ZV_CONTROLS_EXPORT QString SettingsText(int gridWidth, const QList<ColumnLayout> &columns);

// Applies a settings text to the columns: saved widths scale by gridWidth over the saved
// grid width, rounded; they stay unscaled when either width is missing, not a number or
// not above 0. Missing or malformed pieces leave their column as it is. False for an
// empty text.
ZV_CONTROLS_EXPORT bool ApplySettingsText(QStringView text, int gridWidth, QList<ColumnLayout> &columns);

ZV_CONTROLS_EXPORT QString ReadSettings(const QString &id);
// Raises zv::Error when the value cannot be written.
ZV_CONTROLS_EXPORT void WriteSettings(const QString &id, const QString &text);

} // namespace zv::listgrid
