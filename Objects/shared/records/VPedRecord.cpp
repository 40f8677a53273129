#include "Objects/shared/records/VPedRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace modShared {

VPedRecord VPedRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    VPedRecord r;
    r.topic = p[1];
    r.visitDate = p[2];
    r.comprehension = p[3];
    r.educator = p[4];
    r.trainingType = p[5];
    r.minutes = p[6];
    r.procedure = p[7];
    r.comment = p[8];
    r.status = p[10];
    r.objectives = p[11];
    r.visitLocked = p[12];
    r.location = p[13];
    r.vpedIen = p[14];
    r.visitIen = p[15];
    r.topicIen = p[16];
    r.locationIen = p[17];
    r.educatorIen = p[18];
    r.visitCategory = p[19];
    r.icdName = p[20];
    r.goal = p[21];
    r.icdIen = p[22];
    r.cptIen = p[23];
    return r;
}

QList<VPedRecord> VPedRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<VPedRecord>(Reply);
}

} // namespace modShared
