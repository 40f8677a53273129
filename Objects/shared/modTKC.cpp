#include "Objects/shared/modTKC.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"

#include <QStringList>

#include <stdexcept>

namespace modTKC {
namespace {

const QString failedReply = QStringLiteral("-1");
using zv::caret;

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

} // namespace

QString SetVisitProvider(int ProviderIEN, bool Primary, bool Force, bool *failed)
{
    setFailed(failed, false);
    try {
        using namespace modShared;
        if (!HostEncounter || !HostPatient)
            throw std::runtime_error("Object variable or With block variable not set");
        const QString argument = QStringList{QString::number(HostEncounter->VisitIEN()),
                                             QString::number(HostPatient->DFN()), QString::number(ProviderIEN),
                                             Primary ? QStringLiteral("P") : QStringLiteral("S"),
                                             Force ? QStringLiteral("1") : QString()}
                                     .join(caret);
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVVPRV SETVPRV"), argument);
        if (reply.failed) {
            setFailed(failed, true);
            return failedReply;
        }
        return reply.text;
    } catch (...) {
        modShared::ReportError(QStringLiteral("modTKC"), QStringLiteral("SetVisitProvider"));
        setFailed(failed, true);
        return failedReply;
    }
}

QString AddVisitPOV(const QString &IcdIEN, const QString &Narrative, const QString &Extra, bool *failed)
{
    using namespace modShared;
    setFailed(failed, false);
    try {
        if (!HostEncounter || !HostPatient || !HostUser)
            throw std::runtime_error("Object variable or With block variable not set");
        if (!HostEncounter->Prepare(44)) {
            ErrorBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return failedReply;
        }
        QStringList fields(15);
        fields[1] = QString::number(HostEncounter->VisitIEN());
        fields[2] = QLatin1Char('`') + IcdIEN;
        fields[3] = QString::number(HostPatient->DFN());
        fields[4] = Narrative;
        fields[13] = Extra;
        fields[14] = QString::number(HostEncounter->DiagnosisSaveValue());
        // The narrative and codes come from grid cells the user may have filled: a "^" or a
        // line break in them would shift the pieces the server reads.
        const RpcReply save = RunRPCReply(QStringLiteral("TAVVPOV SET"), JoinArgumentPieces(fields, 15));
        // No reply is no save: the provider step does not run on a diagnosis that may not exist.
        if (save.failed) {
            setFailed(failed, true);
            return failedReply;
        }
        if (RPCErrorCode(save.text) != 0)
            return save.text;

        bool providerFailed = false;
        QString provider = SetVisitProvider(HostUser->Handle(), true, false, &providerFailed);
        if (!providerFailed && RPCErrorCode(provider) == 1098) {
            const QString question = GetPiece(provider, caret, 2) + QStringLiteral("\r\n")
                + QStringLiteral("Are you the primary provider for this visit?");
            // The diagnosis is stored either way: No keeps the provider, and the caller still
            // gets the new entry.
            if (!ConfirmBox(question, QStringLiteral("Change Primary Provider?")))
                return save.text;
            provider = SetVisitProvider(HostUser->Handle(), true, true, &providerFailed);
        }
        if (providerFailed) {
            setFailed(failed, true);
            return failedReply;
        }
        if (RPCErrorCode(provider) != 0)
            return provider;
        return save.text;
    } catch (...) {
        ReportError(QStringLiteral("modTKC"), QStringLiteral("AddVisitPOV"));
        setFailed(failed, true);
        return failedReply;
    }
}

QString AddProcedure(const QString &CptIEN, const QString &Narrative, const QString &Quantity, const QString &Modifier1,
                     const QString &Modifier2, const QString &Primary, bool *failed, modShared::KeptContext *Kept)
{
    using namespace modShared;
    setFailed(failed, false);
    try {
        if (!HostEncounter || !HostPatient || !HostUser)
            throw std::runtime_error("Object variable or With block variable not set");
        const bool ready = HostEncounter->Prepare(44);
        // The host's Prepare is a door: the patient or the command's owner may go behind it.
        if (Kept && !Kept->goOnAfterPrepare(QStringLiteral("the visit was being prepared"),
                                                 QStringLiteral("nothing was added")))
            return failedReply;
        if (!ready) {
            ErrorBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return failedReply;
        }
        VCptSaveArgs args;
        args.visitIen = QString::number(Kept ? Kept->VisitIEN() : HostEncounter->VisitIEN());
        args.cptIen = CptIEN;
        args.dfn = QString::number(Kept ? Kept->DFN() : HostPatient->DFN());
        args.quantity = Quantity;
        args.modifier1 = Modifier1;
        args.provider = QString::number(HostUser->Handle());
        args.principal = Primary;
        args.narrative = Narrative;
        args.modifier2 = Modifier2;
        const RpcReply save = RunRPCReply(QStringLiteral("TAVVCPT SET"), args.text(VCptSaveArgs::Basic));
        if (save.failed) {
            setFailed(failed, true);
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
