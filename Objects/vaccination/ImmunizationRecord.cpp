#include "Objects/vaccination/ImmunizationRecord.h"

#include "Objects/shared/forms/FormText.h"

namespace zvVaccination {

QString ImmunizationRecord::sub(int N, int K) const
{
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

ImmunizationRecord ImmunizationRecord::fromLine(const QString &Line)
{
    ImmunizationRecord r;
    r.pieces = Line.split(QLatin1Char('^'));
    r.kind = r.pieces.value(0);
    return r;
}

QList<ImmunizationRecord> ImmunizationRecord::fromReply(const QString &Reply)
{
    QList<ImmunizationRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply))
        out << fromLine(line);
    return out;
}

} // namespace zvVaccination
