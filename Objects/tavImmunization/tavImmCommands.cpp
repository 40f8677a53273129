// The commands of the immunization record control: vaccinations and refusals, the reports,
// the case data, contraindications, the visit detail and the web references.

#include "Objects/tavImmunization/tavImm.h"

#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "Objects/tavImmunization/frmCase.h"
#include "Objects/tavImmunization/frmContra.h"
#include "Objects/shared/LostReply.h"
#include "Objects/vaccination/ImmunizationReadBack.h"
#include "Objects/vaccination/ImmunizationRecord.h"
#include "Objects/vaccination/RefusedDelete.h"
#include "Objects/vaccination/StandingWords.h"
#include "Objects/vaccination/WhileGone.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "common/session/SignOnOffer.h"
#include "Objects/shared/forms/entry/EntrySave.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <optional>

namespace KepTavImmunization {

using namespace modShared;
using zvVaccination::frmVaccination;

namespace {

using zv::caret;

// Link type of the web reference forms for a vaccine.
constexpr int ImmunizationLink = 6;

} // namespace

void tavImm::mnuCmd_Click(int Index)
{
    m_life.run(tavImmModule, QStringLiteral("mnuCmd_Click"), [&] {
        // A delete of an entry whose earlier delete went unanswered says that itself.
        if (Index != 2 && !mayRunCommand())
            return;
        switch (Index) {
        case 0:
            AddVaccination();
            break;
        case 1:
            EditVaccination();
            break;
        case 2:
            DeleteVaccination();
            break;
        default:
            break;
        }
    });
}

void tavImm::AddVaccination()
{
    QPointer<frmVaccination> form = new frmVaccination(frmVaccination::FormVariant::Current, this);
    form->m_sImmIEN.clear();
    form->m_sImmName.clear();
    form->m_sVIMMIEN.clear();
    QStringList known;
    for (int row = 1; row < fgData->rows(); ++row)
        known << (fgData->textMatrix(row, ColVisitIen).isEmpty() ? QStringLiteral("R^") : QStringLiteral("I^"))
                     + fgData->textMatrix(row, ColVimmIen);
    form->setKnownEntries(known);
    followStores(*form);
    // The form runs itself; the list of this control's forms holds it meanwhile.
    if (!m_forms.whileOpen(*form, [&] { form->Execute(); }))
        return;
    delete form.data();
}

void tavImm::EditVaccination()
{
    if (!CanEdit(false))
        return;
    if (fgData->row() < 1) {
        WarningBox(QStringLiteral("You must first select the vaccination that you wish to edit."),
                   QStringLiteral("Specify Item to Edit"));
        return;
    }
    QPointer<frmVaccination> form = new frmVaccination(frmVaccination::FormVariant::Current, this);
    // A provider who may edit without the control's key sees the override but cannot change it.
    if (!HasEditKey)
        form->cboOverride->setEnabled(false);
    form->m_sImmIEN = cell(ColImmIen);
    form->m_sImmName = cell(ColVaccine);
    form->m_sVIMMIEN = cell(ColVimmIen);
    form->m_sEventDate = cell(ColVisitDate);
    form->m_sLocName = cell(ColLocation);
    form->m_sLocIEN = cell(ColLocIen);
    form->m_sVisitCat = cell(ColVisitCat);
    form->m_sReaction = cell(ColReaction);
    form->m_sVolume = cell(ColVolume);
    form->m_sInjSite = cell(ColInjSite);
    form->m_sLot = cell(ColLot);
    form->m_sVISDt = cell(ColVisDate);
    form->m_sProvName = cell(ColAdminBy);
    form->m_sProvIEN = cell(ColProviderIen);
    form->m_sVisitIEN = cell(ColVisitIen);
    form->m_sOverride = cell(ColOverride);
    followStores(*form);
    if (!m_forms.whileOpen(*form, [&] { form->Execute(); }))
        return;
    delete form.data();
}

void tavImm::DeleteVaccination()
{
    if (fgData->row() < 1)
        return;
    const QString key = fgData->rowData(fgData->row()).toString();
    const QString entry = cell(ColVimmIen);
    const bool refusal = IsRefusalRow();
    const QString provider = cell(ColProviderIen);
    const QString administeredBy = cell(ColAdminBy);
    const QString vaccine = cell(ColVaccine);
    const QString noun = refusal ? QStringLiteral("Refusal") : QStringLiteral("Vaccination");
    const QString what = QStringLiteral("the ") + vaccine + QLatin1Char(' ') + noun.toLower();
    const QString kind = refusal ? QStringLiteral("R") : QStringLiteral("I");
    const auto readBack = [kind, entry](int Dfn) { return zvVaccination::ReadBackEntryNumber(Dfn, kind, entry); };
    const QString check = QStringLiteral("the patient's immunizations");
    if (SessionGone()) {
        deleteWhileGone(kind + QLatin1Char('^') + entry, what, check, readBack);
        return;
    }
    if (!mayRunCommand() || FindRowAgain(*fgData, key) <= 0)
        return;
    const KeptContext kept(this);
    const RpcReply primary = RunRPCReply(QStringLiteral("TAVVIMM PRIPRV"), entry);
    // A failed call's box is a door: the control may have gone, the host taken another patient,
    // or the list reloaded without the row.
    if (kept.ownerGone())
        return;
    if (primary.failed
        && (!kept.goOn(QStringLiteral("the error box was open"), QStringLiteral("nothing was deleted")) || FindRowAgain(*fgData, key) <= 0))
        return;
    const QString &reply = primary.text;
    if (!MayDeleteEntry(provider, reply)) {
        // Without the visit's primary provider the rule cannot allow it; the box of the failed
        // call or of the server's refusal said why, and one naming no provider would mislead.
        if (primary.failed || CheckRPCError(reply, QString()))
            return;
        ErrorBox(QStringLiteral("To delete this vaccination, you must either be the person that entered it or be designated "
                                "as the primary provider for the visit.\r\nPrimary Provider: ")
                     + GetPiece(reply, caret, 2) + QStringLiteral("\r\nAdministered by: ") + administeredBy,
                 QStringLiteral("Cannot Delete Vaccination"));
        return;
    }
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the ") + vaccine + QLatin1Char(' ') + noun + QLatin1Char('?'),
                    QStringLiteral("Remove ") + noun + QLatin1Char('?')))
        return;
    // The row confirmed, of the patient it was asked for, found again by its key: gone
    // meanwhile, nothing is deleted.
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted"))
        || FindRowAgain(*fgData, key) <= 0)
        return;
    const RpcReply deleted = RunStepRPC(refusal ? QStringLiteral("TAVREF DEL") : QStringLiteral("TAVVIMM DEL"), entry);
    if (kept.ownerGone())
        return;
    if (deleted.unknown()) {
        endLostDelete(kept, kind + QLatin1Char('^') + entry, what, check, readBack);
        return;
    }
    // Not sent, the session being gone: its box said so, and the entry stays as it is.
    if (deleted.failed && SessionGone())
        return;
    // A call that never reached the server deleted nothing: the entry is still there.
    if (deleted.failed)
        ErrorBox(zvVaccination::UnsentDeleteText(what), noun + QStringLiteral(" Not Deleted"));
    else if (RPCErrorCode(deleted.text) != 0
             && zvVaccination::TellRefusedDelete(deleted.text, QString(), what, [&] { return readBack(kept.DFN()); })
             && !kept.ownerGone())
        ReloadGrid();
}

bool tavImm::mayRunCommand()
{
    if (SessionGone()) {
        // Signed on from the box or not, this command read nothing: it is the user's to do again.
        TellNotConnected();
        return false;
    }
    if (m_loadOwed) {
        ReloadGrid();
        if (m_life.isTerminated())
            return false;
    }
    return true;
}

void tavImm::endLostDelete(const KeptContext &Kept, const QString &Key, const QString &What, const QString &Check,
                           const std::function<ReadBack(int Dfn)> &Read)
{
    // The server may have deleted it: the patient's list tells, and is shown again.
    const ReadBack first = Read(Kept.DFN());
    const std::optional<ReadBack> found =
        zvVaccination::ReadAgainOnceSignedOn(first, LostDeleteText(first, What), [&] { return Read(Kept.DFN()); });
    if (!found) {
        if (!m_deletesUnsure.contains(Key))
            m_deletesUnsure << Key;
    } else {
        m_deletesUnsure.removeAll(Key);
        zvVaccination::TellStanding(Kept, LostDeleteText(*found, What), *found == ReadBack::Missing,
                                    zvVaccination::DeleteStands(*found, What, Check));
    }
    if (!Kept.ownerGone())
        ReloadGrid();
}

void tavImm::deleteWhileGone(const QString &Key, const QString &What, const QString &Check,
                             const std::function<ReadBack(int Dfn)> &Read)
{
    if (!m_deletesUnsure.contains(Key)) {
        TellNotConnected();
        return;
    }
    // The earlier delete may well have gone: nothing is asked or sent before the server tells.
    const KeptContext kept(this);
    if (zv::TellGone(
            zvVaccination::UnsureWhileGoneText(What, QStringLiteral("was deleted"), QStringLiteral("the list shows whether it is still on file")), QStringLiteral("Not Connected"))
        && !kept.ownerGone())
        endLostDelete(kept, Key, What, Check, Read);
}

void tavImm::followStores(zvVaccination::frmVaccination &Form)
{
    // A save whose outcome the form could not find out may have stored: the list shows what is.
    connect(&Form, &frmVaccination::entriesMayHaveChanged, this, [this] {
        if (!m_life.isTerminated())
            ReloadGrid();
    });
}

void tavImm::mnuVac_Click(int Index)
{
    m_life.run(tavImmModule, QStringLiteral("mnuVac_Click"), [&] {
        if (!mayRunCommand())
            return;
        const QString patient = QString::number(dfn());
        switch (Index) {
        case 0:
        case 1: {
            const QString report =
                RunRPCText(QStringLiteral("TAVVIMM PRINT"), patient + (Index == 0 ? QStringLiteral("^2") : QStringLiteral("^1")));
            if (!report.isEmpty())
                ShowReport(report, Index == 0 ? QStringLiteral("Print Record") : QStringLiteral("Due Letter"));
            break;
        }
        case 2: {
            const QString profile = Translate(RunRPCText(QStringLiteral("TAVVIMM PROFILE"), patient),
                                              QString(QChar(30)) + QChar(31), QString());
            if (profile.isEmpty() || CheckRPCError(profile, QString()))
                return;
            ShowReport(profile, QStringLiteral("Immunization Profile"));
            break;
        }
        case 3:
            ShowCaseData();
            break;
        default:
            break;
        }
    });
}

void tavImm::ShowCaseData()
{
    QPointer<frmCase> form = new frmCase(this);
    if (m_forms.run(*form) < 0)
        return;
    delete form.data();
}

void tavImm::mnuContra_Click(int Index)
{
    m_life.run(tavImmModule, QStringLiteral("mnuContra_Click"), [&] {
        if (!CanEdit(false))
            return;
        // A delete of an entry whose earlier delete went unanswered says that itself.
        if (Index == 0 && !mayRunCommand())
            return;
        if (Index == 0)
            AddContraindication();
        else if (Index == 2)
            DeleteContraindication();
    });
}

void tavImm::AddContraindication()
{
    // The patient the form is opened for is the one the contraindication is stored for.
    KeptContext kept(this);
    QPointer<frmContra> form = new frmContra(this);
    // A store whose outcome could not be told stays with the form: its next Add looks first.
    std::optional<LostContraindication> lost;
    form->setStore([this, &kept, &lost, form] { return form && StoreContraindication(kept, *form, lost); });
    if (m_forms.run(*form) < 0)
        return;
    delete form.data();
}

bool tavImm::StoreContraindication(KeptContext &Kept, frmContra &Form, std::optional<LostContraindication> &Lost)
{
    const QString vaccine = Form.vaccineTag();
    const QString reason = Form.chosenReason();
    if (reason.isEmpty() || vaccine.isEmpty())
        return true;
    // Another patient, or the control gone: nothing of this form can be stored any more.
    if (!Kept.goOn() || !HostEncounter)
        return true;
    const QString vaccineName = Form.vaccineText();
    const QString reasonName = Form.chosenReasonText();
    const QString what = QStringLiteral("the contraindication of ") + vaccineName + QStringLiteral(" for ") + reasonName;
    const QString check = QStringLiteral("the patient's contraindications");
    // The same one as a store whose outcome is unknown: it is looked for before it is sent.
    const bool unsure = Lost && Lost->vaccine == vaccineName && Lost->reason == reasonName;
    if (SessionGone()) {
        // Nothing is read or sent; signed on from the box, Add goes on only to look for it.
        const QString text = unsure ? zvVaccination::UnsureWhileGoneText(what, QStringLiteral("was stored"),
                                                                         QStringLiteral("Add looks for it on the server first"))
                                    : modShared::UnsentWhileGoneText(what, QStringLiteral("Add"));
        if (!zv::TellGone(text, QStringLiteral("Not Connected")) || !unsure)
            return false;
        if (!Kept.goOn())
            return true;
    }
    const auto readBack = [&](const std::optional<QList<int>> &Before) {
        const ReadBack found = zvVaccination::ReadBackContraindication(Kept.DFN(), vaccineName, reasonName, Before.value_or(QList<int>()));
        // Not read before, one found may be an older one.
        return found == ReadBack::Found && !Before ? ReadBack::Unreadable : found;
    };
    // What the server holds is told, and the list shows it. True when the host holds another
    // patient now.
    const auto tell = [&](ReadBack Found) {
        const bool changed = zvVaccination::TellStanding(Kept, LostStoreText(Found, what), Found == ReadBack::Found,
                                                         zvVaccination::StoreStands(Found, what, check));
        // The server's event may have been lost with the connection.
        if (!Kept.ownerGone())
            ReloadGrid();
        return changed;
    };
    if (unsure) {
        const ReadBack found = readBack(Lost->before);
        if (found != ReadBack::Missing) {
            if (found == ReadBack::Found)
                Lost.reset();
            // On file, the form closes; unknown still, the choice stays for Add or Cancel.
            return tell(found) || found == ReadBack::Found;
        }
        Lost.reset();
    }
    QString visitDate;
    const bool prepared = modShared::PrepareEncounter(8);
    if (!Kept.goOnAfterPrepare())
        return true;
    if (prepared) {
        const QDate day = zv::com::fromOleDate(HostEncounter->VisitDate()).date();
        visitDate = DateToFMDate(day.toString(QStringLiteral("MM/dd/yyyy")), false);
    }
    // One of the same vaccine and reason on the patient's list, as the server holds it now, is
    // not stored again unasked; the ones listed are no sign of this store after a lost reply.
    std::optional<QList<int>> before = QList<int>();
    const bool store = zvVaccination::MayStoreContraindication(Kept.DFN(), vaccineName, reasonName, &before);
    if (!Kept.goOn(QStringLiteral("the question was open")))
        return true;
    // Declined: the one on file stands, and the choice stays for another or Cancel.
    if (!store)
        return false;
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVIMM SETCONT"),
                                      QString::number(Kept.DFN()) + caret + vaccine + caret + reason + caret + visitDate);
    if (Kept.ownerGone())
        return true;
    if (reply.unknown()) {
        const ReadBack first = readBack(before);
        // With the session gone it cannot be read: the box offers the sign-on, the form stays,
        // and its next Add looks first.
        const std::optional<ReadBack> found = zvVaccination::ReadAgainOnceSignedOn(
            first, modShared::LostWhileGoneText(what, QStringLiteral("Add")), [&] { return readBack(before); });
        if (!found) {
            Lost = LostContraindication{vaccineName, reasonName, before};
            return false;
        }
        // Known not to be stored, the choice stays for Add again, unless another patient came.
        return tell(*found) || *found != ReadBack::Missing;
    }
    // Not stored: the box said why, and the choice stays on screen for another try or Cancel.
    if (reply.failed)
        return false;
    return !CheckRPCError(reply.text, QString(), QStringLiteral("The contraindication"));
}

void tavImm::DeleteContraindication()
{
    const QList<QListWidgetItem *> selected = lstContra->selectedItems();
    if (selected.isEmpty()) {
        WarningBox(QStringLiteral("You must first select the contraindication that you wist to delete."),
                   QStringLiteral("Specify Item to Delete"));
        return;
    }
    const QStringList parts = selected.first()->text().split(QLatin1Char('\t'));
    const int entry = selected.first()->data(Qt::UserRole).toInt();
    const QString what = QStringLiteral("the contraindication of ") + parts.value(2) + QStringLiteral(" with ") + parts.value(1);
    const QString key = QStringLiteral("C^") + QString::number(entry);
    const auto readBack = [entry](int Dfn) { return zvVaccination::ReadBackEntryNumber(Dfn, QStringLiteral("C"), QString::number(entry)); };
    const QString check = QStringLiteral("the patient's contraindications");
    if (SessionGone()) {
        deleteWhileGone(key, what, check, readBack);
        return;
    }
    if (!mayRunCommand())
        return;
    const auto listed = [&] {
        for (int i = 0; i < lstContra->count(); ++i) {
            if (lstContra->item(i)->data(Qt::UserRole).toInt() == entry)
                return true;
        }
        return false;
    };
    // The list read again now may not hold it any more.
    if (!listed())
        return;
    const KeptContext kept(this);
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the contraindication of ") + parts.value(2)
                        + QStringLiteral(" with ") + parts.value(1) + QStringLiteral(" for this Patient?"),
                    QStringLiteral("Remove Contraindication?")))
        return;
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
        return;
    // The list may have reloaded behind the question: the line is found again by its entry.
    if (!listed())
        return;
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVIMM DELCONT"), QString::number(entry));
    if (kept.ownerGone())
        return;
    if (reply.unknown()) {
        endLostDelete(kept, key, what, check, readBack);
        return;
    }
    if (!reply.failed && RPCErrorCode(reply.text) != 0
        && zvVaccination::TellRefusedDelete(reply.text, QString(), what, [&] { return readBack(kept.DFN()); })
        && !kept.ownerGone())
        ReloadGrid();
}

void tavImm::mnuVisitDetail_Click()
{
    RunReported(tavImmModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        if (fgData->row() < 1)
            return;
        VisitDetail(cell(ColVisitIen));
    });
}

void tavImm::mnuWebRef_Click()
{
    try {
        if (fgData->row() < 1) {
            QPointer<frmWebSearch> search = new frmWebSearch(this);
            search->txtSearch->clear();
            if (m_forms.run(*search) >= 0)
                delete search.data();
            return;
        }
        const QString name = cell(ColFullName);
        QPointer<frmBrowser> browser = new frmBrowser(this);
        browser->SearchText = name;
        browser->ItemName = name;
        browser->ItemIEN = cell(ColImmIen);
        browser->LinkType = ImmunizationLink;
        browser->setTitle(QStringLiteral("Reference Link for: ") + name);
        if (m_forms.run(*browser) >= 0)
            delete browser.data();
    } catch (...) {
        // Web references fail quietly.
    }
}

} // namespace KepTavImmunization
