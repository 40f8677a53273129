/*
 * Runs a window that manages pick lists: a combo of lists, a grid with the items of the chosen
 * one, and commands that change them through server calls built on m_kind.routine. attach hands
 * over the widgets and wires the commands, so it must come before the window is used. LoadCats
 * fills the combo and ends in catChosen, which has LoadItems fill the grid. m_iDefaultCat carries
 * the list to select across a reload, and m_itemsCat tells which list the grid holds in full. When
 * the reply to a change is lost, the list is read again to find out what the server did.
 */
#include "Objects/shared/forms/picklists/PickListManager.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/picklists/PickListReadBack.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmCategories.h"
#include "Objects/shared/forms/picklists/frmClone.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace modShared {

PickListManager::PickListManager(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(std::move(kind))
{
}

PickListManager::~PickListManager()
{
    if (!m_parts.queryPanel)
        return;
    // Disconnected first, because cancel and letRunOn can emit ended, which would otherwise reach
    // queryEnded on a window that is being destroyed.
    disconnect(m_parts.queryPanel, nullptr, this, nullptr);
    if (m_kind.exitKeepsQuery)
        m_parts.queryPanel->cancel();
    else
        m_parts.queryPanel->letRunOn();
}

void PickListManager::attach(const Parts &parts)
{
    m_parts = parts;
    using zv::ui::guarded;
    // The combo also signals while code refills it; m_bSuppressEvents keeps those changes from
    // starting a load each.
    connect(m_parts.cats, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!m_bSuppressEvents)
                    catChosen();
            }));
    connect(m_parts.queryPanel, &AsyncQueryPanel::targetDue, this, guarded([this](int target) {
                // Only while the query's list is still the one to show.
                if (target == m_iDefaultCat)
                    LoadCats();
            }));
    connect(m_parts.queryPanel, &AsyncQueryPanel::ended, this, &PickListManager::queryEnded);
    // The buttons are looked up by object name among the children of this window, so they must be
    // created and named before attach runs.
    const std::pair<const char *, void (PickListManager::*)()> commands[] = {
        {"cmdEditCat", &PickListManager::cmdEditCat_Click}, {"cmdAdd", &PickListManager::cmdAdd_Click},
        {"cmdRename", &PickListManager::cmdRename_Click},   {"cmdDelete", &PickListManager::cmdDelete_Click},
        {"cmdTKC", &PickListManager::cmdTKC_Click},         {"cmdQuery", &PickListManager::cmdQuery_Click},
        {"cmdFreq", &PickListManager::cmdFreq_Click},       {"cmdImport", &PickListManager::cmdImport_Click},
        {"cmdExport", &PickListManager::cmdExport_Click},
    };
    for (const auto &entry : commands) {
        auto *button = findChild<QPushButton *>(QLatin1String(entry.first));
        Q_ASSERT(button);
        const auto command = entry.second;
        connect(button, &QPushButton::clicked, this, guarded([this, command](bool) { (this->*command)(); }));
    }
    m_parts.items->installEventFilter(this);
}

frmFilter *PickListManager::runningQuery() const
{
    return m_parts.queryPanel->query();
}

// With exitKeepsQuery set, a window ended by a command leaves the panel and its run as they are;
// the run is cancelled when the window is closed through closeEvent or destroyed. Without it the
// run is let go on in each of these cases.
void PickListManager::done(int result)
{
    // Closing ends what this window started, its own dialogs still open with it, the query
    // form the user is filling in too. A query the server runs goes on and still announces its
    // end, unless this manager aborts it on closing; its form is hidden meanwhile.
    if (!m_kind.exitKeepsQuery)
        m_parts.queryPanel->letRunOn();
    else if (m_bClosing)
        m_parts.queryPanel->cancel();
    m_bClosing = false;
    for (QDialog *child : findChildren<QDialog *>()) {
        if (child->isVisible())
            child->reject();
    }
    QDialog::done(result);
}

void PickListManager::closeEvent(QCloseEvent *event)
{
    // QDialog turns the close into reject and so into done, which reads this flag to tell a closed
    // window from one ended by a command. It is cleared again below for a close that never reaches
    // done.
    m_bClosing = true;
    QDialog::closeEvent(event);
    m_bClosing = false;
}

void PickListManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first load belongs to the first show; showing the window again after it was hidden keeps
    // what it held.
    if (!m_bActivated) {
        m_bActivated = true;
        Form_Activate();
    }
}

bool PickListManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.items && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        zv::ui::guard([this] { cmdDelete_Click(); });
        // The key counts as handled, so the grid does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PickListManager::reportError(const QString &Procedure) const
{
    ReportError(m_kind.module, Procedure);
}

void PickListManager::Form_Activate()
{
    try {
        repaint();
        SetupGrid();
        LoadCats();
    } catch (...) {
        reportError(QStringLiteral("Form_Activate"));
    }
}

// Returns 0 when no list is selected, which is why callers test for a number above 0 before
// trusting it as a list.
int PickListManager::currentCat() const
{
    return m_parts.cats->currentIndex() < 0 ? 0 : m_parts.cats->currentData().toInt();
}

int PickListManager::currentRow() const
{
    return pickLists::CurrentItemRow(m_parts.items);
}

int PickListManager::requireRow(const QString &Action) const
{
    return pickLists::RequireItemRow(m_parts.items, Action, m_kind.rowTitle);
}

// An empty text is a list without items, while nullopt means that there is no list to ask about or
// that the call failed. If there are lists but none is selected, the first one is selected,
// quietly, because the combo's signal would start a second load inside the one that is asking.
std::optional<QString> PickListManager::fetchItems()
{
    if (m_parts.cats->currentIndex() < 0) {
        if (m_parts.cats->count() == 0)
            return std::nullopt;
        setCatQuietly(0);
    }
    bool failed = false;
    const QString reply = RunRPCText(m_kind.routine + QStringLiteral(" GETITEMS"), QString::number(currentCat()), &failed);
    if (failed || CheckRPCError(reply, QString()))
        return std::nullopt;
    return reply;
}

// Reads the items of any list without touching the combo or the grid. A failure is only returned
// as nullopt, so the caller can put it into its own message about the change it was checking.
std::optional<QString> PickListManager::readItems(int Cat) const
{
    const RpcReply reply = RunQuietRPCText(m_kind.routine + QStringLiteral(" GETITEMS"), QString::number(Cat));
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return std::nullopt;
    return reply.text;
}

// Runs each record through itemRow so that the columns match those of the grid, and trims the
// cells as listedItems does; keys from either source can then be compared. A row that is too short
// gives empty keys.
QList<PickListManager::ItemKey> PickListManager::keysOf(const QString &Reply) const
{
    QList<ItemKey> keys;
    for (const QString &record : ReplyRecords(Reply)) {
        const QStringList cells = itemRow(record);
        keys << ItemKey{cells.value(m_parts.recordCol).trimmed(), cells.value(m_parts.itemCol).trimmed()};
    }
    return keys;
}

// Uses the grid when it holds the list in full, which saves a server call, and asks the server
// otherwise. An empty result means a list without items; nullopt means it could not be read, and
// addItem treats the two differently.
std::optional<QList<PickListManager::ItemKey>> PickListManager::listedItems(int Cat)
{
    if (Cat > 0 && Cat == m_itemsCat) {
        QList<ItemKey> keys;
        // Row 0 holds the column titles.
        for (int r = 1; r < m_parts.items->rows(); ++r)
            keys << ItemKey{m_parts.items->textMatrix(r, m_parts.recordCol).trimmed(),
                            m_parts.items->textMatrix(r, m_parts.itemCol).trimmed()};
        return keys;
    }
    const std::optional<QString> reply = readItems(Cat);
    if (!reply)
        return std::nullopt;
    return keysOf(*reply);
}

QString PickListManager::catName(int Cat) const
{
    const int index = m_parts.cats->findData(Cat);
    return index < 0 ? QString() : m_parts.cats->itemText(index);
}

void PickListManager::selectItem(const QString &ItemIen)
{
    pickLists::SelectItem(m_parts.items, ItemIen, m_parts.itemCol);
}

// Clears the flag instead of restoring its earlier value, so it must not be called from a stretch
// that still needs events suppressed.
void PickListManager::setCatQuietly(int Index)
{
    m_bSuppressEvents = true;
    m_parts.cats->setCurrentIndex(Index);
    m_bSuppressEvents = false;
}

// Without a selected list this either returns false or, when the kind has a text for it, throws
// that text. Callers therefore need a try block that reports it.
bool PickListManager::requireCat()
{
    if (m_parts.cats->currentIndex() >= 0)
        return true;
    if (!m_kind.noListError.isEmpty())
        throw zv::Error(m_kind.noListError);
    return false;
}

void PickListManager::firstCategoryDeclined()
{
    LoadItems();
}

void PickListManager::clearItems()
{
    SetupGrid();
}

// Also returns true when the session is back but an earlier load was skipped. The window may then
// show outdated rows, so it is loaded again and the command is dropped, letting the user choose
// again from what is really there.
bool PickListManager::stoppedWhileGone(const QString &Cannot)
{
    if (StoppedWhileGone(Cannot, this))
        return true;
    if (!m_loadSkipped)
        return false;
    // LoadCats selects m_iDefaultCat, so the list on screen is put there first and stays selected
    // through the reload.
    if (currentCat() > 0)
        m_iDefaultCat = currentCat();
    LoadCats();
    return true;
}

void PickListManager::LoadItems()
{
    loadItems(std::nullopt);
}

void PickListManager::loadItems(const std::optional<QString> &Reply)
{
    try {
        // While the session is gone nothing reads: the items keep what they showed, and the
        // pick list they belong to.
        if (!Reply && SessionGone()) {
            m_loadSkipped = true;
            return;
        }
        // Stays 0 until all rows are in. If the read fails or a row throws, listedItems then asks
        // the server instead of taking a partly filled grid for the whole list.
        m_itemsCat = 0;
        clearItems();
        const std::optional<QString> reply = Reply ? Reply : fetchItems();
        if (!reply)
            return;
        // Taken after fetchItems, which may have selected the first list itself.
        const int cat = currentCat();
        if (!reply->isEmpty()) {
            m_bSuppressEvents = true;
            m_parts.items->setRedraw(false);
            for (const QString &record : ReplyRecords(*reply))
                m_parts.items->addRow(itemRow(record));
            itemsLoaded();
            m_bSuppressEvents = false;
        }
        m_itemsCat = cat;
        // Reached only by a completed load, so after a failed one stoppedWhileGone tries again at
        // the next command.
        m_loadSkipped = false;
    } catch (...) {
        // The exception may have come while events and redrawing were off; left that way, the
        // combo would stop responding and the grid would stop painting.
        m_bSuppressEvents = false;
        m_parts.items->setRedraw(true);
        reportError(m_kind.loadProcedure);
    }
}

// Uses an answer already read only if its list is still the selected one. After a switch behind a
// message box it would put the items of one list under the name of another, so the current list is
// read instead.
void PickListManager::showItemsRead(int Cat, const std::optional<QString> &Reply)
{
    if (Reply && Cat > 0 && m_parts.cats->currentIndex() >= 0 && Cat == currentCat())
        loadItems(Reply);
    else
        LoadItems();
}

void PickListManager::LoadCats()
{
    try {
        // A filled combo is kept while the session is gone. An empty one has nothing to keep, so
        // the call is made even then.
        if (SessionGone() && m_parts.cats->count() > 0) {
            m_loadSkipped = true;
            return;
        }
        m_bSuppressEvents = true;
        m_parts.cats->clear();
        m_bSuppressEvents = false;
        const QString getCats = m_kind.routine + QStringLiteral(" GETCATS");
        const QString argument = pickLists::EditableArgument() + m_kind.catsSuffix;
        RpcReply reply = RunRPCTextReply(getCats, argument);
        // A failed call has told its failure; asking to add a category would misstate it.
        while (reply.ok() && reply.text.isEmpty()) {
            // Repeats until the server names a list, a call fails or the user declines. Closing
            // the add form without a new list therefore brings the question up again.
            if (!ConfirmBox(QStringLiteral("You do not have edit access to any categories. Do you wish to add a new category?"),
                            QStringLiteral("Add Category?"))) {
                firstCategoryDeclined();
                return;
            }
            {
                frmAddCategory form(this);
                form.m_sRpcRoutine = m_kind.routine;
                zv::ui::runModal(form);
                // The list just made becomes the one selected when the combo is filled below.
                m_iDefaultCat = form.m_lCat;
            }
            reply = RunRPCTextReply(getCats, argument);
        }
        if (reply.text.isEmpty() || CheckRPCError(reply.text, QString())) {
            // The combo is empty here, so this load finds no list to ask about and just clears the
            // grid, unless the session is gone and the rows are kept.
            LoadItems();
            return;
        }
        // Piece 1 of a record is the name and piece 2 the number. With m_iDefaultCat at 12, the
        // records "KNEE^7" and "HIP^12" make current 1. If no number matches, the first list is
        // taken, and without any records it stays -1.
        int current = -1;
        m_bSuppressEvents = true;
        for (const QString &record : ReplyRecords(reply.text)) {
            const int ien = ToLongDefault(GetPiece(record, zv::caret, 2), 0);
            m_parts.cats->addItem(ProperCase(GetPiece(record, zv::caret, 1)), ien);
            if (current < 0 && ien == m_iDefaultCat)
                current = m_parts.cats->count() - 1;
        }
        if (current < 0 && m_parts.cats->count() > 0)
            current = 0;
        // Selecting is done with events off, followed by one explicit catChosen. The combo already
        // selects its first entry when that is added, so choosing index 0 here would send no
        // signal and the items would not load.
        m_parts.cats->setCurrentIndex(current);
        m_bSuppressEvents = false;
        catChosen();
    } catch (...) {
        m_bSuppressEvents = false;
        reportError(QStringLiteral("LoadCats"));
    }
}

void PickListManager::catChosen()
{
    // Failures here are of no interest to the user: the grid simply stays as it is.
    try {
        LoadItems();
        if (isVisible())
            m_parts.items->setFocus();
    } catch (...) {
    }
}

void PickListManager::cmdDelete_Click()
{
    try {
        if (stoppedWhileGone(QStringLiteral("nothing was deleted")))
            return;
        QPointer<PickListManager> self(this);
        // Kept from before the confirmation, because the selection may have changed by the time
        // the deletes are checked.
        const int cat = currentCat();
        const pickLists::DeletedItems deleted = pickLists::DeleteSelectedItems(
            m_parts.items, m_kind.routine, cat, m_parts.recordCol, m_parts.itemCol, m_parts.nameCols, m_kind.rowTitle);
        if (!self || !deleted.sent)
            return;
        if (deleted.lost.isEmpty()) {
            LoadItems();
            return;
        }
        // The deletes whose replies were lost: the list read again tells which went, and the
        // grid shows it as read.
        const std::optional<QString> after = readItems(cat);
        // Names the lost deletes whose items are still listed. If the replies for items 5 and 8
        // were lost and the list still has 8, kept holds the name of 8, and 5 is known to be gone.
        // If the list could not be read, kept is empty too, which is why the message is also told
        // whether there was an answer.
        QStringList kept;
        if (after) {
            QSet<QString> listed;
            for (const ItemKey &key : keysOf(*after))
                listed << key.item;
            for (const auto &[item, name] : deleted.lost) {
                if (listed.contains(item))
                    kept << name;
            }
        }
        showItemsRead(cat, after);
        QStringList names;
        for (const auto &entry : deleted.lost)
            names << entry.second;
        pickLists::TellLostItemDeletes(names, kept, after.has_value());
    } catch (...) {
        reportError(QStringLiteral("cmdDelete_Click"));
    }
}

void PickListManager::cmdFreq_Click()
{
    try {
        QPointer<PickListManager> self(this);
        // Without a pick list there is nothing to ask about.
        if (!requireCat() || stoppedWhileGone(QStringLiteral("nothing was reset")))
            return;
        // The list asked about: a reload behind the question may show another one.
        const int cat = currentCat();
        const QString listed = catName(cat);
        const QString name = listed.isEmpty() ? QStringLiteral("the pick list") : listed;
        if (!pickLists::ConfirmFrequencyReset() || !self)
            return;
        // For list 12 the argument is "12^^^0": pieces 2 and 3 stay empty and the fourth carries
        // the new frequency.
        const RpcReply reply = RunStepRPC(m_kind.routine + QStringLiteral(" SETFREQ"), QString::number(cat) + QStringLiteral("^^^0"));
        if (!self)
            return;
        if (reply.unknown()) {
            // A reset is the same done twice: the items read again tell whether it went.
            const std::optional<QString> after = readItems(cat);
            ReadBack reset = ReadBack::Unreadable;
            if (after) {
                // Starts true, so a list without items counts as reset. toInt gives 0 for a blank
                // cell as well, and a single other number is enough to show that the reset did not
                // go through.
                bool zero = true;
                for (const QString &record : ReplyRecords(*after))
                    zero = zero && itemRow(record).value(m_parts.freqCol).trimmed().toInt() == 0;
                reset = FoundIf(zero);
            }
            showItemsRead(cat, after);
            pickLists::TellLostReset(reset, name);
            return;
        }
        // The reply text is checked only when the call itself did not fail.
        const bool refused = reply.failed
            || CheckRPCError(reply.text, QString(), QStringLiteral("The reset of the frequencies in ") + name);
        if (!refused || m_kind.reloadAfterRefusedReset)
            LoadItems();
    } catch (...) {
        reportError(QStringLiteral("cmdFreq_Click"));
    }
}

void PickListManager::cmdTKC_Click()
{
    try {
        if (m_parts.cats->currentIndex() < 0 || stoppedWhileGone())
            return;
        // The grid is read again only when Execute returns the number of the list that was shown;
        // after any other result its rows still hold.
        const int cat = currentCat();
        frmClone clone(this);
        if (clone.Execute(m_kind.cloneList, cat) == cat) {
            repaint();
            LoadItems();
        }
    } catch (...) {
        reportError(QStringLiteral("cmdTKC_Click"));
    }
}

void PickListManager::cmdEditCat_Click()
{
    // The categories are read when their window opens: signed off, it does not open.
    if (stoppedWhileGone())
        return;
    // The list to return to if the categories window ends without a number above 0. That window is
    // destroyed at the end of the block, before LoadCats runs.
    m_iDefaultCat = currentCat();
    {
        frmCategories categories(this);
        categories.m_lCat = m_iDefaultCat;
        categories.m_sRpcRoutine = m_kind.routine;
        zv::ui::runModal(categories);
        if (categories.m_lCat > 0)
            m_iDefaultCat = categories.m_lCat;
    }
    LoadCats();
}

// Adds one item in three steps: look at what the list holds, ask if the record is or may already
// be there, then send. Returns true when the item is known to be stored, either by the server's
// reply or by settleLostAdd finding it; false covers a declined question, a refusal and an outcome
// that cannot be told.
bool PickListManager::addItem(int Cat, const QString &Argument, const QString &What, const QString &RecordIen,
                              const QString &Question, const QString &Title)
{
    QPointer<PickListManager> self(this);
    // Names the add by list and record, for example "12^345", in m_unsureAdds, where adds with an
    // unknown outcome are remembered.
    const QString unsureKey = QString::number(Cat) + QLatin1Char('^') + RecordIen;
    // What the list holds before the add: the duplicate question is put on it, and a lost
    // reply's new item is told from the ones already there by it.
    const std::optional<QList<ItemKey>> before = listedItems(Cat);
    bool listed = false;
    bool unsure = false;
    if (before) {
        for (const ItemKey &key : *before)
            listed = listed || (!RecordIen.isEmpty() && key.record == RecordIen);
        // The list could be read, so it answers the question itself and the remembered doubt is
        // dropped.
        m_unsureAdds.remove(unsureKey);
    } else {
        // The list cannot be read: an add of this record whose reply was lost may stand.
        unsure = m_unsureAdds.contains(unsureKey);
    }
    if (listed || unsure) {
        // Brings the entry in question into view before the user is asked about it.
        pickLists::SelectItem(m_parts.items, RecordIen, m_parts.recordCol);
        const QString question = listed ? Question
                                        : QStringLiteral("The server did not answer when ") + What
                + QStringLiteral(" was last added, and it may already be in the pick list. Do you wish to add it again?");
        if (!ConfirmBox(question, Title) || !self)
            return false;
    }
    const RpcReply reply = RunStepRPC(m_kind.routine + QStringLiteral(" SETITEM"), Argument);
    if (!self)
        return false;
    // Both a listed and a possibly listed record make this a repeated add, and the message then
    // speaks of another entry.
    if (reply.unknown())
        return settleLostAdd(Cat, Argument, What, RecordIen, listed || unsure, before);
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("Adding ") + What + QStringLiteral(" to the pick list")))
        return false;
    LoadItems();
    // Has to follow the load, which rebuilds the rows. Piece 1 of the reply is the number of the
    // new item.
    selectItem(GetPiece(reply.text, zv::caret, 1).trimmed());
    return true;
}

// Tells which fields a SETITEM argument sends. settleLostAdd compares them with what heldFields
// reads from a listed item, so the two must describe the same fields in the same form.
zv::SentFields PickListManager::addedFields(const QString &) const
{
    return {};
}

// Counterpart of addedFields, given a record of the GETITEMS reply instead of the argument that
// was sent.
zv::HeldFields PickListManager::heldFields(const QString &) const
{
    return {};
}

// Finds out whether an add without a reply was stored, by comparing the list now with the list
// before. If items 5 and 8 were there and 5, 8 and 9 are there now, only 9 can be the new one, and
// it counts as the added item if it is of the same record and holds the fields sent. Returns true
// only when it was found.
bool PickListManager::settleLostAdd(int Cat, const QString &Argument, const QString &What, const QString &RecordIen, bool Again,
                                    const std::optional<QList<ItemKey>> &Before)
{
    QPointer<PickListManager> self(this);
    // Run once here and handed on so that it can run again after a new sign-on. The window may be
    // gone by then, hence the test of self at its start. The arguments are captured by reference,
    // so it must not be kept beyond this call.
    const auto readBack = [this, self, Cat, &Argument, &RecordIen, &Before]() -> SentReadBack {
        if (!self)
            return {};
        const std::optional<QString> after = readItems(Cat);
        SentReadBack found;
        QString made;
        if (after) {
            // The numbers of the items that were there before; an item among them cannot be the
            // result of this add.
            QSet<QString> held;
            if (Before) {
                for (const ItemKey &key : *Before)
                    held << key.item;
            }
            const zv::SentFields sent = addedFields(Argument);
            bool ofRecord = false;
            QList<zv::HeldFields> candidates;
            for (const QString &record : ReplyRecords(*after)) {
                const QStringList cells = itemRow(record);
                const ItemKey key{cells.value(m_parts.recordCol).trimmed(), cells.value(m_parts.itemCol).trimmed()};
                if (!RecordIen.isEmpty() && key.record != RecordIen)
                    continue;
                // Set before old items are skipped, because without an earlier list the mere
                // presence of the record decides whether anything can be concluded.
                ofRecord = true;
                if (!Before || held.contains(key.item))
                    continue;
                // A new item of the record: it is the one added when it holds every field sent.
                const zv::HeldFields shows = heldFields(record);
                candidates << shows;
                // Keeps the first match, so that one item is selected even if several new ones
                // hold the same fields.
                if (made.isEmpty() && sent.verdict(shows) == ReadBack::Found)
                    made = key.item;
            }
            // Without what the list held before, only a list without the record tells.
            if (Before)
                found = CompareSent(sent, candidates);
            else if (!ofRecord)
                found = SentReadBack{ReadBack::Missing, {}, true};
        }
        const QString unsureKey = QString::number(Cat) + QLatin1Char('^') + RecordIen;
        // An outcome that cannot be told is remembered for addItem, which then asks before adding
        // the same record again while the list is unreadable. Any clear answer removes the entry.
        if (found.found == ReadBack::Unreadable)
            m_unsureAdds.insert(unsureKey);
        else
            m_unsureAdds.remove(unsureKey);
        // The grid is refilled before the item is selected, since the new row exists only after
        // that.
        showItemsRead(Cat, after);
        if (found.found == ReadBack::Found)
            selectItem(made);
        return found;
    };
    // Signed on from the gone box, the items are read again and their words told instead.
    const SentReadBack found = TellLostStoreWords(readBack(), Again ? QStringLiteral("another entry of ") + What : What, nullptr,
                                                  QStringLiteral("the pick list"), QStringLiteral("The list"),
                                                  QStringLiteral("add"), readBack);
    return found.found == ReadBack::Found;
}

// Reads the list again however the form was closed, as its result is not looked at, and then
// selects the item anew because the load rebuilt the rows.
void PickListManager::runItemForm(QDialog &Form, const QString &ItemIen)
{
    QPointer<PickListManager> self(this);
    zv::ui::runModal(Form);
    if (!self)
        return;
    LoadItems();
    selectItem(ItemIen);
}

void PickListManager::exportFile(const QString &Caption, const FileWriter &Write, const QString &Saved,
                                 const QString &SavedTitle, const std::function<bool(QList<QStringList> &)> &Collect)
{
    try {
        if (requireRow(QStringLiteral("export")) < 0)
            return;
        // Read before the file dialog: a reload behind it may show another list.
        QList<QStringList> lines;
        // Without Collect the lines come from the grid with all its columns. A Collect that
        // returns false ends the export before a file name is asked for.
        if (!Collect)
            lines = pickLists::GridLines(m_parts.items, m_parts.items->cols());
        else if (!Collect(lines))
            return;
        QPointer<PickListManager> self(this);
        const QString fileName = pickLists::ChooseExportFile(this, Caption, m_kind.exchangeFilter, m_kind.exchangeSuffix);
        if (fileName.isEmpty() || !self)
            return;
        QString error;
        if (!Write(fileName, lines, &error)) {
            ReportError(m_kind.module, QStringLiteral("cmdExport_Click"), fileName + QStringLiteral(": ") + error);
            return;
        }
        InfoBox(Saved + fileName, SavedTitle);
    } catch (...) {
        reportError(QStringLiteral("cmdExport_Click"));
    }
}

// Imports in a fixed order: read the file, make the new pick list, send the lines, then tell how
// many went in. Each step that opens a box or waits for the server may outlive the window, so
// members are used again only after a check that it is still there.
void PickListManager::importFile(const QString &Caption, const FileReader &Read,
                                 const std::function<QString(const QString &)> &ProposedName,
                                 const std::function<QString(const QString &, const QStringList &)> &Item,
                                 const QString &Imported)
{
    try {
        QPointer<PickListManager> self(this);
        if (stoppedWhileGone(QStringLiteral("nothing was imported")))
            return;
        const QString fileName = pickLists::ChooseExchangeFile(this, zv::ui::FileRequest::Open, Caption, m_kind.exchangeFilter,
                                                               m_kind.exchangeSuffix, true);
        if (fileName.isEmpty() || !self)
            return;
        // Read and checked before anything is made on the server: a file that cannot be read,
        // or holds no items, adds no pick list.
        QList<QStringList> lines;
        QString error;
        if (!Read(fileName, lines, &error)) {
            ReportError(m_kind.module, QStringLiteral("cmdImport_Click"), fileName + QStringLiteral(": ") + error);
            return;
        }
        // The first line names the columns; a blank line after it is no item.
        pickLists::DropBlankItemLines(lines);
        // One remaining line is just the column titles.
        if (lines.size() <= 1) {
            WarningBox(QStringLiteral("The file '%1' holds no %2 items: nothing was imported, and no %2 was added.")
                           .arg(fileName, m_kind.listName),
                       QStringLiteral("Nothing to Import"));
            return;
        }
        // Leaves out the title line: a file of 4 lines announces 3 items.
        const qsizetype sent = lines.size() - 1;
        const int made = addImportList(ProposedName(fileName), QStringLiteral("the %1 %2 of file '%3'")
                                                                   .arg(sent)
                                                                   .arg(sent == 1 ? QStringLiteral("item") : QStringLiteral("items"))
                                                                   .arg(fileName));
        if (made <= 0)
            return;
        // Into the pick list just made, even if the list of pick lists did not come back with it.
        const QString cat = QString::number(made);
        bool lost = false;
        const std::optional<qsizetype> imported =
            importLines(lines, [&](const QStringList &cells) { return Item(cat, cells); }, lost);
        // No count means that the window is gone, so nothing of it may be touched any more.
        if (!imported)
            return;
        LoadItems();
        if (Imported.isEmpty())
            return;
        // An import that stopped or lost lines on the way says so, not that the file went in.
        const qsizetype items = lines.size() - 1;
        // Starts as the number of lines the server confirmed. With 10 items, 8 confirmed and 2
        // replies lost, a list that now holds 9 gives "9 of the 10".
        qsizetype held = *imported;
        if (lost) {
            // Some lines' replies were lost: what the new list holds is the count, every item
            // on it being the file's.
            const pickLists::ItemsSnapshot list = pickLists::ReadItems(m_kind.routine, made);
            if (!list.read) {
                pickLists::TellUnreadList(QStringLiteral("The server did not answer while the items in file '") + fileName
                               + QStringLiteral("' were imported, and it cannot be told how many of them are on the pick list.")
                               + pickLists::ReadAgainClause(QStringLiteral("check it before you import anything again.")));
                return;
            }
            held = list.records.size();
        }
        if (held == items)
            InfoBox(Imported + fileName + QStringLiteral("' were imported."), QStringLiteral("Items Imported"));
        else
            WarningBox(QStringLiteral("%1 of the %2 items in file '%3' were imported; the others were refused or not sent.")
                           .arg(held)
                           .arg(items)
                           .arg(fileName),
                       QStringLiteral("Items Not All Imported"));
    } catch (...) {
        reportError(QStringLiteral("cmdImport_Click"));
    }
}

// Has the user confirm the proposed name in the category form and returns the number of the list
// made. Returns 0 if none was made, if that cannot be told, or if the window went meanwhile.
int PickListManager::addImportList(const QString &ProposedName, const QString &ItemsStep)
{
    QPointer<PickListManager> self(this);
    int cat = 0;
    bool unclear = false;
    {
        frmAddCategory category(this);
        category.m_sRpcRoutine = m_kind.routine;
        category.setCategory(ProposedName, QString());
        category.ShowCategoryFieldsOnly();
        category.setLaterSteps({ItemsStep});
        zv::ui::runModal(category);
        if (!self)
            return 0;
        // Copied out because the form ends with this block, ahead of the reload below.
        cat = category.m_lCat;
        unclear = category.isSaveUnclear();
    }
    if (cat <= 0) {
        // A pick list that may have been made is shown, as the user was told; nothing is
        // imported into a list that cannot be told.
        if (unclear)
            LoadCats();
        return 0;
    }
    // Makes LoadCats select the new list, so that the items imported next appear in the grid.
    m_iDefaultCat = cat;
    LoadCats();
    return cat;
}

// Sends the lines one by one and returns how many the server confirmed. Lines without a reply are
// not in that number; they set Lost, which tells the caller to count the list itself. Returns
// nullopt when the window was destroyed on the way.
std::optional<qsizetype> PickListManager::importLines(const QList<QStringList> &Lines,
                                                      const std::function<QString(const QStringList &)> &Argument, bool &Lost)
{
    QPointer<PickListManager> self(this);
    qsizetype imported = 0;
    // Starts at 1 to pass over the column titles.
    for (qsizetype i = 1; i < Lines.size(); ++i) {
        QStringList cells;
        // Text from the file goes through SanitizeArgumentText cell by cell, before Argument
        // builds the call's parameter from the cells.
        for (const QString &cell : Lines[i])
            cells << SanitizeArgumentText(cell);
        const RpcReply reply = RunStepRPC(m_kind.routine + QStringLiteral(" SETITEM"), Argument(cells));
        if (!self)
            return std::nullopt;
        // The server may have stored it: the list is counted afterwards. The next line is
        // another item, which goes on.
        if (reply.unknown()) {
            Lost = true;
            continue;
        }
        // Without the server the other lines cannot fare better.
        if (reply.failed)
            break;
        if (!CheckRPCError(reply.text, QString())) {
            ++imported;
            continue;
        }
        // A refused line ends the import unless the kind asks and the user agrees to go on. Items
        // stored before it stay on the list and in the count.
        if (!m_kind.askOnRefusedImport || !ConfirmBox(QStringLiteral("Do you wish to continue importing?"), QStringLiteral("Continue?"))
            || !self)
            break;
    }
    // The loop also breaks when the window went behind the question, so that case is told apart
    // from an ordinary stop here.
    if (!self)
        return std::nullopt;
    return imported;
}

// Holds and shows a query form, then follows one of two paths. A run that stayed in the foreground
// is finished when the form closes and is released; one that went to the background is handed to
// the panel, which asks for the target list again until the run ends.
void PickListManager::runQuery(const std::function<frmFilter *()> &Hold, const QString &Procedure)
{
    try {
        if (!requireCat() || stoppedWhileGone(QStringLiteral("no query was run")))
            return;
        frmFilter *Filter = Hold();
        AsyncQueryPanel *panel = m_parts.queryPanel;
        // Filter belongs to the panel. It may be used below only because a true result means that
        // the panel still holds it.
        if (!panel->runHeld())
            return;
        // The two lists show the same pick lists in the same order.
        if (Filter->m_bCloned && Filter->cboTo->currentIndex() == m_parts.cats->currentIndex()) {
            // The answer came while the form was open and went into the list on screen, so the
            // rows shown are outdated.
            repaint();
            LoadItems();
        }
        if (!Filter->m_bAsync) {
            panel->release();
            return;
        }
        // Set before the panel starts, because refreshes are ignored when their target differs
        // from m_iDefaultCat. It also makes LoadCats below switch to the target list.
        m_iDefaultCat = Filter->m_iTo;
        panel->start(Filter->m_iTo);
        LoadCats();
    } catch (...) {
        // Drops a form whose run never reached the background and enables the query button again;
        // a run already in the background is left alone.
        m_parts.queryPanel->release();
        reportError(Procedure);
    }
}

} // namespace modShared
