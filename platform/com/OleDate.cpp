#include "platform/com/OleDate.h"

#include <cmath>

namespace zv::com {

namespace {

const QDate &epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}

constexpr qint64 msPerDay = 86400000;

} // namespace

double toOleDate(const QDateTime &dateTime)
{
    const qint64 days = epoch().daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(msPerDay);
    // Before the epoch the time still counts forward from the day's start, away from zero.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromOleDate(double oleDate)
{
    double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    qint64 ms = qint64(std::llround(fraction * double(msPerDay)));
    if (ms >= msPerDay) {
        ms -= msPerDay;
        whole += 1; // the time runs forward on both sides of the epoch
    }
    return QDateTime(epoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace zv::com
