/*
 * Tracks edits to the chosen object and turns the check lists and the property grid into plain
 * name lists. An edit is reported through FMFilerModified, which enables Apply unless m_refreshing
 * says the controls are being loaded. Field and grid edits are also handed to FMFiler, whereas a
 * check list carries its own Changed flag. FillCheckList clears that flag, so a caller that
 * rebuilds a list in mid-edit saves it first and puts it back. Deleting or pruning leaves the grid
 * at least one row to type in.
 */
#include "manager/TfrObjectRegistry.h"

#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMValueList.h"
#include "manager/TCheckListData.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/text/AsciiCase.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QToolButton>

namespace zvManager {

// The editor of the chosen object: what counts as a change, the check lists (categories,
// dependencies, security keys) and the grid of serializable properties.

QString TfrObjectRegistry::SelectedProgID() const
{
    // Qt keeps current and selected apart: an item can be current without being selected, and the
    // result is then empty.
    const QListWidgetItem *item = lboxObjects->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TfrObjectRegistry::ResetChanges()
{
    // The old flag is put back rather than cleared, because prepareNewObject calls this inside
    // RefreshClicked, where m_refreshing has to stay up for the steps that follow.
    const bool refreshing = m_refreshing;
    m_refreshing = true;
    btnApply->setEnabled(false);
    FMFiler->ClearChanges();
    m_refreshing = refreshing;
}

void TfrObjectRegistry::FMFilerModified()
{
    if (!m_refreshing)
        btnApply->setEnabled(true);
}

void TfrObjectRegistry::setEditValue(zv::TFMEdit *edit, const QString &value)
{
    // Setting the value already shown is no change, so Apply stays as it was.
    if (edit->text() == value)
        return;
    edit->setText(value);
    edit->InternalValue = value;
    FMFiler->AddChangedControl(edit);
    FMFilerModified();
}

QList<QListWidget *> TfrObjectRegistry::checkLists() const
{
    // The order the lists are saved in.
    return {clbKeys, clbCategories, clbUses};
}

// The entries in names get checked; null checks none. With ShowAllItem checked the list shows
// AllNames, otherwise names alone: for AllNames A, B, C and names b, it shows A, B, C with B
// checked, or just b. Empty texts are dropped.
void TfrObjectRegistry::FillCheckList(QListWidget *list, const QStringList *names)
{
    TCheckListData *data = CheckListDataOf(list);
    const bool filling = m_filling;
    m_filling = true;
    data->Changed = false;
    list->clear();
    QStringList items;
    if (data->ShowAllItem && data->ShowAllItem->isChecked())
        items = data->AllNames;
    else if (names)
        items = *names;
    items.removeAll(QString());
    for (const QString &text : std::as_const(items)) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        bool checked = false;
        if (names) {
            for (const QString &name : *names)
                checked = checked || zv::text::asciiEqualsNoCase(name, text);
        }
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = filling;
}

QStringList TfrObjectRegistry::CheckedNames(const QListWidget *list) const
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    }
    return names;
}

bool TfrObjectRegistry::anyListChanged() const
{
    for (const QListWidget *list : checkLists()) {
        if (CheckListDataOf(list)->Changed)
            return true;
    }
    return false;
}

void TfrObjectRegistry::checkListItemChanged(QListWidget *list, QListWidgetItem *)
{
    CheckListDataOf(list)->Changed = true;
    FMFilerModified();
}

void TfrObjectRegistry::toggleShowAll(QListWidget *list)
{
    TCheckListData *data = CheckListDataOf(list);
    // The action toggled its own check; the list follows with the names checked now.
    const bool changed = data->Changed;
    const QStringList checked = CheckedNames(list);
    FillCheckList(list, &checked);
    // FillCheckList has cleared Changed; switching the view is no edit, but an earlier edit still
    // has to count.
    data->Changed = changed;
}

QStringList TfrObjectRegistry::propertyLines() const
{
    QStringList lines;
    for (int r = 0; r < vlProperties->rowCount(); ++r) {
        const QTableWidgetItem *name = vlProperties->item(r, kPropertyColumn);
        const QTableWidgetItem *type = vlProperties->item(r, kDatatypeColumn);
        // A row without a name is left out. A missing datatype leaves the right side empty, so the
        // name A alone becomes "A=".
        if (name && !name->text().trimmed().isEmpty())
            lines << name->text().trimmed() + u'=' + (type ? type->text() : QString());
    }
    return lines;
}

void TfrObjectRegistry::ensurePropertyRow()
{
    if (vlProperties->rowCount() > 0)
        return;
    const QSignalBlocker blocker(vlProperties);
    vlProperties->setRowCount(1);
}

void TfrObjectRegistry::propertyEnter(int row, int column)
{
    if (row < 0)
        return;
    if (column == kPropertyColumn) {
        vlProperties->setCurrentCell(row, kDatatypeColumn);
        return;
    }
    // Enter in the datatype column goes on to the next row. In the last row it appends one,
    // provided the current row has a name, so repeated Enter cannot pile up blank rows.
    if (row < vlProperties->rowCount() - 1) {
        vlProperties->setCurrentCell(row + 1, kPropertyColumn);
        return;
    }
    const QTableWidgetItem *name = vlProperties->item(row, kPropertyColumn);
    if (!name || name->text().trimmed().isEmpty())
        return;
    vlProperties->insertRow(row + 1);
    vlProperties->setCurrentCell(row + 1, kPropertyColumn);
}

void TfrObjectRegistry::pruneEmptyProperty(int row)
{
    if (row < 0 || row >= vlProperties->rowCount())
        return;
    const QTableWidgetItem *name = vlProperties->item(row, kPropertyColumn);
    if (name && !name->text().trimmed().isEmpty())
        return;
    const QTableWidgetItem *type = vlProperties->item(row, kDatatypeColumn);
    const bool blank = !type || type->text().isEmpty();
    if (vlProperties->rowCount() == 1) {
        if (!blank)
            vlProperties->item(row, kDatatypeColumn)->setText(QString());
        return;
    }
    vlProperties->removeRow(row);
    // Removing a wholly blank row is no edit, but losing a typed datatype counts as one.
    if (!blank) {
        FMFiler->AddChangedControl(vlProperties);
        FMFilerModified();
    }
}

void TfrObjectRegistry::moveProperty(int step)
{
    const int row = vlProperties->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= vlProperties->rowCount())
        return;
    // takeItem hands ownership to the caller and setItem gives it back to the table, so the cells
    // swap without copies; an unfilled cell travels as null.
    for (int c = 0; c < vlProperties->columnCount(); ++c) {
        QTableWidgetItem *a = vlProperties->takeItem(row, c);
        QTableWidgetItem *b = vlProperties->takeItem(other, c);
        vlProperties->setItem(row, c, b);
        vlProperties->setItem(other, c, a);
    }
    vlProperties->setCurrentCell(other, vlProperties->currentColumn() < 0 ? 0 : vlProperties->currentColumn());
    FMFiler->AddChangedControl(vlProperties);
    FMFilerModified();
}

void TfrObjectRegistry::deleteProperty()
{
    const int row = vlProperties->currentRow();
    if (row < 0)
        return;
    vlProperties->removeRow(row);
    ensurePropertyRow();
    FMFiler->AddChangedControl(vlProperties);
    FMFilerModified();
}

} // namespace zvManager
