#include "manager/TfrObjectRegistry.h"

#include "broker/TzvRPCBroker.h"
#include "broker/fileman/FMDeleteEntry.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMValidator.h"
#include "broker/fileman/TFMValueList.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"

#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace zvManager {

// Filing the object: its entries are checked before anything is sent, the record is filed,
// then each list; what the server refused stays for another Apply. And deleting it.

namespace {

// The caption a check list is known by: its tab's.
QString listCaption(const QTabWidget *pages, QWidget *list)
{
    const int tab = pages->indexOf(list);
    return tab < 0 ? list->objectName() : pages->tabText(tab);
}

} // namespace

void TfrObjectRegistry::ApplyClicked()
{
    const InFlight inFlight(m_inFlight);
    const zv::ui::BusyCursor busy;
    pruneEmptyProperty(vlProperties->currentRow());
    if (!settleEntries())
        return;
    QString iens = FMGets->IENS();
    const bool filerChanges = FMFiler->HasChanges();
    bool saveListsNow = !filerChanges && anyListChanged();
    if (filerChanges) {
        if (FMFiler->CheckRequired()) {
            FMFiler->ShowProblemList();
            return;
        }
        // A new object whose identifier the registry holds already (another session filed it,
        // or the list hides it) would be a second record: it is refused before anything is sent.
        if (iens.isEmpty() && isRegisteredOnServer(SelectedProgID())) {
            zv::ShowError(SelectedProgID() + QStringLiteral(" is registered already. Refresh All shows it with its "
                                                            "registration."));
            return;
        }
        if (!FMFiler->FileData()) {
            // The entries stay as the user made them, so they can be corrected and filed again.
            FMFiler->DisplayErrors(this);
            FMFiler->ClearErrors();
            btnApply->setEnabled(true);
            return;
        }
        saveListsNow = true;
        if (FMFiler->FilerAction == QLatin1String("AddEntry")) {
            const QString added = FMFiler->AddedIEN(1);
            if (added.isEmpty()) {
                zv::ShowError(QStringLiteral("The host did not return the number of the new object registration, so "
                                             "its categories, security keys and dependencies were not saved."));
                saveListsNow = false;
            } else {
                iens = added + QLatin1Char(',');
                FMGets->SetIENS(iens); // a list that fails to save is saved again with this record
            }
        }
    }
    // A list the server refused stays as the user left it, for another Apply.
    QList<RefusedList> refused;
    if (saveListsNow)
        refused = saveLists(iens);
    ResetChanges();
    reloadCaches();
    ObjectChosen(false);
    lboxObjects->setFocus();
    if (refused.isEmpty())
        return;
    QString message = QStringLiteral("These lists were not saved:");
    for (const RefusedList &r : std::as_const(refused)) {
        FillCheckList(r.list, &r.checked);
        CheckListDataOf(r.list)->Changed = true;
        message += QStringLiteral("\r\n    ") + listCaption(pgSettings, r.list) + QStringLiteral(": ") + r.reason;
    }
    btnApply->setEnabled(true);
    zv::ShowError(message + QStringLiteral("\r\n\r\nCorrect them and press Apply again."));
}

bool TfrObjectRegistry::settleEntries()
{
    // A control left without its leave step (Apply is a click that takes no focus) still
    // counts with what it shows.
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<zv::TFMBoundControl *>(w);
        if (control && !qobject_cast<zv::TFMEdit *>(w) && control->FMModified())
            control->CommitValue();
    }
    QStringList refused;
    zv::TFMEdit *first = nullptr;
    for (zv::TFMEdit *edit : findChildren<zv::TFMEdit *>()) {
        // Only what differs from the stored value is checked; the identifier is not typed here.
        if (edit == edtProgID || edit->text() == edit->LoadedExternal)
            continue;
        QString reason;
        if ((edit->text().isEmpty() || edit->text() == QLatin1String("@")) && edit->FMRequired
            && !edit->LoadedExternal.isEmpty()) {
            reason = QStringLiteral("a value is required");
        } else if (edit->ValidateValue()) {
            edit->setText(edit->ExternalValue);
            FMFiler->AddChangedControl(edit);
            continue;
        } else {
            QStringList lines;
            for (const zv::TFMErrorObj &error : FMValidator->Errors)
                lines << error.ErrorLines.join(u' ').trimmed();
            lines.removeAll(QString());
            reason = lines.isEmpty() ? QStringLiteral("the server does not accept this value") : lines.join(u' ');
            FMValidator->ClearErrors();
        }
        refused << edit->FMDisplayName + QStringLiteral(": ") + reason;
        if (!first)
            first = edit;
    }
    if (refused.isEmpty())
        return true;
    // Nothing is filed: the entries stay as typed, to be corrected and applied again.
    zv::ShowError(QStringLiteral("Nothing was saved; these entries were not accepted:\r\n    ")
                  + refused.join(QStringLiteral("\r\n    ")) + QStringLiteral("\r\n\r\nCorrect them and press Apply again."));
    btnApply->setEnabled(true);
    pgSettings->setCurrentWidget(first->parentWidget());
    first->setFocus();
    return false;
}

QList<TfrObjectRegistry::RefusedList> TfrObjectRegistry::saveLists(const QString &iens)
{
    QList<RefusedList> refused;
    for (QListWidget *list : checkLists()) {
        TCheckListData *data = CheckListDataOf(list);
        const QString flag = list == clbUses ? QStringLiteral("1") : QStringLiteral("0");
        const QStringList checked = CheckedNames(list);
        QString reason;
        try {
            QStringList reply;
            m_context.shared.SharedListCall(data->SaveProcedure, {iens, checked, flag}, reply);
            // Saved when the first line is a number other than 0; otherwise its second piece
            // says why not.
            const QString first = reply.value(0);
            bool number = false;
            const double code = zv::Piece(first, QLatin1Char('^'), 1).trimmed().toDouble(&number);
            if (!number || code == 0) {
                reason = zv::Piece(first, QLatin1Char('^'), 2).trimmed();
                if (reason.isEmpty())
                    reason = first.isEmpty() ? QStringLiteral("the server did not confirm the change")
                                             : QStringLiteral("the server answered ") + first;
            }
        } catch (...) {
            reason = zv::ui::currentExceptionText();
        }
        if (reason.isEmpty())
            data->Changed = false;
        else
            refused.append({list, checked, reason});
    }
    return refused;
}

bool TfrObjectRegistry::isRegisteredOnServer(const QString &progId)
{
    if (progId.isEmpty())
        return false;
    FMFinder->Value = zv::text::asciiUpper(progId);
    const QString ien = FMFinder->FindIEN().trimmed();
    return !ien.isEmpty() && ien != QLatin1String("0");
}

void TfrObjectRegistry::DeleteClicked()
{
    const InFlight inFlight(m_inFlight);
    if (!zv::Confirm(QStringLiteral("Continuing will remove this object's registration information from the host.\r\n\r\n"
                                    "Are you sure you want to do this"),
                     QStringLiteral("Confirm"))) {
        lboxObjects->setFocus();
        return;
    }
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    bool deleted = false;
    {
        const zv::ui::BusyCursor busy;
        deleted = zv::DeleteEntry(&broker, kRegistryFile, FMGets->IENS());
    }
    if (!deleted)
        zv::ShowError(QStringLiteral("Unable to delete the object registration."));
    else
        ResetChanges();
    // Other sessions hear of the change either way.
    broker.CallRPC(QStringLiteral("XANNBEVT BCAST"), {QStringLiteral("REGISTRY.OBJECT")});
    refreshAll();
    lboxObjects->setFocus();
}

} // namespace zvManager
