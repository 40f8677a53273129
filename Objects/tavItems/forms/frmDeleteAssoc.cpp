/*
 * Removes from a visit what was stored for one pick list item: the chosen associated entries
 * first, then the item's own entry, which sits in grid row 1. Execute starts a fresh removal and
 * Resume picks up an owed one; both load the server's list into the grid and hand over to
 * deleteRows, which sends the deletes one by one through ProcessItem. The outcome of each delete
 * is kept by row number in m_deletedRows and m_failedRows, while m_unclear marks a delete whose
 * result could not be told. What is unclear goes to the owed list by entry key, and tellWhatStands
 * reports a partial result.
 */
#include "Objects/tavItems/forms/frmDeleteAssoc.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/tavItems/forms/ItemDeletes.h"
#include "Objects/tavItems/forms/ItemEntries.h"
#include "Objects/tavItems/forms/TypeID.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace modShared;

namespace KepTavItems {

namespace {

const QString frmDeleteAssocModule = QStringLiteral("frmDeleteAssoc");
using zv::caret;

} // namespace

// The grid and both buttons come from the base form; only the heading and the layout are built
// here.
frmDeleteAssoc::frmDeleteAssoc(QWidget *parent)
    : AssocGridForm(QStringLiteral("frmDeleteAssoc"), QStringLiteral("Items to Delete"), QStringLiteral("&Delete"), parent)
{
    auto *heading = new QLabel(
        QStringLiteral("The following items are associated with the selected CPT code and may be selected for deletion:"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    fgAssoc->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *top = new QHBoxLayout;
    top->addWidget(heading, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fgAssoc, 1);
}

// The number of entries listed decides the path. An empty reply returns true without showing the
// form, a single entry asks a yes/no question, and more than one opens the grid, whose Delete
// button runs deleteRows through cmdOK_Click.
bool frmDeleteAssoc::Execute(const QString &sCatIEN, const QString &sItemIEN, const QString &sVisitIEN)
{
    try {
        // The visit's entries listed are the ones of the patient and visit of the untick.
        m_kept.retake();
        m_cancelled = false;
        // Both lists hold row numbers of the grid about to be refilled, so numbers kept from an
        // earlier run would point at other entries.
        m_deletedRows.clear();
        m_failedRows.clear();
        m_unclear = false;
        m_sCatIEN = sCatIEN;
        m_sItemIEN = sItemIEN;
        m_sVisitIEN = sVisitIEN;
        setUpGrid({QString(), QStringLiteral("Data Type"), QStringLiteral("Data Record"), QStringLiteral("VFIen"),
                   QStringLiteral("VFNum"), QStringLiteral("TypeID")});

        const RpcReply reply = RunRPCTextReply(QStringLiteral("TAVCPTPR VSTASSOC"),
                                               zv::com::Variant(QStringList{sCatIEN, sItemIEN, sVisitIEN}.join(caret)));
        // A call that failed tells nothing about what the visit holds: keep the tick.
        if (reply.failed)
            return false;
        if (reply.text.isEmpty())
            return true;
        if (CheckRPCError(reply.text, QString()))
            return false;

        loadEntries(reply.text);

        // rows() counts the heading row too, so 2 means that the item's own entry is the only one
        // and there is nothing to pick.
        if (fgAssoc->rows() == 2) {
            if (!ConfirmBox(QStringLiteral("Are you sure you want to delete this procedure?"),
                            QStringLiteral("Delete Procedure?")))
                return false;
            return deleteRows();
        }
        zv::ui::runModal(*this);
        hide();
        // Needed after a cancel as well: an earlier press of Delete may have removed associated
        // entries and then failed on the item's own entry, and the user must hear which ones are
        // gone.
        tellWhatStands(!m_cancelled);
        return !m_cancelled;
    } catch (...) {
        executeFailed(frmDeleteAssocModule);
        return false;
    }
}

// Puts one server record in each row, in the order received. A record T^K^x^R^57^9 shows K as data
// type and R as data record, and keeps 57 as VFIen, 9 as VFNum and T as TypeID; the third piece is
// not used.
void frmDeleteAssoc::loadEntries(const QString &Reply)
{
    fgAssoc->setRedraw(false);
    for (const QString &record : ReplyRecords(Reply)) {
        const int row = fgAssoc->addRow();
        // The first record is the item's own entry. Gray sets it apart from the rows offered for
        // ticking, and deleteRows adds row 1 to its order by number rather than by its tick.
        fgAssoc->setCellChecked(row, ColCheck, row == 1 ? zv::grid::CheckState::Grayed : zv::grid::CheckState::Unchecked);
        fgAssoc->setTextMatrix(row, ColTypeID, GetPiece(record, caret, 1));
        fgAssoc->setTextMatrix(row, ColDataType, GetPiece(record, caret, 2));
        fgAssoc->setTextMatrix(row, ColDataRecord, GetPiece(record, caret, 4));
        fgAssoc->setTextMatrix(row, ColVFIen, GetPiece(record, caret, 5));
        fgAssoc->setTextMatrix(row, ColVFNum, GetPiece(record, caret, 6));
    }
    // The server lists every entry of the item's kinds on the visit: one the visit held
    // before this item was ticked here is no entry of the item, and is not offered.
    if (const std::optional<ItemEntries> known = itemEntries(m_sVisitIEN, fgAssoc->textMatrix(1, ColVFIen))) {
        for (int row = 2; row < fgAssoc->rows(); ++row) {
            const QString key = itemEntryKey(fgAssoc->textMatrix(row, ColTypeID), fgAssoc->textMatrix(row, ColVFIen));
            // Only an entry that was there before and was not stored for the item is held back.
            // With before {A, B} and stored {B, C}, A is marked as fixed, while B and C stay on
            // offer.
            if (known->before.contains(key) && !known->stored.contains(key)) {
                m_fixedRows << row;
                fgAssoc->setTextMatrix(row, ColDataType,
                                       fgAssoc->textMatrix(row, ColDataType) + QStringLiteral(" (on the visit before)"));
            }
        }
    }
    fgAssoc->autoSize(ColDataType, ColDataRecord);
    fgAssoc->setRow(1);
    fgAssoc->setRedraw(true);
}

// Works without the selection form: the owed keys do the ticking that the user does in Execute.
// Each return ahead of the successful read leaves *Read false and the debt in place, so the same
// removal can be tried again.
bool frmDeleteAssoc::Resume(const OwedItemDelete &Owed, bool *Read)
{
    if (Read)
        *Read = false;
    try {
        m_kept.retake();
        m_cancelled = false;
        m_deletedRows.clear();
        m_failedRows.clear();
        m_unclear = false;
        m_sCatIEN = Owed.cat;
        m_sItemIEN = Owed.item;
        m_sVisitIEN = Owed.visit;
        if (SessionGone())
            return false;
        setUpGrid({QString(), QStringLiteral("Data Type"), QStringLiteral("Data Record"), QStringLiteral("VFIen"),
                   QStringLiteral("VFNum"), QStringLiteral("TypeID")});
        const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVCPTPR VSTASSOC"),
                                               zv::com::Variant(QStringList{Owed.cat, Owed.item, Owed.visit}.join(caret)));
        // Unread, nothing can be told yet: it stays owed for the next read.
        if (reply.failed || RPCErrorCode(reply.text) != 0)
            return false;
        if (Read)
            *Read = true;
        // The debt is dropped before the deletes start, because deleteRows may record a new one
        // for the same item if another reply is lost. Dropping it afterwards would wipe out that
        // newer debt.
        forgetItemDelete(Owed.visit, Owed.cat, Owed.item);
        const QString finished = QStringLiteral("The server did not answer at first, and the removal of %1 from the visit is "
                                                "finished now from what the visit holds: ")
                                     .arg(Owed.itemName);
        loadEntries(reply.text);
        // The server lists the item's entries only while its own entry is there: none listed,
        // the item is off the visit.
        if (fgAssoc->rows() < 2) {
            InfoBox(finished + QStringLiteral("it is off the visit."), QStringLiteral("Item Removed"));
            return true;
        }
        // Of the entries it owed, those still listed go; the item's own entry goes last.
        for (int row = 2; row < fgAssoc->rows(); ++row) {
            // Owed entries are matched by type and entry number, since row numbers of the earlier
            // grid mean nothing in this one. A row fixed by loadEntries stays unticked even when
            // its key is owed.
            const QString key = itemEntryKey(fgAssoc->textMatrix(row, ColTypeID), fgAssoc->textMatrix(row, ColVFIen));
            if (Owed.entries.contains(key) && !m_fixedRows.contains(row))
                fgAssoc->setCellChecked(row, ColCheck, zv::grid::CheckState::Checked);
        }
        const bool deleted = deleteRows();
        // A full success gets one message. If an associated entry failed, or the item's own entry
        // stayed, tellWhatStands names the entries concerned instead.
        if (deleted && m_failedRows.isEmpty())
            InfoBox(finished + QStringLiteral("%1 was removed from the visit.").arg(Owed.itemName), QStringLiteral("Item Removed"));
        else
            tellWhatStands(deleted);
        return deleted;
    } catch (...) {
        executeFailed(frmDeleteAssocModule);
        return false;
    }
}

// Returns the outcome of row 1 alone. An associated entry that fails is noted and the loop goes
// on, so the result can be true while m_failedRows is not empty.
bool frmDeleteAssoc::deleteRows()
{
    // The question before, or a failure's box, was a door. What went is named.
    const auto nothing = [this] {
        QStringList deleted;
        for (int row : std::as_const(m_deletedRows))
            deleted << rowName(row);
        return deleted.isEmpty() ? QStringLiteral("nothing was deleted")
                                 : QStringLiteral("nothing more was deleted (deleted before: ") + deleted.join(QStringLiteral(", "))
                + QLatin1Char(')');
    };
    // Failures are counted afresh for each pass, but m_deletedRows is kept, so a second press of
    // Delete retries what failed and skips what has already gone.
    m_failedRows.clear();
    // The deletes in the order they go: the entries ticked, then the item's own entry.
    QList<int> order;
    for (int row = 2; row < fgAssoc->rows(); ++row) {
        // ProcessItem sends nothing for a CPT modifier. Leaving it out here also keeps it from
        // being named as a delete not sent, or being owed.
        if (fgAssoc->isChecked(row, ColCheck) && !m_deletedRows.contains(row)
            && TypeIDValue(fgAssoc->textMatrix(row, ColTypeID)) != CptModifier)
            order << row;
    }
    // With rows 2 and 4 ticked the order is 2, 4, 1. If the delete of row 4 cannot be told,
    // order.mid(1) makes rows 4 and 1 owed. The item's own entry must stay last because the server
    // lists the others only while it exists.
    order << 1;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const int row = order[k];
        if (!keepsContext(nothing()))
            return false;
        QStringList later;
        for (qsizetype next = k + 1; next < order.size(); ++next)
            later << stepName(order[next]);
        const bool done = ProcessItem(row, later);
        // One whose delete could not be told ends it: it and the deletes after it, the item's
        // own entry among them, are owed, and the next read of the items finishes them.
        if (m_unclear) {
            oweRows(order.mid(k));
            return false;
        }
        if (!done && row != 1)
            m_failedRows << row;
        if (row == 1) {
            // Once the item's own entry is gone, the record of which entries were there before and
            // which were stored with it has no further use.
            if (done)
                forgetItemEntries(m_sVisitIEN, fgAssoc->textMatrix(1, ColVFIen));
            return done;
        }
    }
    return false;
}

QString frmDeleteAssoc::stepName(int Row) const
{
    return Row == 1 ? QStringLiteral("the delete of the item's own entry, ") + rowName(1)
                    : QStringLiteral("the delete of ") + rowName(Row);
}

// Stores keys in place of row numbers, because the next read fills a new grid. The item's name is
// taken from row 1, so that Resume can name the item even when nothing is listed any more.
void frmDeleteAssoc::oweRows(const QList<int> &Rows)
{
    OwedItemDelete owed{m_sCatIEN, m_sItemIEN, m_sVisitIEN, {}, fgAssoc->textMatrix(1, ColDataRecord)};
    for (const int row : Rows)
        owed.entries << itemEntryKey(fgAssoc->textMatrix(row, ColTypeID), fgAssoc->textMatrix(row, ColVFIen));
    oweItemDelete(owed);
}

void frmDeleteAssoc::cmdOK_Click()
{
    m_cancelled = false;
    // The item's entry stays on the visit: the form stays for another try or Cancel; one
    // whose delete could not be told closes, for the control to read the list again.
    if (deleteRows())
        accept();
    else if (m_unclear)
        reject();
}

QString frmDeleteAssoc::rowName(int Row) const
{
    return fgAssoc->textMatrix(Row, ColDataRecord) + QStringLiteral(" (") + fgAssoc->textMatrix(Row, ColDataType)
        + QLatin1Char(')');
}

void frmDeleteAssoc::tellWhatStands(bool ItemDeleted)
{
    // A stop has been told with its own words, and so has a delete that could not be told.
    if (ControlEnded(this) || !m_kept.holds() || m_unclear)
        return;
    const QString list = QStringLiteral("\r\n\r\n--> ");
    const QString item = fgAssoc->textMatrix(1, ColDataRecord);
    QStringList names;
    // The two cases report opposite lists: with the item gone, the entries that stayed; with the
    // item still there, the entries already deleted. Nothing is shown when the list in question is
    // empty.
    if (ItemDeleted) {
        for (int row : std::as_const(m_failedRows))
            names << rowName(row);
        if (!names.isEmpty())
            WarningBox(item + QStringLiteral(" was removed from the visit, but these entries of it could not be deleted and stay on the visit:")
                           + list + names.join(QStringLiteral("\r\n--> ")),
                       QStringLiteral("Entries Not Deleted"));
        return;
    }
    for (int row : std::as_const(m_deletedRows))
        names << rowName(row);
    if (!names.isEmpty())
        WarningBox(item + QStringLiteral(" stays on the visit. These entries of it were deleted:") + list
                       + names.join(QStringLiteral("\r\n--> ")),
                   QStringLiteral("Item Not Removed"));
}

// True means that the row does not stand in the way, not that a delete was sent: an unticked row,
// one already deleted and a CPT modifier all return true without a call.
bool frmDeleteAssoc::ProcessItem(int Row, const QStringList &Later)
{
    try {
        if (!fgAssoc->isChecked(Row, ColCheck) || m_deletedRows.contains(Row))
            return true;
        const QString vfIen = fgAssoc->textMatrix(Row, ColVFIen);
        QString name;
        QString argument = vfIen;
        // Three types have a delete call of their own that takes just the entry number. The others
        // share one call that needs VFNum in front: VFNum 9 and VFIen 57 are sent as 9^57.
        switch (TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID))) {
        case Immunization:
            name = QStringLiteral("TAVVIMM DEL");
            break;
        case SkinTest:
            name = QStringLiteral("TAVVSK DEL");
            break;
        case EducationTopic:
            name = QStringLiteral("TAVVPED DEL");
            break;
        case CptModifier:
            return true;
        default:
            name = QStringLiteral("TAVUTL VFDEL");
            argument = fgAssoc->textMatrix(Row, ColVFNum) + caret + vfIen;
            break;
        }
        const RpcReply reply = RunStepRPC(name, zv::com::Variant(argument));
        if (reply.unknown()) {
            // The server may have deleted it: the visit's entries of the item tell.
            const QString type = fgAssoc->textMatrix(Row, ColTypeID);
            // The entry is looked for by type and number together. Missing means that the delete
            // went through, Found that the entry is still there, and Unreadable that neither can
            // be said.
            const ReadBack back = ReadBackRecords(QStringLiteral("TAVCPTPR VSTASSOC"),
                                                  zv::com::Variant(QStringList{m_sCatIEN, m_sItemIEN, m_sVisitIEN}.join(caret)),
                                                  [&](const QString &Line) {
                                                      return GetPiece(Line, caret, 1) == type && GetPiece(Line, caret, 5) == vfIen;
                                                  });
            QString told = LostDeleteText(back, rowName(Row));
            // The later deletes are named as not sent only here, because an unreadable result ends
            // the pass. When the entry is found still there, this row merely counts as failed and
            // deleteRows goes on.
            if (back == ReadBack::Unreadable)
                told += QStringLiteral("\r\n\r\n") + zv::StepsNotSentText(Later);
            zv::TellLost(told, back == ReadBack::Missing);
            if (back == ReadBack::Unreadable)
                m_unclear = true;
            if (back != ReadBack::Missing)
                return false;
            m_deletedRows << Row;
            return true;
        }
        if (reply.failed || CheckRPCError(reply.text, QString(), rowName(Row)))
            return false;
        m_deletedRows << Row;
        return true;
    } catch (...) {
        ReportError(frmDeleteAssocModule, QStringLiteral("ProcessItem"));
        return false;
    }
}

} // namespace KepTavItems
