#include "Objects/shared/modTKCReadBack.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/SharedRpc.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"

#include <functional>

namespace modTKC {

using namespace modShared;

namespace {

using zv::caret;

QString piece(const QString &Line, int N)
{
    return Line.section(caret, N - 1, N - 1);
}

template <class Record>
ReadBack findOne(const QString &Rpc, const QString &Argument, const std::function<bool(const Record &)> &Matches,
                 Record *Found)
{
    QString line;
    const ReadBack found = ReadBackRecords(
        Rpc, zv::com::Variant(Argument), [&](const QString &Line) { return Matches(Record::fromLine(Line)); }, &line);
    if (found == ReadBack::Found && Found)
        *Found = Record::fromLine(line);
    return found;
}

} // namespace

bool SameNarrative(const QString &A, const QString &B)
{
    return zv::text::asciiEqualsNoCase(SanitizeArgumentText(A).trimmed(), SanitizeArgumentText(B).trimmed());
}

ReadBack FindNewDiagnosis(int Visit, const SentDiagnosis &Sent, const QStringList &HeldBefore, QString *VpovIen)
{
    VPovRecord found;
    const ReadBack result = findOne<VPovRecord>(
        QStringLiteral("TAVVPOV GET"), QString::number(Visit),
        [&](const VPovRecord &r) {
            if (r.vpovIen.trimmed().isEmpty() || HeldBefore.contains(r.vpovIen.trimmed()))
                return false;
            // By its entry the code is known for sure; a code typed in is only the code of one
            // of several entries, and the narrative tells them apart.
            if (!Sent.icdIen.isEmpty())
                return r.icdIen.trimmed() == Sent.icdIen.trimmed();
            return zv::text::asciiEqualsNoCase(r.icdCode.trimmed(), Sent.icdCode.trimmed())
                && SameNarrative(r.narrative, Sent.narrative);
        },
        &found);
    if (result == ReadBack::Found && VpovIen)
        *VpovIen = found.vpovIen.trimmed();
    return result;
}

ReadBack FindDiagnosis(int Visit, const QString &VpovIen, VPovRecord *Record)
{
    return findOne<VPovRecord>(
        QStringLiteral("TAVVPOV GET"), QString::number(Visit),
        [&](const VPovRecord &r) { return r.vpovIen.trimmed() == VpovIen.trimmed(); }, Record);
}

ReadBack FindPrimaryProvider(int Visit, int User)
{
    const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVVPRV PRIPRV"), QString::number(Visit));
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return ReadBack::Unreadable;
    return piece(reply.text.trimmed(), 1).trimmed() == QString::number(User) ? ReadBack::Found : ReadBack::Missing;
}

ReadBack FindNewEducation(int Dfn, int Visit, const QString &TopicIen, const QStringList &HeldBefore, QString *VpedIen)
{
    VPedRecord found;
    const ReadBack result = findOne<VPedRecord>(
        QStringLiteral("TAVVPED GET"), QString::number(Dfn) + (Visit > 0 ? caret + QString::number(Visit) : QString()),
        [&](const VPedRecord &r) {
            return !r.vpedIen.trimmed().isEmpty() && !HeldBefore.contains(r.vpedIen.trimmed())
                && (Visit <= 0 || r.visitIen.trimmed() == QString::number(Visit)) && r.topicIen.trimmed() == TopicIen.trimmed();
        },
        &found);
    if (result == ReadBack::Found && VpedIen)
        *VpedIen = found.vpedIen.trimmed();
    return result;
}

ReadBack FindEducation(int Dfn, const QString &VpedIen, VPedRecord *Record)
{
    return findOne<VPedRecord>(
        QStringLiteral("TAVVPED GET"), QString::number(Dfn),
        [&](const VPedRecord &r) { return r.vpedIen.trimmed() == VpedIen.trimmed(); }, Record);
}

ReadBack FindNewProblem(int Dfn, const QString &IcdIen, const QString &Narrative, const QStringList &HeldBefore,
                        QString *ProblemIen)
{
    ProblemRecord found;
    const ReadBack result = findOne<ProblemRecord>(
        QStringLiteral("TAVPROB GET"), QString::number(Dfn),
        [&](const ProblemRecord &r) {
            return !r.ien.trimmed().isEmpty() && !HeldBefore.contains(r.ien.trimmed())
                && (IcdIen.isEmpty() || r.icdIen.trimmed() == IcdIen.trimmed()) && SameNarrative(r.narrative, Narrative);
        },
        &found);
    if (result == ReadBack::Found && ProblemIen)
        *ProblemIen = found.ien.trimmed();
    return result;
}

ReadBack FindProblem(int Dfn, const QString &ProblemIen, ProblemRecord *Record)
{
    return findOne<ProblemRecord>(
        QStringLiteral("TAVPROB GET"), QString::number(Dfn),
        [&](const ProblemRecord &r) { return r.ien.trimmed() == ProblemIen.trimmed(); }, Record);
}

ReadBack FindNewNote(const QString &ProblemIen, const QString &Text, const QStringList &HeldBefore)
{
    return ReadBackRecords(QStringLiteral("TAVPRBN GET"), zv::com::Variant(ProblemIen), [&](const QString &Line) {
        return !HeldBefore.contains(piece(Line, 1) + caret + piece(Line, 2)) && SameNarrative(piece(Line, 4), Text);
    });
}

ReadBack FindNote(const QString &ProblemIen, const QString &NoteKey)
{
    return ReadBackRecords(QStringLiteral("TAVPRBN GET"), zv::com::Variant(ProblemIen),
                           [&](const QString &Line) { return piece(Line, 1) + caret + piece(Line, 2) == NoteKey; });
}

} // namespace modTKC
