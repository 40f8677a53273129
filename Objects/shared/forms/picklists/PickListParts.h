#pragma once

#include "platform/ui/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zv::grid {
class Grid;
}

// What the pick-list forms share: the user's number, the argument that asks for the pick
// lists the user may edit, and what the managers do on their items grid.
namespace modShared::pickLists {

// The signed-on user's number in decimal ("0" without a user object).
QString UserNumber();
// "^^^" + user number + "^" + "-1" for a holder of the pick-list manager key, else "0".
QString EditableArgument();
// A whole number written in decimal (blanks around it allowed); false for anything else.
bool ReadIen(const QString &Text, int &Ien);

// The managers' layout.
// A read-only items grid named Name on Parent, selecting whole rows, several at once.
zv::grid::Grid *NewItemsGrid(QWidget *Parent, const QString &Name);
// The row above the items: Label (Cats its buddy), Cats taking the room left, then Edit.
QHBoxLayout *CategoryRow(QLabel *Label, QComboBox *Cats, QPushButton *Edit);
// The command buttons down Frame, which has no margins of its own, Width pixels wide each.
QVBoxLayout *ButtonColumn(QFrame *Frame, std::initializer_list<QPushButton *> Buttons, int Width);
// Tab moves through Widgets in this order.
void ChainTabs(std::initializer_list<QWidget *> Widgets);

// Every row of Items, the header row first, as the cells of its first Cols columns.
QList<QStringList> GridLines(const zv::grid::Grid *Items, int Cols);

// Takes out the lines after the first (the column titles) whose every cell is blank: an
// exchange file's empty line is no item.
void DropBlankItemLines(QList<QStringList> &Lines);

// The items grid's current row, -1 when no item row is current.
int CurrentItemRow(const zv::grid::Grid *Items);
// The current item row; -1, after telling the user to choose the entry to Action first (in a
// warning titled RowTitle), when there is none.
int RequireItemRow(const zv::grid::Grid *Items, const QString &Action, const QString &RowTitle);
// Makes current, and brings into view, the row whose ItemCol holds ItemIen; no row is current
// when there is none (or ItemIen is empty). The selection is cleared either way.
void SelectItem(zv::grid::Grid *Items, const QString &ItemIen, int ItemCol);
// "the entry " + the first of the NameCols of Row that holds text ("the entry" when none does).
QString EntryName(const zv::grid::Grid *Items, int Row, const QList<int> &NameCols);

// What a delete of the selected items sent.
struct DeletedItems
{
    bool sent = false; // the user agreed and the deletes went out
    // The items whose delete's reply was lost (the server may have deleted them): the item's
    // IEN, and its EntryName.
    QList<std::pair<QString, QString>> lost;
};
// Delete: once the user agrees, one Routine + " SETITEM" call per selected row (the current
// row when none is selected) with pick list Cat and the row's RecordCol and ItemCol; the first
// refusal or failed call ends it, its error naming the row by EntryName. A reply lost on the way
// is kept in lost and the deleting goes on: a delete done twice deletes nothing more. Nothing
// is sent when no item row is current (the user is told to choose one, in a warning titled
// RowTitle) or the user declined.
DeletedItems DeleteSelectedItems(zv::grid::Grid *Items, const QString &Routine, int Cat, int RecordCol, int ItemCol,
                                 const QList<int> &NameCols, const QString &RowTitle = QStringLiteral("Select Entry"));

// Zero Freq.: true when the user agrees to set every item's frequency in the pick list to zero.
bool ConfirmFrequencyReset();

// The exchange file the user picks to import (Open) or export (Save), starting in the user's
// documents folder; "" when the user cancelled.
QString ChooseExchangeFile(QWidget *Parent, zv::ui::FileRequest::Mode Mode, const QString &Caption,
                           const QString &Filter, const QString &Suffix, bool ConfirmOverwrite);

// The exchange file to export to: Suffix added to a name without one, and an existing file
// replaced only when the user agrees; "" when the user cancelled or declined.
QString ChooseExportFile(QWidget *Parent, const QString &Caption, const QString &Filter, const QString &Suffix);

} // namespace modShared::pickLists
