#include "Objects/shared/modTKC.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/records/VPovSaveArgs.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"

#include <QStringList>

#include <stdexcept>

namespace modTKC {
namespace {

const QString failedReply = QStringLiteral("-1");
using zv::caret;
using modShared::KeptContext;
using modShared::ReadBack;

void setFailed(bool *failed, bool value)
{
    if (failed)
        *failed = value;
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    while (i < text.size() && (text.at(i).isDigit() || text.at(i) == QLatin1Char('.')))
        ++i;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

void setTook(Took *took, Took value)
{
    if (took)
        *took = value;
}

// What stands of a provider step whose reply was lost, as the visit's primary provider read
// again shows it; said so unless found as asked.
Took readBackProvider(int Visit, int ProviderIEN, bool Primary)
{
    using namespace modShared;
    const ReadBack found = Primary ? FindPrimaryProvider(Visit, ProviderIEN) : ReadBack::Unreadable;
    if (found == ReadBack::Found)
        return Took::Yes;
    WarningBox(found == ReadBack::Missing
                   ? QStringLiteral("The server did not answer, and the visit's primary provider was not changed.")
                   : QStringLiteral("The server did not answer, and it cannot be told whether the visit's provider was "
                                    "changed."),
               LostReplyTitle());
    return found == ReadBack::Missing ? Took::No : Took::Unclear;
}

QString SetVisitProvider(int Visit, int Dfn, int ProviderIEN, bool Primary, bool Force, bool *failed, Took *took)
{
    setFailed(failed, false);
    setTook(took, Took::Yes);
    const QString argument = QStringList{QString::number(Visit), QString::number(Dfn), QString::number(ProviderIEN),
                                         Primary ? QStringLiteral("P") : QStringLiteral("S"),
                                         Force ? QStringLiteral("1") : QString()}
                                 .join(caret);
    const modShared::RpcReply reply = modShared::RunStepRPC(QStringLiteral("TAVVPRV SETVPRV"), argument);
    if (reply.unknown()) {
        const Took stands = readBackProvider(Visit, ProviderIEN, Primary);
        setTook(took, stands);
        if (stands == Took::Yes)
            return QStringLiteral("1");
    }
    if (reply.failed) {
        setFailed(failed, true);
        if (!reply.unknown())
            setTook(took, Took::No);
        return failedReply;
    }
    if (modShared::RPCErrorCode(reply.text) != 0)
        setTook(took, Took::No);
    return reply.text;
}

// Prepare(44) for a command that kept Kept: false, with nothing sent, when the host has no
// visit to store on (said so) or the command is to stop (Kept told why, or its owner went).
bool prepareKeptVisit(KeptContext &Kept, const QString &While, const QString &Nothing = QStringLiteral("nothing was stored"))
{
    const bool ready = modShared::PrepareEncounter(44);
    if (!Kept.goOnAfterPrepare(While, Nothing))
        return false;
    if (!ready) {
        modShared::ErrorBox(QStringLiteral("An active visit has not been selected."),
                            QStringLiteral("Active Visit Not Selected"));
        return false;
    }
    return true;
}

enum class SameCodeAnswer { Add, Leave, Failed, Stop };

// Whether a diagnosis of IcdIEN goes to the kept visit that holds one already: only when the
// user says so. The visit's diagnoses unread (a failed call or an error reply, its box shown)
// store nothing; the question is a door. *Held receives the entries the visit holds.
SameCodeAnswer askAboutSameCode(KeptContext &Kept, const QString &IcdIEN, QStringList *Held)
{
    using namespace modShared;
    const RpcReply held = RunRPCTextReply(QStringLiteral("TAVVPOV GET"), QString::number(Kept.VisitIEN()));
    if (held.failed)
        return SameCodeAnswer::Failed;
    if (CheckRPCError(held.text, QString()))
        return SameCodeAnswer::Stop;
    const QList<VPovRecord> records = VPovRecord::fromReply(held.text);
    for (const VPovRecord &record : records)
        *Held << record.vpovIen.trimmed();
    for (const VPovRecord &record : records) {
        if (record.icdIen.trimmed() != IcdIEN.trimmed())
            continue;
        const QString name = record.narrative.isEmpty() ? record.icdName : record.narrative;
        const bool again = ConfirmBox(record.icdCode + QStringLiteral(" - ") + name
                                          + QStringLiteral(" is already a diagnosis of this visit. Add it again?"),
                                      QStringLiteral("Diagnosis Already on the Visit"));
        if (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was stored")))
            return SameCodeAnswer::Stop;
        return again ? SameCodeAnswer::Add : SameCodeAnswer::Leave;
    }
    return SameCodeAnswer::Add;
}

} // namespace

QString SetVisitProvider(const KeptContext &Kept, int ProviderIEN, bool Primary, bool Force, bool *failed, Took *Provider)
{
    setFailed(failed, false);
    setTook(Provider, Took::Yes);
    try {
        using namespace modShared;
        if (!HostEncounter || !HostPatient)
            throw std::runtime_error("Object variable or With block variable not set");
        return SetVisitProvider(Kept.VisitIEN(), Kept.DFN(), ProviderIEN, Primary, Force, failed, Provider);
    } catch (...) {
        modShared::ReportError(QStringLiteral("modTKC"), QStringLiteral("SetVisitProvider"));
        setFailed(failed, true);
        setTook(Provider, Took::No);
        return failedReply;
    }
}

namespace {

const QString providerStep = QStringLiteral("the change of the visit's primary provider");

} // namespace

QString PrimaryProviderStep()
{
    return providerStep;
}

bool MakeUserPrimary(KeptContext &Kept, bool *Declined)
{
    using namespace modShared;
    const QString stands = QStringLiteral("The diagnosis is stored, but the visit's primary provider was not changed.");
    const int user = HostUser ? HostUser->Handle() : 0;
    bool providerFailed = false;
    Took provided = Took::Yes;
    QString provider = SetVisitProvider(Kept, user, true, false, &providerFailed, &provided);
    if (!providerFailed && RPCErrorCode(provider) == 1098) {
        const QString question = GetPiece(provider, caret, 2) + QStringLiteral("\r\n")
            + QStringLiteral("Are you the primary provider for this visit?");
        // No keeps the provider.
        if (!ConfirmBox(question, QStringLiteral("Change Primary Provider?"))) {
            if (Declined)
                *Declined = true;
            return true;
        }
        if (!Kept.goOnOnce(QStringLiteral("the question was open"),
                           QStringLiteral("the diagnosis is stored, but the visit's primary provider was not changed")))
            return false;
        provider = SetVisitProvider(Kept, user, true, true, &providerFailed, &provided);
    }
    // A failed call's box named the call; this one says what stands (unless the box let the
    // command's owner go).
    if (providerFailed && !Kept.ownerGone())
        WarningBox(provided == Took::Unclear
                       ? QStringLiteral("The diagnosis is stored; whether the visit's primary provider was changed "
                                        "cannot be told.")
                       : stands,
                   QStringLiteral("Primary Provider Not Set"));
    else if (!providerFailed && RPCErrorCode(provider) != 0)
        WarningBox(GetPiece(provider, caret, 2) + QStringLiteral("\r\n\r\n") + stands, QStringLiteral("Primary Provider Not Set"));
    return !providerFailed && RPCErrorCode(provider) == 0;
}

QString AddVisitPOV(KeptContext &Kept, const QString &IcdIEN, const QString &Narrative, const QString &Extra, bool *failed,
                    SameCode Same, Took *Stored)
{
    using namespace modShared;
    setFailed(failed, false);
    setTook(Stored, Took::No);
    try {
        if (!HostEncounter || !HostPatient || !HostUser)
            throw std::runtime_error("Object variable or With block variable not set");
        // Not ready is said so, a stop is the command's end: neither is a failed call.
        if (!prepareKeptVisit(Kept, QStringLiteral("the diagnosis was being added")))
            return failedReply;
        QStringList held;
        if (Same == SameCode::AsksFirst) {
            switch (askAboutSameCode(Kept, IcdIEN, &held)) {
            case SameCodeAnswer::Add:
                break;
            case SameCodeAnswer::Leave:
                return QString();
            case SameCodeAnswer::Failed:
                setFailed(failed, true);
                return failedReply;
            case SameCodeAnswer::Stop:
                return failedReply;
            }
        }
        VPovSaveArgs args;
        args.visitIen = QString::number(Kept.VisitIEN());
        args.diagnosis = QLatin1Char('`') + IcdIEN;
        args.dfn = QString::number(Kept.DFN());
        args.narrative = Narrative;
        args.onsetDate = Extra;
        args.lexiconCode = QString::number(HostEncounter->DiagnosisSaveValue());
        // The narrative and codes come from grid cells the user may have filled: a "^" or a
        // line break in them would shift the pieces the server reads.
        RpcReply save = RunStepRPC(QStringLiteral("TAVVPOV SET"), args.text());
        if (save.unknown()) {
            // The visit read again tells whether the diagnosis went; the provider step runs only
            // on one that is there.
            const zv::SentFields sent = args.sentFields();
            const int visit = Kept.VisitIEN();
            Finding found = FindNewDiagnosis(visit, sent, held);
            const QString what = QStringLiteral("the diagnosis ") + SanitizeArgumentText(Narrative).trimmed();
            bool owing = false;
            for (bool signedOn = true; signedOn;) {
                owing = TellLostStoreOwing(found, what, QStringLiteral("the visit's diagnoses"), {providerStep}, {}, &signedOn);
                // Signed on from the box: the visit is read again at once, and what it holds is told.
                if (signedOn)
                    found = FindNewDiagnosis(visit, sent, held);
            }
            const bool unclear = found.found == ReadBack::Unreadable;
            if (found.found != ReadBack::Found) {
                setTook(Stored, unclear ? Took::Unclear : Took::No);
                setFailed(failed, true);
                // The provider step waits for the diagnosis to be read: at the next sign-on or
                // the control's next command.
                if (owing)
                    Owe({Kept.DFN(), visit, what, {providerStep},
                         QStringLiteral("Add the diagnosis to the visit again."),
                         [visit, sent, held] { return FindNewDiagnosis(visit, sent, held); },
                         [](KeptContext &Later, const QString &) -> std::optional<QStringList> {
                             bool declined = false;
                             if (!MakeUserPrimary(Later, &declined))
                                 return std::nullopt;
                             return declined ? QStringList() : QStringList{providerStep};
                         }});
                return failedReply;
            }
            // The box was a door: the provider step goes only for the visit the diagnosis went to.
            setTook(Stored, Took::Yes);
            if (!Kept.goOnStanding(QStringLiteral("The visit's primary provider was not changed, but ") + what
                                   + QStringLiteral(" is on file")))
                return found.entry;
            save = RpcReply();
            save.text = found.entry;
        }
        // No reply is no save: the provider step does not run on a diagnosis that may not exist.
        if (save.failed) {
            setFailed(failed, true);
            return failedReply;
        }
        if (RPCErrorCode(save.text) != 0)
            return save.text;
        setTook(Stored, Took::Yes);

        // The diagnosis stands from here: whatever the provider step meets is told with that,
        // and the caller gets the new entry. Both provider calls go for the visit and patient
        // the diagnosis went to: the question between them lets the host move on.
        MakeUserPrimary(Kept);
        return save.text;
    } catch (...) {
        ReportError(QStringLiteral("modTKC"), QStringLiteral("AddVisitPOV"));
        setFailed(failed, true);
        return failedReply;
    }
}

QString AddProcedure(KeptContext &Kept, const QString &CptIEN, const QString &Narrative, const QString &Quantity,
                     const QString &Modifier1, const QString &Modifier2, const QString &Primary, bool *failed,
                     bool *unknown, bool *Sent)
{
    using namespace modShared;
    setFailed(failed, false);
    setFailed(unknown, false);
    setFailed(Sent, false);
    try {
        if (!HostEncounter || !HostPatient || !HostUser)
            throw std::runtime_error("Object variable or With block variable not set");
        if (!prepareKeptVisit(Kept, QStringLiteral("the visit was being prepared"), QStringLiteral("nothing was added")))
            return failedReply;
        VCptSaveArgs args;
        args.visitIen = QString::number(Kept.VisitIEN());
        args.cptIen = CptIEN;
        args.dfn = QString::number(Kept.DFN());
        args.quantity = Quantity;
        args.modifier1 = Modifier1;
        args.provider = QString::number(HostUser->Handle());
        args.principal = Primary;
        args.narrative = Narrative;
        args.modifier2 = Modifier2;
        setFailed(Sent, true);
        const RpcReply save = RunStepRPC(QStringLiteral("TAVVCPT SET"), args.text(VCptSaveArgs::Basic));
        if (save.failed) {
            setFailed(failed, true);
            setFailed(unknown, save.unknown());
            return failedReply;
        }
        return save.text;
    } catch (...) {
        ReportError(QStringLiteral("modTKC"), QStringLiteral("AddProcedure"));
        setFailed(failed, true);
        return failedReply;
    }
}

void SplitProblemId(const QString &ID, QString &Prefix, QString &Number)
{
    const QString dash = QStringLiteral("-");
    const QString second = modShared::GetPiece(ID, dash, 2);
    if (!second.isEmpty()) {
        Prefix = modShared::GetPiece(ID, dash, 1);
        Number = second;
    } else {
        Prefix.clear();
        Number = ID;
    }
}

int CompareProblemIds(const QString &A, const QString &B)
{
    QString prefixA, numberA, prefixB, numberB;
    SplitProblemId(A, prefixA, numberA);
    SplitProblemId(B, prefixB, numberB);
    const int byPrefix = zv::text::asciiCompareNoCase(prefixA, prefixB);
    if (byPrefix != 0)
        return byPrefix > 0 ? 1 : -1;
    const double a = leadingNumber(numberA);
    const double b = leadingNumber(numberB);
    return a == b ? 0 : (a > b ? 1 : -1);
}

} // namespace modTKC
