#pragma once

#include "Objects/tavItems/forms/AssocGridForm.h"

#include <QList>
#include <QString>

namespace KepTavItems {

struct OwedItemDelete;

// "Items to Delete": removes from the visit what was stored for one super-bill item, its
// associated entries that the user ticks first and the item's own entry last.
class frmDeleteAssoc : public AssocGridForm
{
    Q_OBJECT
public:
    enum Column { ColCheck = 0, ColDataType = 1, ColDataRecord = 2, ColVFIen = 3, ColVFNum = 4, ColTypeID = 5 };

    explicit frmDeleteAssoc(QWidget *parent = nullptr);

    // True when the item's own entry was deleted or nothing was recorded for it; false when
    // the user cancelled, the entry list could not be read, or the item's entry stayed.
    bool Execute(const QString &sCatIEN, const QString &sItemIEN, const QString &sVisitIEN);
    // Finishes an untick whose delete could not be told: the item's entries on the visit are
    // read again, and of those it owed, the ones still there are deleted, the item's own entry
    // last; the user hears what stands. True when the item's own entry is gone. False, and
    // still owed, while the entries cannot be read (*Read false then).
    bool Resume(const OwedItemDelete &Owed, bool *Read = nullptr);

private:
    // Fills the grid from the item's entries on the visit (VSTASSOC's reply).
    void loadEntries(const QString &Reply);
    // True when the item's own entry is gone.
    bool deleteRows();
    void cmdOK_Click() override;
    // Later: the deletes after this one, named as not sent should its outcome not be known.
    bool ProcessItem(int Row, const QStringList &Later = {});
    // The delete of a row as a step of the untick ("the delete of PPD (Skin Test)").
    QString stepName(int Row) const;
    // The rows from Rows still to go are owed once the delete of the first cannot be told.
    void oweRows(const QList<int> &Rows);
    // When only part of what was chosen went: which entries stay on the visit.
    void tellWhatStands(bool ItemDeleted);
    QString rowName(int Row) const;

    QList<int> m_deletedRows; // rows this Execute deleted, never deleted twice
    QList<int> m_failedRows;  // rows the last Delete could not delete
    bool m_unclear = false;   // a delete's outcome could not be told: the item counts as kept
    QString m_sCatIEN;        // the item and visit, to read their entries back
    QString m_sItemIEN;
    QString m_sVisitIEN;
};

} // namespace KepTavItems
