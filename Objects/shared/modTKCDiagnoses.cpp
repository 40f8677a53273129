#include "Objects/shared/modTKCDiagnoses.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/VPedRecord.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>

namespace modTKC {

using namespace modShared;

namespace {

const QString modTKCDiagnosesModule = QStringLiteral("modTKC");
using zv::caret;

void requireHost()
{
    if (!HostPatient || !HostUser || !HostSession)
        throw std::runtime_error("Object variable or With block variable not set");
}

} // namespace

bool DeletePOV(KeptContext &Kept, const QString &VisitIEN, const QString &POVIEN, const QString &IcdIEN)
{
    try {
        if (!CanEdit(false))
            return false;
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?")))
            return false;
        if (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
            return false;
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVVPOV DEL"), POVIEN);
        // No reply is no removal: the diagnosis may still be there, and so are its events.
        if (reply.failed || CheckRPCError(reply.text, QString()))
            return false;
        DeletePatientEd(Kept, VisitIEN, IcdIEN);
        return true;
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("DeletePOV"));
        return false;
    }
}

void DeletePatientEd(KeptContext &Kept, const QString &VisitIEN, const QString &IcdIEN)
{
    try {
        requireHost();
        bool failed = false;
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GET"), QString::number(Kept.DFN()) + caret + VisitIEN, &failed);
        // The call's box named what failed; this one what stands.
        if (failed && !Kept.ownerGone())
            WarningBox(QStringLiteral("The education events of this diagnosis could not be looked up; any there are stay on the visit."),
                       QStringLiteral("Education Events Not Deleted"));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        const QList<VPedRecord> records = VPedRecord::fromReply(reply);
        const QString primary = GetPiece(RunRPC(QStringLiteral("TAVVPRV PRIPRV"), VisitIEN), caret, 1);
        const QString user = QString::number(HostUser->Handle());
        QString list = QStringLiteral("\r\n");
        QList<const VPedRecord *> chosen;
        for (const VPedRecord &record : records) {
            if (record.icdIen != IcdIEN)
                continue;
            if (user != primary && user != record.educatorIen)
                continue;
            list += QStringLiteral("\r\n--> ") + record.topic;
            chosen << &record;
        }
        if (chosen.isEmpty())
            return;
        const QString prompt = QStringLiteral("Do you also want to delete the following related education event")
            + (chosen.size() == 1 ? QStringLiteral("?") : QStringLiteral("s?")) + list;
        if (!ConfirmBox(prompt, QStringLiteral("Remove Education Events?")))
            return;
        if (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("no education event was deleted")))
            return;
        // One refused removal does not keep the others; its box is a door, though, behind which
        // the host may have moved on.
        QStringList stay;
        for (const VPedRecord *record : std::as_const(chosen)) {
            if (!stay.isEmpty()
                && !Kept.goOnOnce(QStringLiteral("the error was shown"), QStringLiteral("the other education events were not deleted")))
                return;
            const RpcReply removed = RunRPCReply(QStringLiteral("TAVVPED DEL"), record->vpedIen);
            if (removed.failed || CheckRPCError(removed.text, QString()))
                stay << record->topic;
        }
        if (!stay.isEmpty() && !Kept.ownerGone())
            WarningBox(QStringLiteral("These education events could not be deleted and stay on the visit:")
                           + QStringLiteral("\r\n\r\n--> ") + stay.join(QStringLiteral("\r\n--> ")),
                       QStringLiteral("Education Events Not Deleted"));
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("DeletePatientEd"));
    }
}

QString AddProblem(const KeptContext &Kept, const QString &IcdIEN, const QString &Narrative, const QString &Onset)
{
    try {
        if (!HostPatient || !HostSite || !HostSession)
            throw std::runtime_error("Object variable or With block variable not set");
        QString onset = Onset;
        // The server reads dates as MM/dd/yyyy, whatever the workstation's locale.
        if (onset.isEmpty())
            onset = zv::com::fromOleDate(HostSession->ServerNow()).date().toString(QStringLiteral("MM/dd/yyyy"));
        const QStringList pieces{IcdIEN, Narrative, QString::number(HostSite->FacilityIEN()), onset, QString(),
                                 QStringLiteral("A"), QString::number(Kept.DFN()), QString(), QString()};
        return RunRPC(QStringLiteral("TAVPROB SET"), JoinArgumentPieces(pieces, 9));
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("AddProblem"));
        return QString();
    }
}

} // namespace modTKC
