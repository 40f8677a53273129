/*
 * Loads the entries associated with an item into a grid and stores the chosen ones on the visit,
 * the item's own entry (row 1) last. Execute runs the form when a row is open to choice; storeRows
 * hands the rows in order to ProcessItem, which sends the row's call through store or opens the
 * entry's own form. A lost reply is settled by comparing a fresh read of the visit with what it
 * held before; failing that, the remaining steps are owed and Resume takes them up later. The
 * member lists refer to grid row numbers, so rows must not move during a run.
 */
#include "Objects/tavItems/forms/frmAddAssoc.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/records/VCptHeld.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/records/VPovSaveArgs.h"
#include "Objects/shared/records/VPrcSaveArgs.h"
#include "Objects/shared/records/VTcSaveArgs.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/tavItems/forms/ItemEntries.h"
#include "Objects/tavItems/forms/ItemStores.h"
#include "Objects/tavItems/forms/TypeID.h"
#include "Objects/tavItems/forms/frmAddPatEd2.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SignOnOffer.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace modShared;

namespace KepTavItems {

namespace {

const QString frmAddAssocModule = QStringLiteral("frmAddAssoc");
// Both marks are appended to the data type cell and stripped again by owedRow and rowName, so code
// that needs the plain type must not read the cell directly.
const QString heldMark = QStringLiteral(" (on the visit)");
const QString storedMark = QStringLiteral(" (stored)");
using zv::caret;
constexpr int DuplicateCpt = 1068; // already on the visit: piece 3 holds the entry
constexpr int NarrativeLimit = 240;

// Throwing, rather than returning an empty id, keeps a call from going out without its user:
// ProcessItem catches it, reports it and leaves the row to be stored again.
QString userText()
{
    if (!HostUser)
        throw std::runtime_error("No user is signed on.");
    return QString::number(HostUser->Handle());
}

// Where an entry a row stores shows on the visit: the list its type's store adds to, and the
// pieces of that list's records holding the entry's key, its record (the row's ItemIen) and,
// for a list of the patient's, its visit.
struct EntryList
{
    QString rpc;
    QString argument;
    int key = 0;
    int record = 0;
    int visit = 0;        // 0: the list is the visit's own
    QString kind;         // piece 1 of its records, "" any
    bool cptOnly = false; // a CPT procedure: neither an ICD procedure nor a transaction code
};

// Patient 7 and visit 52 give the services argument "7^100^52". The three service types read the
// same list and are told apart by the piece that holds their record: 13, 16 or 17. A type with no
// list here gives nothing, so its entries can neither be recognised as already held nor be looked
// up after a lost reply.
std::optional<EntryList> entryListOf(int Type, const QString &Dfn, const QString &Visit)
{
    const QString services = Dfn + QStringLiteral("^100^") + Visit;
    switch (Type) {
    case Diagnosis:
        return EntryList{.rpc = QStringLiteral("TAVVPOV GET"), .argument = Visit, .key = 1, .record = 17};
    case IcdProcedure:
        return EntryList{.rpc = QStringLiteral("TAVVCPT GET"), .argument = services, .key = 11, .record = 17};
    case CptProcedure:
        return EntryList{.rpc = QStringLiteral("TAVVCPT GET"), .argument = services, .key = 11, .record = 13, .cptOnly = true};
    case TransactionCode:
        return EntryList{.rpc = QStringLiteral("TAVVCPT GET"), .argument = services, .key = 11, .record = 16};
    case SkinTest:
        return EntryList{.rpc = QStringLiteral("TAVVSK GET"), .argument = Dfn, .key = 3, .record = 9, .visit = 13, .kind = QStringLiteral("S")};
    case HealthFactor:
        return EntryList{.rpc = QStringLiteral("TAVVHF GET"), .argument = Dfn, .key = 7, .record = 8, .visit = 6};
    default:
        return std::nullopt;
    }
}

// The record's key when it is an entry of List for the visit, "" otherwise.
QString entryKey(const EntryList &List, const QString &Line, const QString &Visit)
{
    const auto piece = [&Line](int n) { return GetPiece(Line, caret, n); };
    // The patient's lists mix visits and, for skin tests, kinds: on visit 52 a skin test line
    // counts only when piece 1 is "S" and piece 13 is "52".
    if ((!List.kind.isEmpty() && piece(1) != List.kind) || (List.visit && piece(List.visit) != Visit))
        return {};
    if (List.cptOnly && (!piece(16).isEmpty() || !piece(17).isEmpty()))
        return {};
    return piece(List.key);
}

QStringList replyLines(const QString &Reply)
{
    QStringList lines = Reply.split(QStringLiteral("\r\n"));
    // A reply that ends in a line break would otherwise yield an empty last record.
    lines.removeAll(QString());
    return lines;
}

} // namespace

frmAddAssoc::frmAddAssoc(QWidget *parent)
    : AssocGridForm(QStringLiteral("frmAddAssoc"), QStringLiteral("Items to Save"), QStringLiteral("&Save"), parent)
{
    auto *parentItem = new QLabel(QStringLiteral("Parent Item"), this);
    parentItem->setObjectName(QStringLiteral("lblParent"));
    parentItem->hide();
    lblItemName = new QLabel(this);
    lblItemName->setObjectName(QStringLiteral("lblItemName"));
    lblItemName->setTextFormat(Qt::PlainText);
    lblItemName->hide();
    lblRetry = new QLabel(QStringLiteral("Not every entry of this item could be stored. Save tries the rest again; "
                                         "Cancel keeps the entries marked stored on the visit."),
                          this);
    lblRetry->setObjectName(QStringLiteral("lblRetry"));
    lblRetry->setWordWrap(true);
    lblRetry->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblRetry);
    layout->addWidget(fgAssoc, 1);
}

// Execute and Resume both begin here. The row lists, the cached server lists and the modifiers
// belong to one run; left over from an earlier one, they would mark wrong rows as stored or
// compare against another visit's entries.
void frmAddAssoc::reset(const QString &CatIEN, const QString &ItemIEN)
{
    // The patient and visit of the tick are the ones its entries are stored for.
    m_kept.retake();
    m_vcptIen = 0;
    m_cancelled = false;
    m_storedRows.clear();
    m_stored.clear();
    m_onVisit.clear();
    m_heldRows.clear();
    m_storedKeys.clear();
    m_records.clear();
    m_unclear = false;
    m_unclearRow = 0;
    m_before.clear();
    m_later.clear();
    m_heldBefore.reset();
    m_modifier1.clear();
    m_modifier2.clear();
    m_sCatIEN = CatIEN;
    m_sItemIEN = ItemIEN;
    lblRetry->hide();
    setUpGrid({QStringLiteral("Add?"), QStringLiteral("Data Type"), QStringLiteral("Data Record"), QStringLiteral("NoDups"),
               QStringLiteral("ItemIen"), QStringLiteral("TypeID")});
}

// setUpGrid leaves the heading as row 0, so the first row added is row 1. The rest of the form
// takes row 1 to be the item's own entry, hence callers must add that one first.
int frmAddAssoc::addRow(const OwedItemRow &Row)
{
    const int row = fgAssoc->addRow();
    fgAssoc->setTextMatrix(row, ColDataType, Row.dataType);
    fgAssoc->setTextMatrix(row, ColDataRecord, Row.dataRecord);
    fgAssoc->setTextMatrix(row, ColNoDups, Row.noDups);
    fgAssoc->setTextMatrix(row, ColItemIen, Row.itemIen);
    fgAssoc->setTextMatrix(row, ColTypeID, Row.typeId);
    return row;
}

// The marks describe this run only, so they are taken off before the row is owed; Resume puts the
// row back with its plain type.
OwedItemRow frmAddAssoc::owedRow(int Row) const
{
    return {fgAssoc->textMatrix(Row, ColDataType).remove(storedMark).remove(heldMark), fgAssoc->textMatrix(Row, ColDataRecord),
            fgAssoc->textMatrix(Row, ColNoDups), fgAssoc->textMatrix(Row, ColItemIen), fgAssoc->textMatrix(Row, ColTypeID)};
}

// The result is true only when the chosen rows and the item's own entry went through; iVCPTIEN
// stays 0 otherwise. The form is run at once only if some row can be ticked or unticked, and else
// the store starts without a question.
bool frmAddAssoc::Execute(const QString &sCatIEN, const QString &sItemIEN, qint32 &iVCPTIEN)
{
    try {
        iVCPTIEN = 0;
        reset(sCatIEN, sItemIEN);

        const RpcReply reply =
            RunRPCTextReply(QStringLiteral("TAVCPTPR GETASSOC"), zv::com::Variant(sCatIEN + caret + sItemIEN));
        if (reply.failed || reply.text.isEmpty() || CheckRPCError(reply.text, QString()))
            return false;
        const QList<AssociationRecord> records = AssociationRecord::fromReply(reply.text);
        if (records.isEmpty())
            return false;

        fgAssoc->setRedraw(false);
        bool optional = false;
        for (const AssociationRecord &record : records) {
            const int row = addRow({record.dataType, record.recordName, record.noDuplicates, record.recordIen, record.typeId});
            // Row 1 and rows with autoAdd "1" stay grayed, which means fixed on. Another row opens
            // as its defaultAdd says: autoAdd "0" with defaultAdd "1" gives a ticked box the user
            // may clear.
            zv::grid::CheckState state = zv::grid::CheckState::Grayed;
            // Tested before autoAdd, so that even a row normally fixed on is left open and
            // unticked when the visit holds its record.
            if (row != 1 && heldOnVisit(row)) {
                // On the visit already: not stored again unless the user ticks it and says so.
                m_heldRows << row;
                optional = true;
                state = zv::grid::CheckState::Unchecked;
                fgAssoc->setTextMatrix(row, ColDataType, record.dataType + heldMark);
            } else if (row != 1 && record.autoAdd != QLatin1String("1")) {
                optional = true;
                state = record.defaultAdd == QLatin1String("1") ? zv::grid::CheckState::Checked
                                                                 : zv::grid::CheckState::Unchecked;
            }
            fgAssoc->setCellChecked(row, ColAdd, state);
        }
        lblItemName->setText(fgAssoc->textMatrix(1, ColDataRecord));
        // The check column as wide as its heading at least.
        fgAssoc->autoSize(ColAdd, ColDataRecord);
        fgAssoc->setRow(1);
        fgAssoc->setRedraw(true);

        bool result = false;
        if (optional) {
            zv::ui::runModal(*this);
            hide();
            // accept leaves the flag as save() cleared it, while Cancel, Esc and a lost context
            // set it, so the flag alone tells a finished store from a stopped one.
            result = !m_cancelled;
        } else {
            // With nothing to choose, the form appears only if some entries went on and a later
            // one failed; offerRetry then reports how that second round ended.
            result = save() || offerRetry();
        }
        if (result) {
            // Only a completed tick is recorded for its later untick. An incomplete one has no own
            // entry to key the record by, so the user is told which entries remain.
            iVCPTIEN = m_vcptIen;
            keepEntries();
        } else
            tellWhatStands();
        return result;
    } catch (...) {
        executeFailed(frmAddAssocModule);
        return false;
    }
}

// Rebuilds the grid from an owed store, settles the doubtful step from the visit, then sends what
// is left without asking for the choices again. Read turns true once the visit could be read;
// before that point the owed record is left in place, so a later call can try again.
bool frmAddAssoc::Resume(const OwedItemStore &Owed, qint32 &iVCPTIEN, bool *Read)
{
    if (Read)
        *Read = false;
    iVCPTIEN = 0;
    try {
        reset(Owed.cat, Owed.item);
        // Only on the visit the tick was for.
        if (QString::number(m_kept.VisitIEN()) != Owed.visit || QString::number(m_kept.DFN()) != Owed.dfn)
            return false;
        addRow(Owed.own);
        fgAssoc->setCellChecked(1, ColAdd, zv::grid::CheckState::Grayed);
        // These rows were chosen in the original tick, so they are fixed on. They keep their owed
        // order from row 2, which puts the doubtful step there, or in row 1 when only the item's
        // own entry is left.
        for (const OwedItemRow &row : Owed.rows)
            fgAssoc->setCellChecked(addRow(row), ColAdd, zv::grid::CheckState::Grayed);
        lblItemName->setText(Owed.own.dataRecord);
        m_modifier1 = Owed.modifier1;
        m_modifier2 = Owed.modifier2;
        // Restored before the search below: a list read only now could already contain the
        // doubtful entry, which would then be taken for an old one and not be found.
        m_before = Owed.before;
        m_storedKeys = Owed.storedKeys;
        m_stored = Owed.stored;
        m_heldBefore = Owed.heldBefore;

        // The step whose outcome was not known: on the visit now, or still to be stored.
        const int first = fgAssoc->rows() > 2 ? 2 : 1;
        QString found;
        const ReadBack back = findStored(first, &found);
        if (back == ReadBack::Unreadable)
            return false;
        if (Read)
            *Read = true;
        // Must come before storeRows, which may owe the same item anew if another reply is lost;
        // forgetting afterwards would throw that new record away.
        forgetItemStore(Owed.visit, Owed.cat, Owed.item);
        // If the entry is missing, nothing is marked here and storeRows sends that row again as
        // its first step.
        if (back == ReadBack::Found) {
            m_storedRows << first;
            m_stored << rowName(first);
            m_onVisit << first;
            m_storedKeys << itemEntryKey(fgAssoc->textMatrix(first, ColTypeID), found);
            if (first == 1)
                m_vcptIen = qint32(ToLongDefault(found.trimmed(), 0));
        }
        // Calls storeRows and not save(), because save() would clear the modifiers just restored,
        // and the rows that gave them may no longer be in the grid.
        const bool done = storeRows();
        if (done) {
            iVCPTIEN = m_vcptIen;
            keepEntries();
            InfoBox(QStringLiteral("The server did not answer at first, and the addition of %1 to the visit is finished now from "
                                   "what the visit holds: %1 is on the visit.")
                        .arg(Owed.own.dataRecord),
                    QStringLiteral("Item Added"));
        } else {
            tellWhatStands();
        }
        return done;
    } catch (...) {
        executeFailed(frmAddAssocModule);
        return false;
    }
}

// Modifier rows are never marked as stored, so each attempt collects them again. Without the
// clearing, a retry with a single modifier would find the first slot taken and put the same one
// into the second as well.
bool frmAddAssoc::save()
{
    m_cancelled = false;
    m_modifier1.clear();
    m_modifier2.clear();
    return storeRows();
}

// Stops at the first row that fails, leaving the later ones unsent. The item's own entry goes last
// because its call carries the modifiers gathered from the rows before it, and because the item
// then counts as added only after its associated entries went through.
bool frmAddAssoc::storeRows()
{
    // The stores in the order they go: the rows ticked or fixed, then the item's own entry.
    QList<int> order;
    for (int row = 2; row < fgAssoc->rows(); ++row) {
        if (fgAssoc->isChecked(row, ColAdd) && !m_storedRows.contains(row))
            order << row;
    }
    if (!m_storedRows.contains(1))
        order << 1;
    for (qsizetype k = 0; k < order.size(); ++k) {
        m_later.clear();
        // These names are used if the current reply is lost, to tell the user what was not sent.
        // Modifiers are left out since they make no call of their own.
        for (qsizetype next = k + 1; next < order.size(); ++next) {
            if (TypeIDValue(fgAssoc->textMatrix(order[next], ColTypeID)) != CptModifier)
                m_later << stepName(order[next]);
        }
        const bool done = ProcessItem(order[k]);
        m_later.clear();
        // One whose store could not be told ends it: it and the steps after it, the item's
        // own entry among them, are owed, and the next read of the items finishes them.
        if (m_unclear) {
            // The slice begins with the doubtful row: with the order 2, 4, 1 and row 4 in doubt,
            // rows 4 and 1 are owed.
            oweRows(order.mid(k));
            return false;
        }
        if (!done)
            return false;
    }
    return true;
}

QString frmAddAssoc::stepName(int Row) const
{
    return Row == 1 ? QStringLiteral("the item's own entry, ") + rowName(1) : QStringLiteral("the store of ") + rowName(Row);
}

// Copies what a later form needs to go on, since the grid and the cached lists end with this one.
// The order of Rows is kept, because Resume takes the first of them as the doubtful step.
void frmAddAssoc::oweRows(const QList<int> &Rows)
{
    OwedItemStore owed;
    owed.cat = m_sCatIEN;
    owed.item = m_sItemIEN;
    owed.visit = visitText();
    owed.dfn = dfnText();
    owed.own = owedRow(1);
    for (const int row : Rows) {
        if (row != 1)
            owed.rows << owedRow(row);
    }
    // A modifier row handled before the doubtful step is no longer among the owed rows, so its
    // value has to travel here.
    owed.modifier1 = m_modifier1;
    owed.modifier2 = m_modifier2;
    owed.before = m_before;
    owed.storedKeys = m_storedKeys;
    owed.stored = m_stored;
    owed.heldBefore = heldBefore();
    oweItemStore(owed);
}

bool frmAddAssoc::offerRetry()
{
    // Nothing stored yet: the tick is taken back and a new one starts afresh. A stop (another
    // patient, the control gone) has ended the command, and a store whose outcome could not be
    // told is not tried again: the control reads the item list again.
    if (m_cancelled || m_unclear || m_storedRows.isEmpty() || ControlEnded(this))
        return false;
    markStored();
    zv::ui::runModal(*this);
    hide();
    return !m_cancelled;
}

// Goes by m_onVisit and not m_storedRows: an education topic closed without saving counts as done
// but is not on the visit, so it gets no mark.
void frmAddAssoc::markStored()
{
    for (int row : std::as_const(m_onVisit)) {
        const QString type = fgAssoc->textMatrix(row, ColDataType).remove(heldMark);
        if (!type.endsWith(storedMark))
            fgAssoc->setTextMatrix(row, ColDataType, type + storedMark);
        // On the visit already: unticking it would not take it off.
        fgAssoc->setCellChecked(row, ColAdd, zv::grid::CheckState::Grayed);
    }
    if (!m_storedRows.isEmpty())
        lblRetry->show();
}

// Names a row in messages without its marks: record "Tobacco use" of type "Health Factor (stored)"
// becomes "Tobacco use (Health Factor)".
QString frmAddAssoc::rowName(int Row) const
{
    return fgAssoc->textMatrix(Row, ColDataRecord) + QStringLiteral(" (")
        + fgAssoc->textMatrix(Row, ColDataType).remove(storedMark).remove(heldMark) + QLatin1Char(')');
}

void frmAddAssoc::tellWhatStands()
{
    // A stop has been told with its own words; the item's own row is the last stored.
    if (m_stored.isEmpty() || ControlEnded(this) || !m_kept.holds())
        return;
    // Whether the item itself went on could not be told (the user heard so): only what is known
    // to stand is named.
    // One whose outcome is unknown leaves the rest owed: not on the visit yet.
    const QString name = fgAssoc->textMatrix(1, ColDataRecord);
    const QString item = m_unclearRow == 1 ? QStringLiteral("It cannot be told whether ") + name + QStringLiteral(" was added to the visit.")
        : m_unclear                        ? name + QStringLiteral(" is not on the visit yet.")
                                           : name + QStringLiteral(" was not added to the visit.");
    WarningBox(item + QStringLiteral(" These entries of it were stored and stay on the visit:")
                   + QStringLiteral("\r\n\r\n--> ") + m_stored.join(QStringLiteral("\r\n--> ")),
               QStringLiteral("Item Not Added"));
}

// For a form opened by a row that lost its patient or visit. Unlike keepsContext it shows no
// message of its own, and it returns false so that ProcessItem can pass the stop straight on.
bool frmAddAssoc::closeQuietly()
{
    if (isVisible())
        reject();
    m_cancelled = true;
    return false;
}

// The host's encounter is only checked for presence; the number comes from the kept context, so an
// entry is addressed to the visit the tick began on. dfnText does the same for the patient.
QString frmAddAssoc::visitText() const
{
    if (!HostEncounter)
        throw std::runtime_error("There is no encounter to store the item on.");
    return QString::number(m_kept.VisitIEN());
}

QString frmAddAssoc::dfnText() const
{
    if (!HostPatient)
        throw std::runtime_error("No patient is selected.");
    return QString::number(m_kept.DFN());
}

void frmAddAssoc::cmdOK_Click()
{
    // save() skips rows already in m_storedRows, so pressing Save again after a failure sends only
    // what is left.
    if (save()) {
        accept();
        return;
    }
    // Another Save could store it twice: the form closes, and the control reads the list again.
    if (m_unclear) {
        if (isVisible())
            reject();
        m_cancelled = true;
        return;
    }
    // After a plain failure the form stays open for another try. It is already hidden if
    // keepsContext or closeQuietly ended the run, and then there is nothing to mark.
    if (isVisible())
        markStored();
}

// For types whose reply text is not needed. An unclear outcome also comes back as false, but
// readBack has set m_unclear by then, and storeRows tests that flag before it looks at the result.
bool frmAddAssoc::stored(int Row, const QString &Name, const QString &Argument)
{
    return store(Row, Name, Argument) == Stored::Yes;
}

// Sends one store and settles its outcome. Yes adds the entry to m_storedKeys and fills Reply with
// the reply text or, after a lost reply, with the entry number found on the visit. No means the
// row may be sent again; Unclear means it must not be.
frmAddAssoc::Stored frmAddAssoc::store(int Row, const QString &Name, const QString &Argument, QString *Reply,
                                       bool DuplicateIsStored)
{
    // Has to run before the call goes out. A list first read after the store could hold the new
    // entry, and the search after a lost reply would then pass over it as an older one.
    entriesBefore(Row);
    const QString type = fgAssoc->textMatrix(Row, ColTypeID);
    const RpcReply reply = RunStepRPC(Name, zv::com::Variant(Argument));
    if (reply.unknown()) {
        QString found;
        const Stored back = readBack(Row, &found);
        if (back == Stored::Yes) {
            m_storedKeys << itemEntryKey(type, found);
            if (Reply)
                *Reply = found;
        }
        return back;
    }
    if (reply.failed)
        return Stored::No;
    QString text = reply.text;
    // Already on the visit: piece 3 holds its entry.
    if (DuplicateIsStored && RPCErrorCode(text) == DuplicateCpt)
        text = GetPiece(text, caret, 3);
    if (CheckRPCError(text, QString(), rowName(Row)))
        return Stored::No;
    if (Reply)
        *Reply = text;
    m_storedKeys << itemEntryKey(type, text);
    // The entry made is no entry of another row's lost reply.
    const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID)), dfnText(), visitText());
    // value() gives an empty optional both for a list not read and for one that could not be read.
    // Appending in those cases would turn unknown contents into a list that looks complete.
    if (list && m_before.value(list->rpc + caret + list->argument) && !text.trimmed().isEmpty())
        m_before[list->rpc + caret + list->argument]->append(text.trimmed());
    return Stored::Yes;
}

// The list is built on the first call for its name and reused afterwards, when only store adds to
// it. An unreadable list is remembered as an empty optional and not read again. The result refers
// into m_before, so an insertion there may invalidate it.
const std::optional<QStringList> &frmAddAssoc::entriesBefore(int Row)
{
    static const std::optional<QStringList> none;
    const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID)), dfnText(), visitText());
    if (!list)
        return none;
    const QString name = list->rpc + caret + list->argument;
    if (!m_before.contains(name)) {
        const std::optional<QStringList> &records = visitRecords(Row);
        std::optional<QStringList> keys;
        if (records) {
            keys = QStringList();
            for (const QString &line : *records)
                keys->append(entryKey(*list, line, visitText()));
        }
        m_before.insert(name, keys);
    }
    return m_before[name];
}

// Keeps the raw lines of each list under its call name and argument, so rows of the three service
// types cost one call between them. The lines are not refreshed after a store: they go on showing
// the visit as first read. A failed read is cached too.
const std::optional<QStringList> &frmAddAssoc::visitRecords(int Row)
{
    static const std::optional<QStringList> none;
    const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID)), dfnText(), visitText());
    if (!list)
        return none;
    const QString name = list->rpc + caret + list->argument;
    if (!m_records.contains(name)) {
        const RpcReply read = RunQuietRPCText(list->rpc, zv::com::Variant(list->argument));
        std::optional<QStringList> records;
        if (!read.failed && RPCErrorCode(read.text) == 0)
            records = replyLines(read.text);
        m_records.insert(name, records);
    }
    return m_records[name];
}

// Decides by the record alone, not by the other fields. A CPT row with ItemIen "4410" is held if a
// line has "4410" in piece 13, an entry key in piece 11 and nothing in pieces 16 and 17.
bool frmAddAssoc::heldOnVisit(int Row)
{
    const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID)), dfnText(), visitText());
    const std::optional<QStringList> &records = visitRecords(Row);
    // Unread, the visit's entries cannot be told: the row keeps its own default.
    if (!list || !records)
        return false;
    const QString record = fgAssoc->textMatrix(Row, ColItemIen).trimmed();
    for (const QString &line : *records) {
        if (!entryKey(*list, line, visitText()).isEmpty() && GetPiece(line, caret, list->record).trimmed() == record)
            return true;
    }
    return false;
}

// A No unticks the row, and ProcessItem passes over it as if it had not been chosen, so the
// remaining rows still go on. The question comes back with each attempt until the row is stored.
bool frmAddAssoc::addsAgain(int Row)
{
    if (!m_heldRows.contains(Row))
        return true;
    const bool again = ConfirmBox(rowName(Row) + QStringLiteral(" is already on this visit. Add it again?"),
                                  QStringLiteral("Entry Already on the Visit"));
    if (!again)
        fgAssoc->setCellChecked(Row, ColAdd, zv::grid::CheckState::Unchecked);
    return again;
}

// Execute has these lists read for each associated row before the first store, so the cached lines
// still show the visit as it was. A resumed store cannot read that state any more and uses the set
// carried in the owed record.
QSet<QString> frmAddAssoc::heldBefore()
{
    if (m_heldBefore)
        return *m_heldBefore;
    QSet<QString> held;
    for (int row = 2; row < fgAssoc->rows(); ++row) {
        const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(row, ColTypeID)), dfnText(), visitText());
        const std::optional<QStringList> &records = visitRecords(row);
        if (!list || !records)
            continue;
        for (const QString &line : *records) {
            const QString key = entryKey(*list, line, visitText());
            if (!key.isEmpty())
                held.insert(itemEntryKey(fgAssoc->textMatrix(row, ColTypeID), key));
        }
    }
    return held;
}

// Needs m_vcptIen, so it runs after the item's own entry is stored. Should that number be 0,
// keepItemEntries drops the record.
void frmAddAssoc::keepEntries()
{
    ItemEntries entries;
    for (const QString &key : std::as_const(m_storedKeys))
        entries.stored.insert(key);
    entries.before = heldBefore();
    keepItemEntries(visitText(), QString::number(m_vcptIen), entries);
}

// Searches a fresh read of the list for the entry a lost reply may have made. Lines of other
// records and entries known from before are skipped, and the rest are compared with the fields
// sent. If 340 was there before and the list now shows 340 and 345 for the record, only 345 is
// compared. Entry is written only for Found.
ReadBack frmAddAssoc::findStored(int Row, QString *Entry, QStringList *Unshown)
{
    const std::optional<EntryList> list = entryListOf(TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID)), dfnText(), visitText());
    if (!list)
        return ReadBack::Unreadable;
    // Taken as a copy, so it does not depend on m_before staying unchanged.
    const std::optional<QStringList> before = entriesBefore(Row);
    const RpcReply read = RunQuietRPCText(list->rpc, zv::com::Variant(list->argument));
    if (read.failed || RPCErrorCode(read.text) != 0)
        return ReadBack::Unreadable;
    const QString record = fgAssoc->textMatrix(Row, ColItemIen);
    const QString visit = visitText();
    const zv::SentFields sent = sentOf(Row);
    QList<ReadBack> verdicts;
    for (const QString &line : replyLines(read.text)) {
        const QString key = entryKey(*list, line, visit);
        // An entry of the row's record that the visit did not hold before this tick.
        if (key.isEmpty() || GetPiece(line, caret, list->record) != record || (before && before->contains(key)))
            continue;
        const zv::SentFields::Comparison compared = sent.compare(heldOf(Row, line));
        ReadBack verdict = VerdictOf(compared, true);
        // What the visit held before could not be read: an entry of the record may be an
        // older one.
        if (verdict == ReadBack::Found && !before)
            verdict = ReadBack::Unreadable;
        verdicts << verdict;
        if (verdict == ReadBack::Found) {
            if (Entry)
                *Entry = key;
            return verdict;
        }
        if (verdict == ReadBack::Unreadable && Unshown)
            *Unshown = compared.unshown;
    }
    return zv::BestOf(verdicts);
}

// Tells the user what the search gave and turns the verdict into a store result. After a
// successful sign-on it starts over, provided the owner and the kept patient and visit are still
// there. Still unreadable, it sets m_unclear, which makes storeRows stop and owe the rest.
frmAddAssoc::Stored frmAddAssoc::readBack(int Row, QString *Entry)
{
    const QString what = rowName(Row);
    QString found;
    QStringList unshown;
    const ReadBack back = findStored(Row, &found, &unshown);
    // The first text is for an entry that was found but whose list does not show enough fields to
    // confirm it; the second covers the other verdicts.
    QString told = back == ReadBack::Unreadable && !unshown.isEmpty()
        ? zv::UnshownFieldsText(what, unshown, QStringLiteral("the visit's entries"))
        : LostStoreText(back, what);
    if (back == ReadBack::Unreadable && !m_later.isEmpty())
        told += QStringLiteral("\r\n\r\n") + zv::StepsNotSentText(m_later);
    if (back == ReadBack::Unreadable && SessionGone()) {
        // The box offers the sign-on: signed on from it, the visit is read at once and the tick
        // goes on from what it holds.
        if (zv::TellGone(told) && !m_kept.ownerGone() && m_kept.holds() && !SessionGone())
            return readBack(Row, Entry);
    } else
        zv::TellLost(told, back == ReadBack::Found);
    switch (back) {
    case ReadBack::Found:
        if (Entry)
            *Entry = found;
        return Stored::Yes;
    case ReadBack::Missing:
        return Stored::No;
    case ReadBack::Unreadable:
        break;
    }
    m_unclear = true;
    // tellWhatStands needs the row: doubt about row 1 leaves open whether the item is on the
    // visit, while doubt about another row means its own entry was not sent yet.
    m_unclearRow = Row;
    return Stored::Unclear;
}

// Serves both the call and the comparison after a lost reply, so the two cannot drift apart. Only
// row 1 carries the modifiers and goes as principal "X"; an associated procedure goes as "N". The
// noDuplicates field is filled only for a NoDups cell of "1", and callers choose the Full form by
// it.
VCptSaveArgs frmAddAssoc::cptArgs(int Row) const
{
    VCptSaveArgs args;
    args.visitIen = visitText();
    args.cptIen = fgAssoc->textMatrix(Row, ColItemIen);
    args.dfn = dfnText();
    args.provider = userText();
    args.narrative = fgAssoc->textMatrix(Row, ColDataRecord);
    if (Row == 1) {
        args.modifier1 = m_modifier1;
        args.modifier2 = m_modifier2;
        args.principal = QStringLiteral("X");
    } else {
        args.principal = QStringLiteral("N");
    }
    if (fgAssoc->textMatrix(Row, ColNoDups) == QLatin1String("1"))
        args.noDuplicates = QStringLiteral("1");
    return args;
}

VPovSaveArgs frmAddAssoc::povArgs(int Row) const
{
    VPovSaveArgs args;
    args.visitIen = visitText();
    args.diagnosis = QLatin1Char('`') + fgAssoc->textMatrix(Row, ColItemIen);
    args.dfn = dfnText();
    // A description of 300 characters is sent as its first 240. The comparison after a lost reply
    // builds its fields here too, so it expects the shortened text.
    args.narrative = fgAssoc->textMatrix(Row, ColDataRecord).left(NarrativeLimit);
    args.primary = QStringLiteral("S");
    return args;
}

// Gives the fields findStored compares with a line of the visit. The choice between Full and Basic
// for a CPT row must match the one in ProcessItem, or the comparison would look for fields that
// were not sent.
zv::SentFields frmAddAssoc::sentOf(int Row) const
{
    const QString itemIen = fgAssoc->textMatrix(Row, ColItemIen);
    switch (TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID))) {
    case Diagnosis:
        return povArgs(Row).sentFields(VPovSaveArgs::Basic);
    case CptProcedure: {
        const VCptSaveArgs args = cptArgs(Row);
        return args.sentFields(args.noDuplicates.isEmpty() ? VCptSaveArgs::Basic : VCptSaveArgs::Full);
    }
    case IcdProcedure: {
        VPrcSaveArgs args;
        args.procedureIen = itemIen;
        return args.sentFields(VPrcSaveArgs::Basic);
    }
    case TransactionCode: {
        VTcSaveArgs args;
        args.codeIen = itemIen;
        return args.sentFields();
    }
    default:
        // A skin test or a health factor sends its record and the user alone: the list is
        // looked in by the record.
        return {};
    }
}

// The counterpart of sentOf, read from a line of the list. A type given fields in one of the two
// needs them in the other, or the comparison has nothing to set against them.
zv::HeldFields frmAddAssoc::heldOf(int Row, const QString &Line) const
{
    switch (TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID))) {
    case CptProcedure: {
        VCptNames names;
        if (HostUser)
            names.provider = ProviderNamed(HostUser->Name(), QString::number(HostUser->Handle()));
        return VCptHeldFields(Line, names);
    }
    case IcdProcedure:
        return VPrcHeldFields(Line);
    case TransactionCode:
        return VTcHeldFields(Line);
    case Diagnosis:
        return VPovRecord::fromLine(Line).heldFields();
    default:
        return {};
    }
}

// Handles one row according to its type code. True means the run may go on, not that something was
// stored: rows unticked, declined, already stored, holding a modifier or of an unhandled code
// return true as well.
bool frmAddAssoc::ProcessItem(int Row)
{
    if (Row != 1 && !fgAssoc->isChecked(Row, ColAdd))
        return true;
    // Keeps a retry, or a resumed store, from sending the same entry twice.
    if (m_storedRows.contains(Row))
        return true;
    // Asked before the visit is checked: the question is a door.
    if (Row != 1 && !addsAgain(Row))
        return true;
    // An entry stored before, or a form or box of one, was a door. What stays is named: the
    // entries stored are on the other visit.
    if (!keepsContext(m_stored.isEmpty() ? QStringLiteral("nothing was saved")
                                         : QStringLiteral("nothing more was saved (stored before: ") + m_stored.join(QStringLiteral(", "))
                                               + QLatin1Char(')')))
        return false;
    bool done = true;
    try {
        const QString itemIen = fgAssoc->textMatrix(Row, ColItemIen);
        const QString dataRecord = fgAssoc->textMatrix(Row, ColDataRecord);
        const QString noDups = fgAssoc->textMatrix(Row, ColNoDups);
        switch (TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID))) {
        case Diagnosis:
            done = stored(Row, QStringLiteral("TAVVPOV SET"), povArgs(Row).text(VPovSaveArgs::Basic));
            break;
        case IcdProcedure: {
            VPrcSaveArgs args;
            args.procedureIen = itemIen;
            args.visitIen = visitText();
            args.dfn = dfnText();
            done = stored(Row, QStringLiteral("TAVVPRC SET"), args.text(VPrcSaveArgs::Basic));
            break;
        }
        case CptProcedure: {
            const VCptSaveArgs args = cptArgs(Row);
            const bool unique = !args.noDuplicates.isEmpty();
            QString text;
            done = store(Row, QStringLiteral("TAVVCPT SET"), args.text(unique ? VCptSaveArgs::Full : VCptSaveArgs::Basic),
                         &text, true)
                == Stored::Yes;
            // Only the item's own entry number is handed back to the control and used as key for
            // the untick; text that is no number gives 0.
            if (done && Row == 1)
                m_vcptIen = qint32(ToLongDefault(text.trimmed(), 0));
            break;
        }
        case SkinTest:
            done = stored(Row, QStringLiteral("TAVVSK SET"),
                          QStringList{visitText(), {}, dfnText(), itemIen, {}, {}, {}, {}, {}, {}, {}, {}, userText()}.join(caret));
            break;
        case CptModifier:
            // Nothing is sent here; the value waits for cptArgs to put it on row 1. Of three
            // modifiers 5, 9 and 12, the first two are kept and 12 brings the warning. The return
            // skips the bookkeeping below, so a retry collects the row again.
            if (m_modifier1.isEmpty()) {
                m_modifier1 = itemIen;
            } else if (!m_modifier2.isEmpty()) {
                WarningBox(QStringLiteral("There is a maximum of 2 modifiers allowed.\r\n\r\nAdditional modifiers will be ignored."),
                           QStringLiteral("Modifier Limit Exceeded"));
            } else {
                m_modifier2 = itemIen;
            }
            return true;
        case HealthFactor:
            done = stored(Row, QStringLiteral("TAVVHF SET"),
                          QStringList{itemIen, {}, visitText(), {}, userText()}.join(caret));
            break;
        case Immunization: {
            zvVaccination::frmVaccination form(zvVaccination::frmVaccination::FormVariant::Current, this);
            form.m_sVisitIEN.clear();
            form.m_sImmIEN = itemIen;
            form.m_sImmName = dataRecord;
            form.m_sVIMMIEN.clear();
            form.m_bCurrentOnly = true;
            done = form.Execute();
            // Tested before done is used, so a row whose form lost its patient or visit ends the
            // whole run and is not marked as stored.
            if (form.contextLost())
                return closeQuietly();
            break;
        }
        case EducationTopic: {
            frmAddPatEd2 form(this);
            form.m_sVien = visitText();
            form.m_sName = dataRecord;
            form.m_sEDTien = itemIen;
            zv::ui::runModal(form);
            if (form.contextLost())
                return closeQuietly();
            // Done whatever the user chose there; only a saved event stands on the visit.
            if (form.m_bAdded) {
                m_stored << rowName(Row);
                m_onVisit << Row;
            }
            m_storedRows << Row;
            return true;
        }
        case TransactionCode: {
            VTcSaveArgs args;
            args.codeIen = itemIen;
            args.visitIen = visitText();
            args.dfn = dfnText();
            args.noDuplicates = noDups;
            done = stored(Row, QStringLiteral("TAVVTC SET"), args.text(VTcSaveArgs::Full));
            break;
        }
        default:
            // Codes with no store, such as Unused or the -1 of unreadable text, must not stop the
            // rows after them; they are not recorded as stored either.
            return true;
        }
    } catch (...) {
        ReportError(frmAddAssocModule, QStringLiteral("ProcessItem"));
        // What failed before any store leaves the row to be done again.
        done = false;
    }
    // The three lists serve different ends: m_storedRows prevents a second store, m_stored names
    // the entries in messages, and m_onVisit decides which rows markStored marks and locks.
    if (done) {
        m_storedRows << Row;
        m_stored << rowName(Row);
        m_onVisit << Row;
    }
    return done;
}

} // namespace KepTavItems
