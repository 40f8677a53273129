/*
 * Splits a reply into records of "^" pieces, the first doubling as the kind, and a piece into its
 * "~" parts.
 */
#include "Objects/tavImmunization/ImmunizationRecord.h"

#include "Objects/shared/forms/FormText.h"

namespace KepTavImmunization {

QString ImmunizationRecord::sub(int N, int K) const
{
    // K counts from 1; 0 would become section -1, which Qt counts from the right.
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

QList<ImmunizationRecord> ImmunizationRecord::fromReply(const QString &Reply)
{
    QList<ImmunizationRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply)) {
        ImmunizationRecord r;
        r.pieces = line.split(QLatin1Char('^'));
        r.kind = r.pieces.value(0);
        out << r;
    }
    return out;
}

} // namespace KepTavImmunization
