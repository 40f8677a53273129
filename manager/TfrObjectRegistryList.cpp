/*
 * Fills the object list from the server's names and the local registration store, and loads the
 * object picked from it. ObjectChosen is the common path: it asks about pending changes, shows the
 * local details and calls RefreshClicked, which fills the editor from the server or blanks it for
 * a new object. m_currentProgID remembers the user's last choice, so that a reload or a refused
 * discard can return to it. m_selecting, m_filling and m_refreshing mark changes made by code, and
 * m_inFlight holds back the filter timer during a load. The name caches must be loaded before
 * LoadObjects reads them.
 */
#include "manager/TfrObjectRegistry.h"

#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMLister.h"
#include "common/dialogs/InputDialog.h"
#include "common/update/FileUpdate.h"
#include "common/utility/Utility.h"
#include "manager/CaseBlindItem.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/com/RegistrationStore.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Timer.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUuid>

namespace zvManager {

// The list of objects, from the server's registry and this machine's registration as the
// filter tree chooses, and the object shown from it.

namespace {

const QString kDiscardQuestion = QStringLiteral(
    "There are uncommitted changes to this entry.\r\nIf you proceed, these will be lost.\r\n\r\nDo you wish to continue");

void addObject(QListWidget *list, const QString &progId)
{
    list->addItem(new CaseBlindItem(progId));
}

bool containsNoCase(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (zv::text::asciiEqualsNoCase(n, name))
            return true;
    }
    return false;
}

} // namespace

// Accepts ASCII letters, digits, dot, colon and underscore: My.Object_1 passes, My-Object and an
// empty text fail. quiet suppresses the messages, which suits scanLocalRegistry as it tests many
// names in a row.
bool TfrObjectRegistry::ValidProgID(const QString &text, bool quiet)
{
    if (text.isEmpty()) {
        if (!quiet)
            zv::ShowError(QStringLiteral("A programmatic identifier is required."));
        return false;
    }
    bool valid = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.'
              || u == u':' || u == u'_')) {
            valid = false;
            break;
        }
    }
    if (!valid && !quiet)
        zv::ShowError(QStringLiteral("Invalid character in programmatic identifier."));
    return valid;
}

// Selects the identifier in the list, adding it first if no entry matches, and loads it through
// ObjectChosen; no server entry is created. False means that no usable identifier was given. True
// does not promise that the object is shown, as the user may have declined to drop pending
// changes.
bool TfrObjectRegistry::RegisterNewObject(const QString &progId)
{
    QString p = progId;
    if (p.isEmpty()
        && !zv::TfrmInputDialog::Execute(p, QStringLiteral("Register New Object"), QStringLiteral("Enter Programmatic Identifier:")))
        return false;
    if (!ValidProgID(p, false))
        return false;
    QListWidgetItem *item = findObject(lboxObjects, p);
    m_selecting = true;
    if (!item) {
        item = new CaseBlindItem(p);
        lboxObjects->addItem(item);
        lblObjects->setText(QStringLiteral("Objects (%1):").arg(lboxObjects->count()));
    }
    lboxObjects->setCurrentItem(item);
    m_selecting = false;
    ObjectChosen(true);
    return true;
}

bool TfrObjectRegistry::isRegistered(const QString &progId) const
{
    // Every object of the registry, framework ones included, whatever the list shows.
    return containsNoCase(CheckListDataOf(clbUses)->AllNames, progId);
}

// An enabled Apply button is the sign of pending changes. Refusal selects the current object
// again. Agreement, or nothing to lose, resets the changes and so disables the button, which lets
// callers such as StepVersionDifference ask first and then call ObjectChosen without a second
// question.
bool TfrObjectRegistry::ConfirmDiscard()
{
    if (btnApply->isEnabled() && !zv::Confirm(kDiscardQuestion, m_currentProgID)) {
        selectProgID(m_currentProgID);
        return false;
    }
    ResetChanges();
    return true;
}

void TfrObjectRegistry::selectProgID(const QString &progId)
{
    m_selecting = true;
    lboxObjects->setCurrentItem(nullptr);
    for (int i = 0; i < lboxObjects->count(); ++i) {
        if (zv::text::asciiEqualsNoCase(lboxObjects->item(i)->text(), progId)) {
            lboxObjects->setCurrentRow(i);
            break;
        }
    }
    m_selecting = false;
}

void TfrObjectRegistry::clearObjectList()
{
    m_selecting = true;
    lboxObjects->clear();
    m_selecting = false;
    m_shownProgID.clear();
}

void TfrObjectRegistry::listSelectionChanged()
{
    ObjectChosen(true);
}

void TfrObjectRegistry::LoadObjects()
{
    const InFlight inFlight(m_inFlight);
    const zv::ui::BusyCursor busy;
    lblObjects->setText(QStringLiteral("Loading Objects..."));
    // Noted before loading, so that filterTimerFired can tell whether the filter has changed since
    // this load began.
    m_loadedFilter = m_filterBits;
    // However loading ends, the list is shown again with its count.
    struct ShowList
    {
        TfrObjectRegistry &frame;
        ~ShowList()
        {
            frame.lblObjects->setText(QStringLiteral("Objects (%1):").arg(frame.lboxObjects->count()));
            frame.lboxObjects->setVisible(true);
        }
    } showList{*this};
    lboxObjects->setVisible(false);
    clearObjectList();
    edtLocalVersion->clear();
    edtLocalSource->clear();
    // With the list just cleared nothing is selected, so this blanks the editor and drops pending
    // changes before the new list is built.
    RefreshClicked();

    if (m_filterBits & (1u << fnRegistry)) {
        const bool framework = m_filterBits & (1u << fnFramework);
        // Names starting with XAN_, in upper or lower case, are listed just when the fnFramework
        // bit is set.
        for (const QString &name : CheckListDataOf(clbUses)->AllNames) {
            if (framework || !zv::text::asciiStartsWithNoCase(name, u"XAN_"))
                addObject(lboxObjects, name);
        }
    }
    // Comes after the registry names, because the scan looks an identifier up in the list and
    // respells a match instead of adding it twice.
    if (m_filterBits & (1u << fnLocal))
        scanLocalRegistry();

    lblObjects->setText(QStringLiteral("Objects (%1):").arg(lboxObjects->count()));
    selectProgID(m_currentProgID);
    lboxObjects->setVisible(true);
    // Passing false keeps m_currentProgID even if the filter hides that object, so a later load
    // with a wider filter can select it again.
    ObjectChosen(false);
}

void TfrObjectRegistry::scanLocalRegistry()
{
    const zv::com::SettingsRegistrationStore store;
    const bool versionIndependent = m_filterBits & (1u << fnVersionIndependent);
    const bool insertable = m_filterBits & (1u << fnInsertable);
    struct Extension
    {
        FilterNode node;
        const char *text;
    };
    static const Extension extensions[] = {{fnOcx, "ocx"}, {fnDll, "dll"}, {fnExe, "exe"}};
    bool anyExtension = false;
    for (const Extension &e : extensions)
        anyExtension = anyExtension || (m_filterBits & (1u << e.node));

    for (const QUuid &clsid : store.classIds()) {
        const zv::com::ClassServerInfo info = store.serverInfo(clsid);
        // TreatAs redirects a COM class to another one, so such a class is not listed for itself.
        if (!info.treatAs.isEmpty())
            continue;
        QStringList candidates{info.progId};
        if (versionIndependent)
            candidates << info.versionIndependentProgId;
        for (const QString &progId : std::as_const(candidates)) {
            if (!ValidProgID(progId, true))
                continue;
            QListWidgetItem *known = nullptr;
            for (int i = 0; i < lboxObjects->count() && !known; ++i) {
                if (zv::text::asciiEqualsNoCase(lboxObjects->item(i)->text(), progId))
                    known = lboxObjects->item(i);
            }
            // A match is respelled before the insertable and extension tests, so these narrow down
            // new local entries but do not remove registry ones.
            if (known) {
                known->setText(progId); // the local spelling
                continue;
            }
            if (insertable && !info.insertable)
                continue;
            const QString server = info.localServer.isEmpty() ? info.inprocServer : info.localServer;
            const QString extension = QFileInfo(fileNamePart(server)).suffix();
            // No extension bit means no restriction. With just fnDll set, a server file ending in
            // .DLL is taken, as case is ignored, and one ending in .ocx is not.
            bool wanted = !anyExtension;
            for (const Extension &e : extensions) {
                if ((m_filterBits & (1u << e.node)) && zv::text::asciiEqualsNoCase(extension, QString::fromLatin1(e.text)))
                    wanted = true;
            }
            if (wanted)
                addObject(lboxObjects, progId);
        }
    }
}

void TfrObjectRegistry::ObjectChosen(bool userChoice)
{
    if (!ConfirmDiscard())
        return;
    const QString p = SelectedProgID();
    m_shownProgID = p;
    QString clsid;
    QString file;
    if (!p.isEmpty()) {
        if (const auto id = zv::com::SettingsRegistrationStore().clsidFromProgId(p))
            clsid = id->toString(QUuid::WithBraces).toUpper();
        file = zv::GetLocalFileName(p, false);
    }
    if (userChoice && !p.isEmpty()) {
        m_currentProgID = p;
        m_currentCLSID = clsid;
    }
    edtLocalProgID->setText(clsid.isEmpty() && file.isEmpty() ? QString() : p);
    edtLocalSource->setText(file);
    edtLocalVersion->setText(
        file.isEmpty() ? QString() : zv::VersionToStr(zv::GetFileVersion(zv::ExpandUpdatePath(file)), zv::vpBuild));
    pnlRight->setCurrentWidget(p.isEmpty() ? static_cast<QWidget *>(lblSelect) : pnlDetails);
    RefreshClicked();
}

void TfrObjectRegistry::RefreshClicked()
{
    const InFlight inFlight(m_inFlight);
    const zv::ui::BusyCursor busy;
    // The destructor lowers the flag when an exception leaves the method too; otherwise later
    // edits would not enable Apply.
    struct Refreshing
    {
        bool &flag;
        explicit Refreshing(bool &f) : flag(f) { flag = true; }
        ~Refreshing() { flag = false; }
    } refreshing(m_refreshing);

    const QString p = SelectedProgID();
    FMFiler->ClearChanges();
    QString ien;
    if (!p.isEmpty()) {
        FMFinder->Value = zv::text::asciiUpper(p);
        ien = FMFinder->FindIEN().trimmed();
    }
    // An empty result or 0 is taken as not found, and the identifier is then edited as a new
    // object.
    if (!ien.isEmpty() && ien != QLatin1String("0")) {
        FMGets->SetIENS(ien);
        FMGets->FetchData();
        btnDelete->setEnabled(true);
        for (QListWidget *list : {clbUses, clbKeys, clbCategories}) {
            FMLister->FileNumber = CheckListDataOf(list)->SubfileNumber;
            // For ien 5 this gives ",5,": the empty first piece asks for the subentries of entry
            // 5, not for a single one.
            FMLister->SetIENS(QLatin1Char(',') + ien + QLatin1Char(','));
            QStringList &names = m_context.shared.SharedList();
            names.clear();
            FMLister->FetchList(&names);
            const QStringList listed = names;
            FillCheckList(list, &listed);
        }
    } else {
        FMGets->SetIENS(QString());
        prepareNewObject();
        // Set after prepareNewObject, which clears the filer's pending changes; done earlier, the
        // identifier would be lost from them.
        edtProgID->setText(p);
        edtProgID->InternalValue = p;
        FMFiler->AddChangedControl(edtProgID);
        btnDelete->setEnabled(false);
    }
    ensurePropertyRow();
    // What the controls show now is the stored state: a change counts from here on.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<zv::TFMBoundControl *>(w))
            control->SetFMModified(false);
    }
    btnRefresh->setEnabled(true);
    // Disabled even for a new object, whose identifier has already been handed to the filer;
    // NewClicked enables it again afterwards.
    btnApply->setEnabled(false);
    updatePrintButton();
    lboxObjects->setFocus();
}

QString TfrObjectRegistry::DefaultSourcePath() const
{
    return m_context.shared.DefaultSourcePath();
}

void TfrObjectRegistry::prepareNewObject()
{
    // Validators are off while the controls are blanked, so that the resets are not checked like
    // typed input, and return once the changes are cleared.
    const QList<zv::TFMEdit *> edits = findChildren<zv::TFMEdit *>();
    for (zv::TFMEdit *edit : edits)
        edit->SetFMValidator(nullptr);
    // "+1," is how FileMan writes the place of an entry yet to be added.
    FMGets->ResetControls(QStringLiteral("+1,"));
    for (QListWidget *list : checkLists())
        FillCheckList(list, nullptr);
    ResetChanges();
    for (zv::TFMEdit *edit : edits)
        edit->SetFMValidator(FMValidator);
}

void TfrObjectRegistry::RefreshAllClicked()
{
    // Reloading drops what is not applied, a new object not yet filed included.
    if (!ConfirmDiscard())
        return;
    refreshAll();
}

void TfrObjectRegistry::refreshAll()
{
    m_loaded = true;
    reloadCaches();
    LoadObjects(); // selects the current object again and shows it
}

void TfrObjectRegistry::reloadCaches()
{
    const InFlight inFlight(m_inFlight);
    const zv::ui::BusyCursor busy;
    for (QListWidget *list : checkLists()) {
        TCheckListData *data = CheckListDataOf(list);
        data->LoadAll(m_context.shared);
        // The checks survive, and so does the user's change to them.
        const bool changed = data->Changed;
        const QStringList checked = CheckedNames(list);
        FillCheckList(list, &checked);
        data->Changed = changed;
    }
    QStringList reply;
    m_context.shared.SharedListCall(QStringLiteral("XANQMRPC GETPAR"), {kDefaultSourceParameter}, reply);
    m_context.shared.SetDefaultSourcePath(reply.isEmpty() ? QString() : reply.first());
}

// Moves through the list until the local and stored versions differ: from row 3 with step 1, it
// passes row 4 if its versions match and stops at row 5 if they do not. Both versions are read
// from the edits, so ObjectChosen has to load a row before it can be compared. If none differs,
// the last row visited stays selected.
void TfrObjectRegistry::StepVersionDifference(int step)
{
    int row = lboxObjects->currentRow();
    while (true) {
        const int next = row + step;
        if (next < 0 || next >= lboxObjects->count() || !ConfirmDiscard())
            return;
        m_selecting = true;
        lboxObjects->setCurrentRow(next);
        m_selecting = false;
        ObjectChosen(true);
        row = next;
        const zv::TVersion local = zv::StrToVersion(edtLocalVersion->text());
        const zv::TVersion stored = zv::StrToVersion(edtVersion->text());
        if (zv::CompareVersions(local, stored) != 0)
            return;
    }
}

void TfrObjectRegistry::SetFilterNode(int node, bool checked)
{
    QTreeWidgetItemIterator it(tvFilter);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == node) {
            (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
}

void TfrObjectRegistry::filterItemChanged(QTreeWidgetItem *item)
{
    const int node = item->data(0, Qt::UserRole).toInt();
    const bool checked = item->checkState(0) == Qt::Checked;
    // An item can also change in other ways than its check, and then bit and check still agree.
    // Node 3 has the bit value 8, so checking it turns bits 5 into 13.
    if (bool(m_filterBits & (1u << node)) == checked)
        return;
    if (!ConfirmDiscard()) {
        m_filling = true;
        item->setCheckState(0, checked ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
        return;
    }
    if (checked)
        m_filterBits |= 1u << node;
    else
        m_filterBits &= ~(1u << node);
    m_filterTimer->start();
}

void TfrObjectRegistry::filterTimerFired()
{
    // Another call is still under way (a question shown during it lets the timer run): wait.
    if (m_inFlight > 0) {
        m_filterTimer->start();
        return;
    }
    // Equal bits can mean a filter switched on and off again before the timer fired. The list
    // still fits, but pending changes were dropped on the way, so the editor is loaded anew.
    if (m_filterBits != m_loadedFilter)
        LoadObjects();
    else
        RefreshClicked();
}

} // namespace zvManager
