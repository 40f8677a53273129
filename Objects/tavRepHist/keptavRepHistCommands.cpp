// The commands of the personal health control: the rights of each kind of record, opening a
// record's form, and deleting a record.

#include "Objects/tavRepHist/keptavRepHistCtrl.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavRepHist/StoredRecord.h"
#include "Objects/tavRepHist/frmAsthma.h"
#include "Objects/tavRepHist/frmElder.h"
#include "Objects/tavRepHist/frmElderView.h"
#include "Objects/tavRepHist/frmInf.h"
#include "Objects/tavRepHist/frmPediatric.h"
#include "Objects/tavRepHist/frmRefusal.h"
#include "Objects/tavRepHist/frmRepHist.h"
#include "Objects/tavRepHist/frmTxc.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace KEPtavRepHist {

using namespace modShared;

bool keptavRepHistCtrl::CanEditType(int Type, bool Quiet) const
{
    if (dfn() == 0)
        return false;
    bool held = false;
    switch (Type) {
    case ReproductiveHistory:
        return CanEdit(Quiet);
    case Refusal:
        return true;
    case InfantFeeding:
    case BirthMeasurements:
        held = m_rights.pediatric;
        break;
    case FunctionalStatus:
        held = m_rights.elder;
        break;
    case AsthmaStatus:
        held = m_rights.asthma;
        break;
    case TreatmentContract:
        held = m_rights.txContract;
        break;
    case EmergencyVisit:
        held = m_rights.emergency;
        break;
    default:
        return false;
    }
    if (held || HasProviderKey)
        return true;
    ShowDenied(deniedMessage(Type), Quiet);
    return false;
}

void keptavRepHistCtrl::ShowDenied(const QString &Message, bool Quiet) const
{
    if (!Quiet)
        ErrorBox(Message, QStringLiteral("Insufficient Permissions"));
}

void keptavRepHistCtrl::mnuCmd_Click(int Index)
{
    if (m_life.isTerminated())
        return;
    // Connected again with a load skipped while signed off (a host without REFRESH at its
    // sign-on): the list is read first, and the command acts on what it then shows.
    if (m_bLoadSkipped && !SessionGone()) {
        QPointer<keptavRepHistCtrl> self(this);
        RefreshGrid();
        if (!self || m_life.isTerminated())
            return;
    }
    // The row's record by its key, taken before the box below: a sign-on from it reloads the list.
    const bool add = Index == 0 && cmd[0]->isEnabled();
    const bool onRow = (Index == 1 || Index == 2) && fgData->row() > 0;
    if (!add && !onRow)
        return;
    const int type = add ? cboType->currentData().toInt() : cell(ColType).toInt();
    const QString key = add ? QString() : cell(ColKey);
    const QString visit = add ? QString() : cell(ColVisit);
    const QString name = add ? QString() : cell(ColName);
    // Signed off, no form opens and nothing is deleted: the box offers the sign-on, and signed
    // on from it the command goes on.
    QPointer<keptavRepHistCtrl> self(this);
    const bool stopped = StoppedWhileGone(Index == 2 ? QStringLiteral("nothing was deleted")
                                                     : QStringLiteral("no record can be read or stored now"),
                                          this);
    if (stopped || !self || m_life.isTerminated())
        return;
    if (Index == 2)
        DelRec(type, key, name);
    else
        EditRecord(type, key, visit);
}

void keptavRepHistCtrl::EditRecord(int Type, const QString &Key, const QString &Visit)
{
    if (!CanEditType(Type, false))
        return;
    const RecordTypeInfo *info = recordType(Type);
    if (!info)
        return;
    QString visit = Visit;
    if (visit.isEmpty() && info->needsVisit) {
        // Prepare may let the user choose the visit, but not another patient.
        const KeptContext kept(this);
        const bool ready = modShared::PrepareEncounter(44);
        if (kept.ownerGone())
            return;
        if (!HostPatient || HostPatient->DFN() != kept.DFN()) {
            kept.goOn(QStringLiteral("the visit was being chosen"), QStringLiteral("no form was opened"));
            return;
        }
        if (!ready) {
            WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return;
        }
        visit = QString::number(HostEncounter->VisitIEN());
    }
    // The kind's records listed now: after a lost reply, a new record is one beyond them.
    const QStringList listed = listedKeys(Type);
    std::unique_ptr<QDialog> form;
    switch (Type) {
    case ReproductiveHistory:
        form = std::make_unique<frmRepHist>(this);
        break;
    case InfantFeeding: {
        auto feeding = std::make_unique<frmInf>(this);
        feeding->m_sIEN = Key;
        feeding->m_sVisit = visit;
        feeding->m_stored.setListed(listed);
        form = std::move(feeding);
        break;
    }
    case BirthMeasurements:
        form = std::make_unique<frmPediatric>(this);
        break;
    case FunctionalStatus:
        if (Key.isEmpty()) {
            auto elder = std::make_unique<frmElder>(this);
            elder->m_sVisit = visit;
            elder->m_sIEN = Key;
            elder->m_stored.setListed(listed);
            form = std::move(elder);
        } else {
            auto view = std::make_unique<frmElderView>(this);
            // The kind's own key alone: the view tests the provider key itself.
            view->m_bElder = m_rights.elder;
            view->m_sVisit = visit;
            view->m_sIEN = Key;
            form = std::move(view);
        }
        break;
    case AsthmaStatus: {
        auto asthma = std::make_unique<frmAsthma>(this);
        // Without the registry key the form ends above its registry part.
        asthma->m_bRegKey = m_rights.registry;
        asthma->m_sVisit = visit;
        asthma->m_sIEN = Key;
        asthma->m_stored.setListed(listed);
        form = std::move(asthma);
        break;
    }
    case TreatmentContract: {
        auto contract = std::make_unique<frmTxc>(this);
        contract->m_sVisit = visit;
        contract->m_sIEN = Key;
        contract->m_stored.setListed(listed);
        form = std::move(contract);
        break;
    }
    case Refusal: {
        auto refusal = std::make_unique<frmRefusal>(this);
        refusal->m_sRefusalIen = Key;
        refusal->m_stored.setListed(listed);
        form = std::move(refusal);
        break;
    }
    default:
        break;
    }
    if (!form)
        return;
    // The grid follows the server's event; the form goes when it closes, unless the control
    // ended meanwhile and took it along. After a lost reply the event may never come.
    QPointer<QDialog> open(form.get());
    const int result = m_forms.run(*form);
    if (result < 0 && !open)
        form.release();
    if (result == ReadListAgain && !m_life.isTerminated())
        RefreshGrid();
}

QStringList keptavRepHistCtrl::listedKeys(int Type) const
{
    QStringList keys;
    for (int row = 1; row < fgData->rows(); ++row) {
        if (fgData->textMatrix(row, ColType).toInt() == Type)
            keys << fgData->textMatrix(row, ColKey);
    }
    return keys;
}

void keptavRepHistCtrl::DelRec(int Type, const QString &Key, const QString &DisplayName)
{
    RunReported(tavRepHistModule, QStringLiteral("DelRec"), [&] {
        if (!CanEditType(Type, false))
            return;
        const RecordTypeInfo *info = recordType(Type);
        if (!info || Key.isEmpty())
            return;
        // The record and its patient are the ones asked about, whatever the host holds after
        // each question.
        const KeptContext kept(this);
        const auto goOn = [&] { return kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")); };
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the selected ") + DisplayName + QStringLiteral(" record?"),
                        QStringLiteral("Remove Record?"))
            || !goOn())
            return;
        const QString record = QStringLiteral("the ") + DisplayName + QStringLiteral(" record");
        // The registry step of this record went through on an earlier try: it is neither asked
        // nor sent again.
        const QString owed = QString::number(kept.DFN()) + QLatin1Char('^') + Key;
        bool inactivated = Type == AsthmaStatus && m_inactivated.contains(owed);
        if (Type == AsthmaStatus && !inactivated && m_inactivationUnsure.contains(owed)) {
            // Its reply was lost last time: what the registry holds now decides.
            const ReadBack found = readBackRegistry(kept.DFN(), false);
            if (kept.ownerGone())
                return;
            if (found == ReadBack::Unreadable) {
                WarningBox(LostStoreText(found, QStringLiteral("the patient's Inactive status in the asthma registry"))
                               + QLatin1Char(' ') + zv::StepsNotSentText({QStringLiteral("the deletion of ") + record}),
                           LostReplyTitle());
                return;
            }
            m_inactivationUnsure.remove(owed);
            if (found == ReadBack::Found) {
                inactivated = true;
                m_inactivated.insert(owed);
            }
        }
        if (Type == AsthmaStatus && !inactivated) {
            const bool inactivate = ConfirmBox(QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"),
                                               QStringLiteral("Inactivate Patient?"));
            if (!goOn())
                return;
            if (inactivate) {
                if (!inactivateInRegistry(kept, DisplayName, owed) || kept.ownerGone())
                    return;
                inactivated = true;
                m_inactivated.insert(owed);
                // The registry step stands for the patient the delete began with; the record's
                // delete is not sent for another.
                if (!kept.holds()) {
                    WarningBox(kept.standing(QStringLiteral("The patient's Inactive status in the asthma registry is on file"))
                                   + QStringLiteral(" The ") + DisplayName
                                   + QStringLiteral(" record was not deleted: the patient changed before it was sent."),
                               QStringLiteral("Patient Changed"));
                    return;
                }
            }
        }
        const QString stands = inactivated ? QStringLiteral("The patient is inactive in the asthma registry now. ") : QString();
        const RpcReply deleted = RunStepRPC(info->nameSpace + QStringLiteral(" DEL"), Key);
        if (kept.ownerGone())
            return;
        if (deleted.unknown()) {
            const ReadBack found = StoredRecord::readBackDeleted(info->nameSpace, kept.DFN(), Key);
            if (found == ReadBack::Missing)
                m_inactivated.remove(owed);
            // Named for the patient the delete was for, should the host hold another by now.
            const QString told = stands + LostDeleteWords(found, record, &kept);
            if (found == ReadBack::Missing)
                InfoBox(told, LostReplyTitle());
            else
                WarningBox(told, LostReplyTitle());
            // The server's event may never come.
            if (!kept.ownerGone())
                RefreshGrid();
            return;
        }
        const bool refused = deleted.failed || CheckRPCError(deleted.text, QString(), QStringLiteral("The deletion of ") + record);
        if (!refused) {
            m_inactivated.remove(owed);
            return;
        }
        // The registry step went through: a delete tried again does not inactivate once more.
        if (inactivated && kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing more was deleted")))
            WarningBox(QStringLiteral("The patient is inactive in the asthma registry now, but the ") + DisplayName
                           + QStringLiteral(" record could not be deleted: it stays."),
                       QStringLiteral("Record Not Deleted"));
    });
}

bool keptavRepHistCtrl::inactivateInRegistry(const KeptContext &Kept, const QString &DisplayName, const QString &Owed)
{
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVAST SETREG"), QString::number(Kept.DFN()) + QStringLiteral("^I"));
    if (Kept.ownerGone())
        return false;
    if (!reply.unknown())
        // A registry left as it was keeps its record: the deletion waits for another try.
        return !reply.failed && !CheckRPCError(reply.text, QString(), QStringLiteral("The inactivation in the asthma registry"));
    const ReadBack found = readBackRegistry(Kept.DFN(), false);
    const QString status = QStringLiteral("the patient's Inactive status in the asthma registry");
    if (found == ReadBack::Found) {
        TellLostStoreWords(SentReadBack{found, {}, true}, status, &Kept);
        return !Kept.ownerGone();
    }
    // Not to be told now: the record's delete waits, named, and the next delete looks first.
    if (found == ReadBack::Unreadable)
        m_inactivationUnsure.insert(Owed);
    const QString notSent = found == ReadBack::Unreadable
        ? zv::StepsNotSentText({QStringLiteral("the deletion of the ") + DisplayName + QStringLiteral(" record")})
        : QStringLiteral("The ") + DisplayName + QStringLiteral(" record was not deleted.");
    WarningBox(ForKeptPatient(LostStoreText(found, status) + QLatin1Char(' ') + notSent, &Kept), LostReplyTitle());
    return false;
}

} // namespace KEPtavRepHist
