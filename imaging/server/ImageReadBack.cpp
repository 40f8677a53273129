#include "imaging/server/ImageReadBack.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "controls/dates/DateRoutines.h"
#include "imaging/server/zvrImaging.h"

#include <QDateTime>

#include <algorithm>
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
    return zv::FindRecord(read, records, [&](const QString &record) { return Piece(record, u'^', 2) == Ien; });
}

bool FiledRecords(int Patient, const QString &Group, const QString &Description, bool GroupRecord, double Since,
                  const QStringList &Known, QStringList &Records)
{
    Records.clear();
    QStringList all;
    if (!ReadImageRecords(Patient, Group, all))
        return false;
    for (const QString &record : std::as_const(all)) {
        const QString ien = Piece(record, u'^', 2);
        if (ien.isEmpty() || Known.contains(ien) || Piece(record, u'^', 5) != Description
            || (Piece(record, u'^', 7) == QLatin1String("11")) != GroupRecord)
            continue;
        bool ok = false;
        const double captured = Piece(record, u'^', 24).toDouble(&ok);
        if (ok && captured >= Since - 1e-7)
            Records << record;
    }
    std::stable_sort(Records.begin(), Records.end(), [](const QString &a, const QString &b) {
        return Piece(a, u'^', 2).toLongLong() > Piece(b, u'^', 2).toLongLong();
    });
    return true;
}

double FilingClock()
{
    double now = 0;
    try {
        // A little early: the clock asked is the host's estimate of the one the server files
        // by. A record filed in between by another save has its picture, and is never taken.
        const QDateTime asked = zv::SessionNow().toQDateTime();
        if (!asked.isValid())
            return 0;
        now = zv::DateToFMDate(zv::TDateTime::fromQDateTime(asked.addSecs(-FilingClockSlackSeconds)));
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
