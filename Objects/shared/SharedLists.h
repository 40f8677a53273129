#pragma once

#include <QString>

class QAbstractItemView;
class QComboBox;

// Selecting combo-box entries and finding list entries by position.
namespace modShared {

// Clears the selection, then selects the first entry whose text equals Text without case.
// Gives the index selected, -1 when none matched. The combo's change signals fire as usual.
qint16 SelectComboByText(QComboBox *Combo, const QString &Text);
// Clears the selection, then selects the first entry whose item data is Value read as a
// 32-bit number. Gives the index selected; -1 when none matched or Value is no number.
qint16 SelectComboByItemData(QComboBox *Combo, const QString &Value);
// The row of the entry nearest to (X, Y), given in twips from the list's top left; -1 when
// the point is outside the list's client area or the list is empty.
qint16 ListItemFromPoint(QAbstractItemView *List, int X, int Y);
// The row of the entry (X, Y), in twips from the list's top left, lies on; -1 off the entries
// (below the last one too), outside the client area and over an empty list.
qint16 ListEntryAtPoint(QAbstractItemView *List, float X, float Y);
// Sets the list's tooltip to the text of the entry under (X, Y), in twips from the list's top
// left, its tabs shown as " - "; "" off the entries (below the last one too) and over an
// empty list, so a long line can be read in full where the mouse rests.
void ListTooltipFromPoint(QAbstractItemView *List, float X, float Y);

} // namespace modShared
