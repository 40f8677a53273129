/*
 * Tells from a fresh read of the patient's list whether a store or delete took effect once its
 * reply was lost. For a store, ReadBackSkinTest() keeps the records IsSentSkinTest() accepts and
 * compares what they hold with what was sent. For a delete, ReadBackSkinTestEntry() needs just the
 * kind and entry number. The known entries must come from the list as it stood before the save, or
 * a newly stored entry would be passed over.
 */
#include "Objects/tavSkinTest/SkinTestReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/tavSkinTest/SkinTestRecord.h"
#include "Objects/tavSkinTest/SkinTestSaveArgs.h"
#include "Objects/vaccination/VImmSaveArgs.h"

#include <QRegularExpression>

#include <functional>

namespace KepTavSkinTest {

namespace {

using modShared::ReadBack;

ReadBack readBack(int Dfn, const std::function<bool(const SkinTestRecord &)> &Matches)
{
    return modShared::ReadBackRecords(QStringLiteral("TAVVSK GET"), QString::number(Dfn),
                                      [&](const QString &line) { return Matches(SkinTestRecord::fromLine(line)); });
}

} // namespace

bool IsSentSkinTest(const SkinTestRecord &Record, const SentSkinTest &Sent)
{
    if (Sent.refusal) {
        if (Record.kind != QLatin1String("R"))
            return false;
        if (!Sent.entry.isEmpty())
            return Record.piece(2).trimmed() == Sent.entry;
        // A new refusal has no number to look for yet: with "R^12" in known, refusal 12 is passed
        // over while refusal 15 of the same test matches.
        return Record.piece(5).trimmed() == Sent.test && !Sent.known.contains(QStringLiteral("R^") + Record.piece(2).trimmed());
    }
    if (Record.kind != QLatin1String("S"))
        return false;
    if (!Sent.entry.isEmpty())
        return Record.piece(3).trimmed() == Sent.entry;
    if (Record.piece(9).trimmed() != Sent.test || Sent.known.contains(QStringLiteral("S^") + Record.piece(3).trimmed()))
        return false;
    const bool historical = Record.piece(14) == QLatin1String("E");
    // A historical entry matches whatever its visit; a current one must also carry the visit sent.
    if (Sent.historical)
        return historical;
    return !historical && Record.piece(13).trimmed() == Sent.visit;
}

zv::SentFields SkinRefusalFields(const modShared::RefusalSaveArgs &Args)
{
    zv::SentFields sent;
    sent.add(skinfield::refusalDate, Args.refusedDate, zvVaccination::SameEventDate);
    // With no provider in the arguments, the date alone is compared.
    if (Args.provider)
        sent.add(skinfield::provider, *Args.provider);
    return sent;
}

zvVaccination::EntryFound ReadBackSkinTest(int Dfn, const SentSkinTest &Sent)
{
    const modShared::RpcReply reply = modShared::RunQuietRPCText(QStringLiteral("TAVVSK GET"), QString::number(Dfn));
    // Without a readable list nothing is compared, and the default result goes back.
    if (reply.failed || modShared::RPCErrorCode(reply.text) != 0)
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QList<ReadBack> verdicts;
    QStringList unshown;
    for (const QString &line : reply.text.split(breaks, Qt::SkipEmptyParts)) {
        const SkinTestRecord r = SkinTestRecord::fromLine(line);
        if (!IsSentSkinTest(r, Sent))
            continue;
        // More than one record can match a new entry, so each gives its own verdict and BestOf()
        // settles them after the loop.
        const zv::SentFields::Comparison c = Sent.fields.compare(r.held());
        verdicts << c.verdict;
        if (c.verdict != ReadBack::Unreadable)
            continue;
        for (const QString &name : c.unshown) {
            if (!unshown.contains(name))
                unshown << name;
        }
    }
    zvVaccination::EntryFound out;
    out.found = zv::BestOf(verdicts);
    // The field names gathered from unreadable records matter only when no other verdict won.
    if (out.found == ReadBack::Unreadable)
        out.unshown = unshown;
    return out;
}

ReadBack ReadBackSkinTestEntry(int Dfn, bool Refusal, const QString &Entry)
{
    return readBack(Dfn, [&](const SkinTestRecord &r) {
        return Refusal ? r.kind == QLatin1String("R") && r.piece(2).trimmed() == Entry
                       : r.kind == QLatin1String("S") && r.piece(3).trimmed() == Entry;
    });
}

} // namespace KepTavSkinTest
