#include "Objects/tavSkinTest/SkinTestRecord.h"

#include "Objects/shared/forms/FormText.h"

namespace KepTavSkinTest {

QString SkinTestRecord::sub(int N, int K) const
{
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

SkinTestRecord SkinTestRecord::fromLine(const QString &Line)
{
    SkinTestRecord r;
    r.pieces = Line.split(QLatin1Char('^'));
    r.kind = r.pieces.value(0);
    return r;
}

QList<SkinTestRecord> SkinTestRecord::fromReply(const QString &Reply)
{
    QList<SkinTestRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply))
        out << fromLine(line);
    return out;
}

} // namespace KepTavSkinTest
