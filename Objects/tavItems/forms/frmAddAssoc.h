#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPovSaveArgs.h"
#include "Objects/tavItems/forms/AssocGridForm.h"
#include "common/session/SentFields.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;

namespace KepTavItems {

struct ItemEntries;
struct OwedItemRow;
struct OwedItemStore;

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
    // Finishes a tick whose store of one entry could not be told: that entry is looked for on
    // the visit again, and what is missing of it and of the steps after it is stored, the
    // item's own entry last; the user hears what stands. True when the item's own entry is on
    // the visit (iVCPTIEN its entry number). False, and still owed, while the entry cannot be
    // looked for (*Read false then).
    bool Resume(const OwedItemStore &Owed, qint32 &iVCPTIEN, bool *Read = nullptr);
    // Stores the entry of one grid row; true when it was stored or needs nothing.
    bool ProcessItem(int Row);

    QLabel *lblItemName = nullptr;
    // Shown when the form opens after a store of an item with nothing to choose failed.
    QLabel *lblRetry = nullptr;

private:
    // The form emptied for one tick.
    void reset(const QString &CatIEN, const QString &ItemIEN);
    // A row of the grid, and a row as it is owed.
    int addRow(const OwedItemRow &Row);
    OwedItemRow owedRow(int Row) const;
    // Every ticked or fixed row from row 2, the item's own row last; false at the first
    // store that failed.
    bool save();
    // The same, with the modifiers as the rows before gave them; one whose store could not be
    // told ends it, it and the steps after it owed.
    bool storeRows();
    // The store of a row as a step of the tick ("the store of PPD (Skin Test)").
    QString stepName(int Row) const;
    void oweRows(const QList<int> &Rows);
    // The arguments a row's store sends, and the fields of them its read-back compares.
    modShared::VCptSaveArgs cptArgs(int Row) const;
    modShared::VPovSaveArgs povArgs(int Row) const;
    zv::SentFields sentOf(int Row) const;
    zv::HeldFields heldOf(int Row, const QString &Line) const;
    void cmdOK_Click() override;
    // How one row's store came out: stored (Reply its answer, or the entry found after a lost
    // reply), not stored (the user told), or unclear (a lost reply the read-back could not
    // settle: nothing more is stored, and the control reads the item list again).
    enum class Stored { Yes, No, Unclear };
    Stored store(int Row, const QString &Name, const QString &Argument, QString *Reply = nullptr, bool DuplicateIsStored = false);
    bool stored(int Row, const QString &Name, const QString &Argument);
    // After a lost reply: the visit's entries of the row's type read again; the row's entry is
    // one of its record that was not among them before this form stored anything of that type,
    // holding every field the store sent. The user hears what stands.
    Stored readBack(int Row, QString *Entry);
    // The same, told to nobody; Unshown the fields sent that the list cannot show.
    modShared::ReadBack findStored(int Row, QString *Entry, QStringList *Unshown = nullptr);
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
    // The entries of the item's kinds the visit held before this tick.
    QSet<QString> heldBefore();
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
    QStringList m_later;      // the steps after the one running, named should its outcome not be known
    std::optional<QSet<QString>> m_heldBefore; // kept from the tick a Resume finishes
};

} // namespace KepTavItems
