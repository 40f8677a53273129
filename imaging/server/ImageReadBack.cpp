#include "imaging/server/ImageReadBack.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "controls/dates/DateRoutines.h"
#include "imaging/server/zvrImaging.h"

#include <cmath>

namespace zvImaging70 {

using zv::Piece;

bool ReadImageRecords(int Patient, const QString &Group, QStringList &Records)
{
    Records.clear();
    try {
        if (!Group.isEmpty() && Group != QLatin1String("0"))
            GetGroupImages(Records, Group);
        else
            GetPatientImages(Records, Patient);
    } catch (const std::exception &) {
        Records.clear();
        return false;
    }
    if (!Records.isEmpty())
        Records.removeFirst();
    return true;
}

ReadBack ImageOnFile(int Patient, const QString &Group, const QString &Ien)
{
    QStringList records;
    const bool read = ReadImageRecords(Patient, Group, records);
    return modShared::FindRecord(read, records, [&](const QString &record) { return Piece(record, u'^', 2) == Ien; });
}

ReadBack FindFiledRecord(int Patient, const QString &Group, const QString &Description, bool GroupRecord, double Since,
                         const QStringList &Known, QString *Record)
{
    QStringList records;
    if (!ReadImageRecords(Patient, Group, records))
        return ReadBack::Unreadable;
    QString newest;
    for (const QString &record : std::as_const(records)) {
        const QString ien = Piece(record, u'^', 2);
        if (ien.isEmpty() || Known.contains(ien) || Piece(record, u'^', 5) != Description
            || (Piece(record, u'^', 7) == QLatin1String("11")) != GroupRecord)
            continue;
        bool ok = false;
        const double captured = Piece(record, u'^', 24).toDouble(&ok);
        if (!ok || captured < Since - 1e-7)
            continue;
        if (newest.isEmpty() || Piece(newest, u'^', 2).toLongLong() < ien.toLongLong())
            newest = record;
    }
    if (newest.isEmpty())
        return ReadBack::Missing;
    if (Record)
        *Record = newest;
    return ReadBack::Found;
}

double FilingClock()
{
    double now = 0;
    try {
        now = zv::DateToFMDate(zv::SessionNow());
    } catch (const std::exception &) {
        return 0;
    }
    return std::floor(now * 10000 + 1e-6) / 10000;
}

DeleteResult DeleteImageRecord(const QString &Ien, int Patient, const QString &Group)
{
    DeleteResult result;
    if (DeleteImage(Ien, result.error, &result.outcome)) {
        result.state = Deletion::Deleted;
        return result;
    }
    switch (ImageOnFile(Patient, Group, Ien)) {
    case ReadBack::Missing: result.state = Deletion::Deleted; break;
    case ReadBack::Found: result.state = Deletion::Kept; break;
    case ReadBack::Unreadable:
        // A refusal is the server's word; a lost reply with no list says nothing.
        result.state = result.lost() ? Deletion::Unknown : Deletion::Kept;
        break;
    }
    return result;
}

} // namespace zvImaging70
