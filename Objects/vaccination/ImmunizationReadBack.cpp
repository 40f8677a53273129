#include "Objects/vaccination/ImmunizationReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/vaccination/EventDate.h"
#include "Objects/vaccination/ImmunizationRecord.h"
#include "common/mstrings/Delimiters.h"

#include <QRegularExpression>

#include <functional>

namespace zvVaccination {

namespace {

using modShared::ReadBack;

bool sameVolume(const QString &Recorded, const QString &Sent)
{
    bool recordedIsNumber = false;
    bool sentIsNumber = false;
    const double recorded = Recorded.trimmed().toDouble(&recordedIsNumber);
    const double sent = Sent.trimmed().toDouble(&sentIsNumber);
    if (recordedIsNumber && sentIsNumber)
        return qFuzzyCompare(1 + recorded, 1 + sent);
    return Recorded.trimmed() == Sent.trimmed();
}

bool sameText(const QString &Recorded, const std::optional<QString> &Sent)
{
    return !Sent || modShared::EqualsNoCase(Recorded.trimmed(), Sent->trimmed());
}

ReadBack readBack(int Dfn, const std::function<bool(const ImmunizationRecord &)> &Matches)
{
    return modShared::ReadBackRecords(QStringLiteral("TAVVIMM GET"), QString::number(Dfn),
                                      [&](const QString &line) { return Matches(ImmunizationRecord::fromLine(line)); });
}

} // namespace

bool HoldsSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent)
{
    if (Sent.kind == SentEntry::Refusal) {
        if (Record.kind != QLatin1String("R"))
            return false;
        if (!Sent.entry.isEmpty())
            return Record.piece(2) == Sent.entry && (Sent.provider.isEmpty() || Record.piece(7) == Sent.provider)
                && EventDateWithin(Record.piece(9), Sent.date);
        return Record.piece(5) == Sent.vaccine && !Sent.known.contains(QStringLiteral("R^") + Record.piece(2).trimmed())
            && EventDateWithin(Record.piece(9), Sent.date);
    }
    if (Record.kind != QLatin1String("I"))
        return false;
    if (!Sent.entry.isEmpty()) {
        if (Record.piece(4) != Sent.entry)
            return false;
        if (!Sent.provider.isEmpty() && Record.sub(13, 1) != Sent.provider)
            return false;
        if (Sent.volume && !sameVolume(Record.piece(15), *Sent.volume))
            return false;
        if (Sent.doseOverride && Record.piece(22) != *Sent.doseOverride)
            return false;
        return sameText(Record.piece(8), Sent.lotNumber) && sameText(Record.piece(9), Sent.reaction)
            && sameText(Record.sub(14, 2), Sent.site);
    }
    if (Record.piece(7) != Sent.vaccine || Sent.known.contains(QStringLiteral("I^") + Record.piece(4).trimmed()))
        return false;
    const bool historical = Record.piece(17) == QLatin1String("E");
    if (Sent.kind == SentEntry::Historical)
        return historical && EventDateWithin(Record.piece(3), Sent.date);
    return !historical && Record.piece(16) == Sent.visit;
}

bool IsContraindicationOf(const ImmunizationRecord &Record, const QString &Vaccine, const QString &Reason)
{
    return Record.kind == QLatin1String("C") && modShared::EqualsNoCase(Record.piece(5).trimmed(), Vaccine.trimmed())
        && modShared::EqualsNoCase(Record.piece(4).trimmed(), Reason.trimmed());
}

ReadBack ReadBackEntry(int Dfn, const SentEntry &Sent)
{
    const ReadBack found = readBack(Dfn, [&](const ImmunizationRecord &r) { return HoldsSentEntry(r, Sent); });
    if (found == ReadBack::Found && Sent.entry.isEmpty() && Sent.knownUnread)
        return ReadBack::Unreadable;
    return found;
}

std::optional<QStringList> ReadEntryKeys(int Dfn)
{
    const modShared::RpcReply reply = modShared::RunQuietRPCText(QStringLiteral("TAVVIMM GET"), QString::number(Dfn));
    if (reply.failed || modShared::RPCErrorCode(reply.text) != 0)
        return std::nullopt;
    // Read as the read-back reads, so that every entry it can find is known.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList keys;
    for (const QString &line : reply.text.split(breaks, Qt::SkipEmptyParts)) {
        const ImmunizationRecord r = ImmunizationRecord::fromLine(line);
        if (r.kind == QLatin1String("I"))
            keys << QStringLiteral("I^") + r.piece(4).trimmed();
        else if (r.kind == QLatin1String("R"))
            keys << QStringLiteral("R^") + r.piece(2).trimmed();
    }
    return keys;
}

ReadBack ReadBackEntryNumber(int Dfn, const QString &Kind, const QString &Entry)
{
    return readBack(Dfn, [&](const ImmunizationRecord &r) {
        return r.kind == Kind && r.piece(Kind == QLatin1String("I") ? 4 : 2).trimmed() == Entry;
    });
}

ReadBack ReadBackContraindication(int Dfn, const QString &Vaccine, const QString &Reason, const QList<int> &Before)
{
    return readBack(Dfn, [&](const ImmunizationRecord &r) {
        return IsContraindicationOf(r, Vaccine, Reason) && !Before.contains(r.piece(2).trimmed().toInt());
    });
}

QString ContraindicationReasonName(int Reason)
{
    const modShared::RpcReply reply = modShared::RunQuietRPCText(QStringLiteral("TAVVIMM GETCONT"), QString());
    if (reply.failed || modShared::RPCErrorCode(reply.text) != 0)
        return {};
    for (const QString &line : modShared::ReplyRecords(reply.text)) {
        if (modShared::GetPiece(line, zv::caret, 1).trimmed() == QString::number(Reason))
            return modShared::GetPiece(line, zv::caret, 2);
    }
    return {};
}

} // namespace zvVaccination
