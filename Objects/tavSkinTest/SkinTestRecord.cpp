#include "Objects/tavSkinTest/SkinTestRecord.h"

#include "Objects/shared/forms/FormText.h"

namespace KepTavSkinTest {

QString SkinTestRecord::sub(int N, int K) const
{
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

QList<SkinTestRecord> SkinTestRecord::fromReply(const QString &Reply)
{
    QList<SkinTestRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply)) {
        SkinTestRecord r;
        r.pieces = line.split(QLatin1Char('^'));
        r.kind = r.pieces.value(0);
        out << r;
    }
    return out;
}

} // namespace KepTavSkinTest
