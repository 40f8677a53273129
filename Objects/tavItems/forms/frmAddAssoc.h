#pragma once

#include "Objects/tavItems/forms/AssocGridForm.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;

namespace KepTavItems {

// "Items to Save": stores on the visit what one super-bill item stands for, its own CPT
// entry and the entries associated with it, asking only about the optional ones.
class frmAddAssoc : public AssocGridForm
{
    Q_OBJECT
public:
    enum Column { ColAdd = 0, ColDataType = 1, ColDataRecord = 2, ColNoDups = 3, ColItemIen = 4, ColTypeID = 5 };

    explicit frmAddAssoc(QWidget *parent = nullptr);

    // True when the item's entries were stored; iVCPTIEN then holds the entry number of the
    // item's own CPT entry (0 when none was stored).
    bool Execute(const QString &sCatIEN, const QString &sItemIEN, qint32 &iVCPTIEN);
    // Stores the entry of one grid row; true when it was stored or needs nothing.
    bool ProcessItem(int Row);

    QLabel *lblItemName = nullptr;
    // Shown when the form opens after a store of an item with nothing to choose failed.
    QLabel *lblRetry = nullptr;

private:
    // Every ticked or fixed row from row 2, the item's own row last; false at the first
    // store that failed.
    bool save();
    void cmdOK_Click() override;
    // How one row's store came out: stored (Reply its answer, or the entry found after a lost
    // reply), not stored (the user told), or unclear (a lost reply the read-back could not
    // settle: nothing more is stored, and the control reads the item list again).
    enum class Stored { Yes, No, Unclear };
    Stored store(int Row, const QString &Name, const QString &Argument, QString *Reply = nullptr, bool DuplicateIsStored = false);
    bool stored(int Row, const QString &Name, const QString &Argument);
    // After a lost reply: the visit's entries of the row's type read again; the row's entry is
    // one of its record that was not among them before this form stored anything of that type.
    Stored readBack(int Row, QString *Entry);
    // The entries of a row's type on the visit (the keys), read once before the first store
    // of that type; nothing when they could not be read.
    const std::optional<QStringList> &entriesBefore(int Row);
    // The visit's records of the list a row's type stores into, read once per Execute;
    // nothing when the row's type has no such list or it could not be read.
    const std::optional<QStringList> &visitRecords(int Row);
    // True when the visit holds the row's record already (same code, same kind).
    bool heldOnVisit(int Row);
    // A row the visit holds already, ticked by the user: true when it is to be stored again.
    bool addsAgain(int Row);
    // For the untick of this item: what it stored and what the visit held before.
    void keepEntries();
    // After a failed Save: the rows stored are marked and cannot be unticked, for they are on
    // the visit; Save tries the rest.
    void markStored();
    // A form of this one said why nothing more is stored: this one closes without a word.
    bool closeQuietly();
    // The visit and patient the tick began with.
    QString visitText() const;
    QString dfnText() const;

    // After a store failed with entries of the item already stored: the form shows which, so
    // that Save tries only the rest and Cancel keeps them. False when nothing more is to run.
    bool offerRetry();
    // What stands on the visit once the item itself was not stored.
    void tellWhatStands();
    QString rowName(int Row) const;

    qint32 m_vcptIen = 0;
    QString m_modifier1;
    QString m_modifier2;
    QList<int> m_storedRows; // rows this Execute stored: a retry after a failure skips them
    QStringList m_stored;    // what those rows put on the visit, by name
    QList<int> m_onVisit;    // the rows whose entries those are
    QList<int> m_heldRows;   // rows whose record the visit held before: offered unticked
    QStringList m_storedKeys; // "<TypeID>^<entry>" of each entry stored
    bool m_unclear = false;  // a store's outcome could not be told: nothing more is sent
    int m_unclearRow = 0;    // its row
    QString m_sCatIEN;
    QString m_sItemIEN;
    QHash<QString, std::optional<QStringList>> m_before; // by the list's call and argument
    QHash<QString, std::optional<QStringList>> m_records; // by the list's call and argument
};

} // namespace KepTavItems
