/*
 * Registers a new identifier, writes the shown object to a file, or fills the editor from one.
 * Creating and importing both go through RegisterNewObject, which selects the object and loads or
 * blanks the controls; imported values are set after it, since that load clears pending changes.
 * Export reads the controls, not the server, so edits not yet applied go into the file too. Import
 * marks what it fills as changed and enables Apply, but files nothing itself.
 */
#include "manager/TfrObjectRegistry.h"

#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValueList.h"
#include "common/dialogs/InputDialog.h"
#include "common/utility/Utility.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"

#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace zvManager {

// A new object, and registration files: an object exported to one and imported from one.

namespace {

const QString kInvalidObjectFile = QStringLiteral("This does not appear to be a valid Object Registration file.");
constexpr int kObjectFileKind = 0;

} // namespace

void TfrObjectRegistry::NewClicked()
{
    QString p;
    if (!zv::TfrmInputDialog::Execute(p, QStringLiteral("Register New Object"), QStringLiteral("Enter Programmatic Identifier:")))
        return;
    if (!ValidProgID(p, false))
        return;
    // A second object of one identifier is refused here, before anything reaches the server;
    // the registered one is shown instead, when the list holds it.
    if (isRegistered(p)) {
        zv::ShowError(p + QStringLiteral(" is registered already."));
        // m_selecting marks the selection as made by code; ObjectChosen then runs by the direct
        // call. An object that is already current is not loaded again.
        if (QListWidgetItem *item = findObject(lboxObjects, p); item && item != lboxObjects->currentItem()) {
            m_selecting = true;
            lboxObjects->setCurrentItem(item);
            m_selecting = false;
            ObjectChosen(true);
        }
        return;
    }
    // RegisterNewObject returns true even when the user declines to drop pending changes, and the
    // earlier object is then selected again; comparing the selection catches that. Apply is
    // enabled after this call because the refresh inside it ends by disabling the button.
    if (!RegisterNewObject(p) || !zv::text::asciiEqualsNoCase(SelectedProgID(), p))
        return;
    // The new object can be applied as it stands: its identifier is its first change.
    if (FMGets->IENS().isEmpty())
        btnApply->setEnabled(true);
}

// Collects what the controls show now; the check lists give their checked names and the grid its
// name=datatype lines.
ObjectRegistration TfrObjectRegistry::CurrentRegistration() const
{
    ObjectRegistration r;
    r.progId = SelectedProgID();
    r.clsid = edtCLSID->text();
    r.source = edtSource->text();
    r.version = edtVersion->text();
    r.height = edtHeight->text();
    r.width = edtWidth->text();
    r.name = edtName->text();
    r.disabled = chkDisable->isChecked();
    r.dotNet = chkDotNet->isChecked();
    r.propEdit = chkPropEdit->isChecked();
    r.multiple = chkMultiple->isChecked();
    r.allKeys = chkAllKeys->isChecked();
    r.hidden = chkHidden->isChecked();
    r.sideBySide = chkSideBySide->isChecked();
    r.service = chkService->isChecked();
    r.regress = chkRegress->isChecked();
    r.propSave = propertyLines();
    r.propInit = memPropInit->Lines();
    r.required = memRequired->Lines();
    r.aliases = memAliases->Lines();
    r.keys = CheckedNames(clbKeys);
    r.uses = CheckedNames(clbUses);
    r.categories = CheckedNames(clbCategories);
    r.readme = memGeneralInfo->Lines();
    r.technical = memTechnicalInfo->Lines();
    return r;
}

void TfrObjectRegistry::ExportClicked()
{
    if (SelectedProgID().isEmpty())
        return;
    QString fileName = edtSource->text();
    if (!m_context.shared.PromptForFile(fileName, kObjectFileKind, QStringLiteral("Export Object Registration"), true))
        return;
    CurrentRegistration().write(fileName);
}

void TfrObjectRegistry::ImportClicked()
{
    QString fileName;
    if (m_context.shared.PromptForFile(fileName, kObjectFileKind, QStringLiteral("Import Object Registration"), false))
        ImportObject(fileName);
}

void TfrObjectRegistry::ImportObject(const QString &fileName)
{
    // Once this passes, Apply is disabled, so the ConfirmDiscard reached through RegisterNewObject
    // does not ask a second time.
    if (!ConfirmDiscard())
        return;
    // Read and checked before the list is touched: a file without an identifier throws while no
    // entry has been added.
    const ObjectRegistration r = ObjectRegistration::read(fileName);
    if (r.progId.isEmpty())
        throw zv::Error(kInvalidObjectFile);
    if (!RegisterNewObject(r.progId))
        return;

    // These fields are marked as changed even when the file holds nothing for them, so for an
    // object that exists already the shown values are replaced, not merged.
    const std::pair<zv::TFMEdit *, const QString *> edits[] = {
        {edtCLSID, &r.clsid},   {edtSource, &r.source}, {edtVersion, &r.version},
        {edtHeight, &r.height}, {edtWidth, &r.width},   {edtName, &r.name},
    };
    for (const auto &[edit, value] : edits) {
        edit->setText(*value);
        // InternalValue is taken from the control after setText, so the two agree even if the
        // control altered the text.
        edit->InternalValue = edit->text();
        FMFiler->AddChangedControl(edit);
    }
    const std::pair<zv::TFMCheckBox *, bool> boxes[] = {
        {chkMultiple, r.multiple}, {chkDisable, r.disabled},     {chkDotNet, r.dotNet},
        {chkPropEdit, r.propEdit}, {chkAllKeys, r.allKeys},      {chkHidden, r.hidden},
        {chkSideBySide, r.sideBySide}, {chkService, r.service},  {chkRegress, r.regress},
    };
    for (const auto &[box, checked] : boxes) {
        box->setChecked(checked);
        box->InternalValue = zv::BoolToStr(checked);
        FMFiler->AddChangedControl(box);
    }
    vlProperties->SetStrings(r.propSave);
    // A file without properties must still leave a row to type in.
    ensurePropertyRow();
    FMFiler->AddChangedControl(vlProperties);
    const std::pair<zv::TFMMemo *, const QStringList *> memos[] = {
        {memPropInit, &r.propInit}, {memRequired, &r.required}, {memAliases, &r.aliases},
    };
    for (const auto &[memo, lines] : memos) {
        memo->setPlainText(lines->join(u'\n'));
        FMFiler->AddChangedControl(memo);
    }
    const std::pair<QListWidget *, const QStringList *> lists[] = {
        {clbKeys, &r.keys}, {clbUses, &r.uses}, {clbCategories, &r.categories}};
    for (const auto &[list, names] : lists) {
        FillCheckList(list, names);
        // Set after the fill, since FillCheckList clears the flag; otherwise anyListChanged would
        // miss the imported checks.
        CheckListDataOf(list)->Changed = true;
    }
    memGeneralInfo->setPlainText(r.readme.join(u'\n'));
    FMFiler->AddChangedControl(memGeneralInfo);
    memTechnicalInfo->setPlainText(r.technical.join(u'\n'));
    FMFiler->AddChangedControl(memTechnicalInfo);
    // Imported general text brings its tab to the front; without it the current tab stays.
    if (!memGeneralInfo->Lines().isEmpty())
        pgSettings->setCurrentWidget(memGeneralInfo);
    FMFilerModified();
}

} // namespace zvManager
