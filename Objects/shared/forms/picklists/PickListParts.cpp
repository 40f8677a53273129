/*
 * Supplies the shared pieces of a pick list window: server argument strings, the items grid and
 * its layouts, row lookup, deletion and the choice of exchange files. Apart from the user state
 * and the server calls, the functions work on what the caller passes in and keep nothing between
 * calls. Grid row 0 holds the titles, so item rows start at 1 and -1 stands for no row. Deletion
 * builds on the row helpers: it requires a current row, names each entry, asks once, then sends
 * one call an entry.
 */
#include "Objects/shared/forms/picklists/PickListParts.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace modShared::pickLists {

// Gives "0" when no host user is set, so the arguments built from it keep their piece count.
QString UserNumber()
{
    return QString::number(HostUser ? HostUser->Handle() : 0);
}

// The user number is the fourth caret piece and the key flag the fifth: user 57 gives "^^^57^-1"
// with the key and "^^^57^0" without.
QString EditableArgument()
{
    return QStringLiteral("^^^") + UserNumber() + QLatin1Char('^') + (HasCACKey ? QStringLiteral("-1") : QStringLiteral("0"));
}

// Ien is written only on success, so a caller's preset value survives blank or non-numeric text. "
// 12 " reads as 12, while "12A" returns false.
bool ReadIen(const QString &Text, int &Ien)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (ok)
        Ien = value;
    return ok;
}

zv::grid::Grid *NewItemsGrid(QWidget *Parent, const QString &Name)
{
    auto *items = new zv::grid::Grid(Parent);
    items->setObjectName(Name);
    items->setEditable(false);
    items->setSelectionBehavior(QAbstractItemView::SelectRows);
    items->setMultiSelect(true);
    return items;
}

QHBoxLayout *CategoryRow(QLabel *Label, QComboBox *Cats, QPushButton *Edit)
{
    Label->setBuddy(Cats);
    auto *row = new QHBoxLayout;
    row->addWidget(Label);
    row->addWidget(Cats, 1);
    row->addWidget(Edit);
    return row;
}

QVBoxLayout *ButtonColumn(QFrame *Frame, std::initializer_list<QPushButton *> Buttons, int Width)
{
    auto *column = new QVBoxLayout(Frame);
    column->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : Buttons) {
        b->setFixedWidth(Width);
        column->addWidget(b);
    }
    // The stretch takes the spare height, which keeps the buttons together at the top.
    column->addStretch(1);
    return column;
}

void ChainTabs(std::initializer_list<QWidget *> Widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : Widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// Starts at row 0, so the first line holds the column titles and the items follow.
QList<QStringList> GridLines(const zv::grid::Grid *Items, int Cols)
{
    QList<QStringList> lines;
    for (int r = 0; r < Items->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < Cols; ++c)
            cells << Items->textMatrix(r, c);
        lines << cells;
    }
    return lines;
}

// The first line stays even when blank, because it stands for the titles. A line without cells
// counts as blank too.
void DropBlankItemLines(QList<QStringList> &Lines)
{
    const auto blank = [](const QStringList &cells) {
        return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    };
    if (!Lines.isEmpty())
        Lines.erase(std::remove_if(Lines.begin() + 1, Lines.end(), blank), Lines.end());
}

int CurrentItemRow(const zv::grid::Grid *Items)
{
    const int row = Items->row();
    return Items->isDataRow(row) ? row : -1;
}

int RequireItemRow(const zv::grid::Grid *Items, const QString &Action, const QString &RowTitle)
{
    const int row = CurrentItemRow(Items);
    if (row < 0)
        WarningBox(QStringLiteral("You must first select the pick list entry that you wish to ") + Action + QLatin1Char('.'),
                   RowTitle);
    return row;
}

void SelectItem(zv::grid::Grid *Items, const QString &ItemIen, int ItemCol)
{
    // An empty IEN is not searched for, since it could match a row whose cell is empty.
    const int row = ItemIen.isEmpty() ? -1 : Items->findRow(ItemIen, ItemCol);
    Items->selectNone();
    // Testing for above 0 rejects the title row as well as a failed search; either one leaves the
    // grid without a current row.
    Items->setRow(row > 0 ? row : -1);
    if (row > 0)
        Items->showRow(row);
}

// NameCols is in order of preference: the first column with text in this row names the entry.
QString EntryName(const zv::grid::Grid *Items, int Row, const QList<int> &NameCols)
{
    for (int col : NameCols) {
        const QString text = Items->textMatrix(Row, col).trimmed();
        if (!text.isEmpty())
            return QStringLiteral("the entry ") + text;
    }
    return QStringLiteral("the entry");
}

DeletedItems DeleteSelectedItems(zv::grid::Grid *Items, const QString &Routine, int Cat, int RecordCol, int ItemCol,
                                 const QList<int> &NameCols, const QString &RowTitle)
{
    DeletedItems deleted;
    const int current = RequireItemRow(Items, QStringLiteral("delete"), RowTitle);
    if (current < 0)
        return deleted;
    // Read before the question: a reload behind it rebuilds the grid.
    QList<int> rows = Items->selectedRows();
    // Selected rows take precedence; the current row is deleted only when none is selected.
    if (rows.isEmpty())
        rows << current;
    struct Key
    {
        QString record, item, name;
    };
    QList<Key> keys;
    for (int row : std::as_const(rows))
        keys << Key{Items->textMatrix(row, RecordCol), Items->textMatrix(row, ItemCol), EntryName(Items, row, NameCols)};
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the selected entries?"), QStringLiteral("Delete Entries?")))
        return deleted;
    // Set once the user agrees, before any call, so it stays true even when the first delete is
    // refused.
    deleted.sent = true;
    const QString cat = QString::number(Cat);
    for (const Key &key : std::as_const(keys)) {
        // With list 12, record 345 and item 6 the argument is "12^345^^1^^^^6"; the 1 is in the
        // fourth piece and the item's own IEN in the eighth.
        const RpcReply reply = RunStepRPC(Routine + QStringLiteral(" SETITEM"),
                                          cat + QLatin1Char('^') + key.record + QStringLiteral("^^1^^^^") + key.item);
        // A lost reply doesn't tell whether the server deleted the item, so the entry is noted for
        // the caller and the loop goes on.
        if (reply.unknown()) {
            deleted.lost << std::pair{key.item.trimmed(), key.name};
            continue;
        }
        // The first refusal or failed call ends the deleting; the rest stay.
        if (reply.failed
            || CheckRPCError(reply.text, QString(), QStringLiteral("The delete of ") + key.name))
            break;
    }
    return deleted;
}

bool ConfirmFrequencyReset()
{
    return ConfirmBox(QStringLiteral("Note: the frequency values are either populated by a query or incremented when an "
                                     "item is added to a visit.\r\n\r\nDo you want to reset the frequency values to zero "
                                     "for all items in this pick list?"),
                      QStringLiteral("Reset Frequency Values"));
}

// Returns an empty string when nothing is chosen, and only the first file otherwise.
QString ChooseExchangeFile(QWidget *Parent, zv::ui::FileRequest::Mode Mode, const QString &Caption,
                           const QString &Filter, const QString &Suffix, bool ConfirmOverwrite)
{
    zv::ui::FileRequest request;
    request.mode = Mode;
    request.caption = Caption;
    request.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.filter = Filter;
    request.defaultSuffix = Suffix;
    request.confirmOverwrite = ConfirmOverwrite;
    request.parent = Parent;
    const QStringList files = zv::ui::chooseFiles(request);
    return files.isEmpty() ? QString() : files.first();
}

QString ChooseExportFile(QWidget *Parent, const QString &Caption, const QString &Filter, const QString &Suffix)
{
    // Replacing a file is asked here, the same way in every environment.
    QString fileName = ChooseExchangeFile(Parent, zv::ui::FileRequest::Save, Caption, Filter, Suffix, false);
    if (fileName.isEmpty())
        return fileName;
    // The extension is added before the existence check, so the question concerns the name that is
    // returned: "codes" with suffix "txt" is checked as "codes.txt". A name that already has an
    // extension keeps it.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + Suffix;
    // Declining the replacement returns the same empty string as cancelling the dialog, so callers
    // need just one test.
    if (QFileInfo::exists(fileName)
        && !ConfirmBox(fileName + QStringLiteral(" already exists.\r\nDo you want to replace it?"), QStringLiteral("Replace File?")))
        return QString();
    return fileName;
}

} // namespace modShared::pickLists
