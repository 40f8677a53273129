/*
 * Deletes a diagnosis from a visit along with its education events, and adds a problem to the
 * patient's problem list. A change asks the user where needed, checks through Kept that the
 * command may go on, sends the call, and reads the server's data again if the reply was lost.
 * DeletePOV goes on to DeletePatientEd only once the diagnosis is known to be gone; while that is
 * unclear, the offer is kept as an owed step. DeletePOV, DeletePatientEd and AddProblem catch and
 * report their own exceptions, so a caller has only the return value or *Stored to go by.
 */
#include "Objects/shared/modTKCDiagnoses.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/ProblemSetArgs.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/modTKCReadBack.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SignOnOffer.h"
#include "platform/com/OleDate.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace modTKC {

using namespace modShared;

namespace {

const QString modTKCDiagnosesModule = QStringLiteral("modTKC");
using zv::caret;

// Throws when a host object is absent, so it has to be called inside a try block that reports the
// error.
void requireHost()
{
    if (!HostPatient || !HostUser || !HostSession)
        throw std::runtime_error("Object variable or With block variable not set");
}

} // namespace

// Yes means the diagnosis is gone, whatever became of its education events. Unclear means the
// reply was lost and the visit could not be read again. A refusal by the user, a stop or a failed
// call gives No.
Took DeletePOV(KeptContext &Kept, const QString &VisitIEN, const QString &POVIEN, const QString &IcdIEN)
{
    try {
        if (!CanEdit(false))
            return Took::No;
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?")))
            return Took::No;
        // Nothing has been sent yet, so a stop here can be answered with a plain No.
        if (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
            return Took::No;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVPOV DEL"), POVIEN);
        if (reply.unknown()) {
            // The visit read again tells whether it went; its events are offered only then.
            const int visit = VisitIEN.toInt();
            // The sense is turned round for a removal: Missing means the deletion went through,
            // Found means the diagnosis is still there.
            const ReadBack found = FindDiagnosis(visit, POVIEN).found;
            // Its education events are offered only once it is known to be gone: unclear, the
            // offer waits with the control for the diagnosis to be read again.
            const QString what = QStringLiteral("the diagnosis");
            const QStringList offer{QStringLiteral("the offer to delete its education events")};
            if (found == ReadBack::Unreadable) {
                // The owed step can run after this call has returned, so its lambdas hold copies
                // of the ids, not references to the parameters.
                const QString pov = POVIEN;
                const QString icd = IcdIEN;
                OwedSteps owed{Kept.DFN(), visit, what, offer,
                               QStringLiteral("Delete its education events from the visit's education list."),
                               [visit, pov] { return FindDiagnosis(visit, pov); },
                               [VisitIEN, icd, offer](KeptContext &Later, const QString &) -> std::optional<QStringList> {
                                   // DeletePatientEd returns nothing, so the step counts as done
                                   // once the offer was made, whatever the user answered.
                                   DeletePatientEd(Later, VisitIEN, icd);
                                   return offer;
                               }};
                owed.removal = true;
                Owe(std::move(owed));
                // Owed before the box: signed on from it, the diagnosis is read again at once.
                const QString text = modShared::LostDeleteText(found, what) + QLatin1Char(' ') + OwedText(what, offer, true);
                // With the session still there, the box only tells. With it gone, TellGone may
                // bring a new sign-on, and then the owed steps are settled at once.
                if (!modShared::SessionGone())
                    zv::TellLost(text, false);
                else if (zv::TellGone(text))
                    SettleOwed(nullptr);
                // This stays Unclear even if SettleOwed has just settled the matter, so the caller
                // has to read the list again.
                return Took::Unclear;
            }
            // Only Found and Missing get this far.
            modTKC::TellLostDelete(found, what, {});
            if (found != ReadBack::Missing)
                return Took::No;
            // The box was a door: the events are offered only for the patient it was asked for.
            if (!Kept.goOnStanding(QStringLiteral("Its education events were not offered for deletion, but the diagnosis was deleted")))
                return Took::Yes;
        } else if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The removal of the diagnosis"))) {
            // No reply is no removal: the diagnosis may still be there, and so are its events.
            return Took::No;
        }
        // Reached after a good reply, or after a lost one whose diagnosis was read as gone.
        DeletePatientEd(Kept, VisitIEN, IcdIEN);
        return Took::Yes;
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("DeletePOV"));
        return Took::No;
    }
}

// Offers the visit's education events for this diagnosis that the user may delete, asks once for
// all of them, then deletes them one by one. What stays or is unclear is gathered into one closing
// message. The caller gets no result.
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
        // The visit's primary provider may delete the events of any educator, another user only
        // their own. With user 7 and primary provider 12, only events whose educator is 7 are
        // chosen; with primary provider 7, all events of the diagnosis are.
        const QString primary = GetPiece(RunRPC(QStringLiteral("TAVVPRV PRIPRV"), VisitIEN), caret, 1);
        const QString user = QString::number(HostUser->Handle());
        QString list = QStringLiteral("\r\n");
        // These point into records, which must stay alive and unchanged until the deletions are
        // done.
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
        QStringList unclear;
        for (const VPedRecord *record : std::as_const(chosen)) {
            // The first event needs no check, as one was made just after the question. Once an
            // event is in stay, each later one is checked first, and a stop here also skips the
            // closing message.
            if (!stay.isEmpty()
                && !Kept.goOnOnce(QStringLiteral("the error was shown"), QStringLiteral("the other education events were not deleted")))
                return;
            const RpcReply removed = RunStepRPC(QStringLiteral("TAVVPED DEL"), record->vpedIen);
            if (removed.unknown()) {
                // The visit's events read again tell which went.
                switch (FindEducation(Kept.DFN(), record->vpedIen).found) {
                case ReadBack::Found:
                    stay << record->topic;
                    break;
                // Gone from the visit means deleted, so the event goes on neither list.
                case ReadBack::Missing:
                    break;
                case ReadBack::Unreadable:
                    unclear << record->topic;
                    break;
                }
            } else if (removed.failed || CheckRPCError(removed.text, QString(), QStringLiteral("The removal of the education event"))) {
                stay << record->topic;
            }
        }
        if (Kept.ownerGone() || (stay.isEmpty() && unclear.isEmpty()))
            return;
        const QString arrow = QStringLiteral("\r\n--> ");
        QString told;
        if (!stay.isEmpty())
            told = QStringLiteral("These education events could not be deleted and stay on the visit:") + QStringLiteral("\r\n")
                + arrow + stay.join(arrow);
        // The blank line is put in only when the first paragraph is there to be set apart.
        if (!unclear.isEmpty())
            told += (told.isEmpty() ? QString() : QStringLiteral("\r\n\r\n"))
                + QStringLiteral("The server did not answer, and it cannot be told whether these education events were "
                                 "deleted; check the visit's education before you delete anything again:")
                + QStringLiteral("\r\n") + arrow + unclear.join(arrow);
        WarningBox(told, QStringLiteral("Education Events Not Deleted"));
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("DeletePatientEd"));
    }
}

// True means the problem may be added. The first active match decides, so the user is asked at
// most once, and *Asked tells the caller that a box was open and Kept has to be checked again.
bool AddsProblemAgain(const QList<ProblemRecord> &Problems, const QString &IcdIEN, const QString &Narrative, bool *Asked)
{
    if (Asked)
        *Asked = false;
    for (const ProblemRecord &problem : Problems) {
        // Without a code the narratives are compared; otherwise a blank code would match every
        // problem that has none.
        const bool same = IcdIEN.trimmed().isEmpty() ? SameNarrative(problem.narrative, Narrative)
                                                     : problem.icdIen.trimmed() == IcdIEN.trimmed();
        // An inactive problem of the diagnosis is history: a new one is no double.
        if (!same || problem.status.trimmed() != QLatin1String("A"))
            continue;
        if (Asked)
            *Asked = true;
        return ConfirmBox(problem.id + QStringLiteral(" - ") + problem.narrative
                              + QStringLiteral(" is already on the problem list. Add it again?"),
                          QStringLiteral("Problem Already on the List"));
    }
    return true;
}

// Gives the save reply, which may be an error reply, or after a lost reply the entry found on the
// list. It is empty when the list could not be read, the user declined, the command was stopped or
// an exception was caught.
QString AddProblem(const KeptContext &Kept, const QString &IcdIEN, const QString &Narrative, const QString &Onset, Took *Stored)
{
    // Set first, so that every early return and a caught exception leave it at No.
    if (Stored)
        *Stored = Took::No;
    try {
        if (!HostPatient || !HostSite || !HostSession)
            throw std::runtime_error("Object variable or With block variable not set");
        QString onset = Onset;
        // The server reads dates as MM/dd/yyyy, whatever the workstation's locale.
        if (onset.isEmpty())
            onset = zv::com::fromOleDate(HostSession->ServerNow()).date().toString(QStringLiteral("MM/dd/yyyy"));
        // The list first: the same diagnosis goes on it again only when the user says so, and
        // what it held tells a lost reply's new problem from the old ones.
        const RpcReply list = RunRPCTextReply(QStringLiteral("TAVPROB GET"), QString::number(Kept.DFN()));
        if (list.failed || CheckRPCError(list.text, QString()))
            return QString();
        // Inactive problems are held too. If the list had 4 and 9 before the save and has 4, 9 and
        // 15 after it, 15 is the new one.
        QStringList held;
        const QList<ProblemRecord> problems = ProblemRecord::fromReply(list.text);
        for (const ProblemRecord &problem : problems)
            held << problem.ien.trimmed();
        bool asked = false;
        const bool again = AddsProblemAgain(problems, IcdIEN, Narrative, &asked);
        // Kept is checked before the answer is looked at, so a stop is noticed even when the user
        // said no. If no question was asked, both are passed over.
        if (asked
            && (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was added to the problem list"))
                || !again))
            return QString();
        ProblemSetArgs args;
        args.icd = IcdIEN;
        args.narrative = Narrative;
        args.facility = QString::number(HostSite->FacilityIEN());
        args.onset = onset;
        // The same status AddsProblemAgain looks for, so a problem stored here brings up the
        // question the next time.
        args.status = QStringLiteral("A");
        args.dfn = QString::number(Kept.DFN());
        const RpcReply save = RunStepRPC(QStringLiteral("TAVPROB SET"), args.text(ProblemSetArgs::Shortcut));
        if (save.unknown()) {
            // The fields are taken in the same Shortcut form as the call, so the search goes by
            // what was sent.
            const Finding found = FindNewProblem(Kept.DFN(), args.sentFields(ProblemSetArgs::Shortcut), held);
            modTKC::TellLostStore(found, QStringLiteral("the problem ") + SanitizeArgumentText(Narrative).trimmed(),
                          QStringLiteral("the problem list"));
            if (Stored)
                *Stored = found.found == ReadBack::Found ? Took::Yes : found.found == ReadBack::Missing ? Took::No : Took::Unclear;
            return found.entry;
        }
        // A failed call or an error reply leaves the No set at the start.
        if (Stored && !save.failed && RPCErrorCode(save.text) == 0)
            *Stored = Took::Yes;
        return save.text;
    } catch (...) {
        ReportError(modTKCDiagnosesModule, QStringLiteral("AddProblem"));
        return QString();
    }
}

} // namespace modTKC
