/*
 * Splits a reply line into an item's named pieces, and a whole reply into such items.
 */
#include "Objects/tavIcdPickList/IcdItemRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace KepTavIcdPickList {

IcdItemRecord IcdItemRecord::fromLine(QStringView Line)
{
    const modShared::RecordPieces p(Line);
    IcdItemRecord r;
    r.line = Line.toString();
    r.icdIen = p[1];
    r.icdCode = p[2];
    r.icdName = p[3];
    r.narrative = p[4];
    r.frequency = p[5];
    r.povIen = p[6];
    r.rank = p[7];
    r.itemIen = p[8];
    r.description = p[9];
    return r;
}

// Number is written only on success: " 12 " gives 12, while an empty piece or "12.5" returns false
// and leaves it unchanged.
bool IcdItemRecord::icdNumber(int &Number) const
{
    bool ok = false;
    const int value = icdIen.trimmed().toInt(&ok);
    if (ok)
        Number = value;
    return ok;
}

QList<IcdItemRecord> IcdItemRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<IcdItemRecord>(Reply);
}

} // namespace KepTavIcdPickList
