#include "Objects/tavRepHist/FormDates.h"

#include "Objects/shared/SharedText.h"

namespace KEPtavRepHist {

std::optional<QDate> DateOfText(const QString &Text)
{
    const std::optional<qint64> key = modShared::DateTextKey(Text);
    if (!key)
        return std::nullopt;
    return QDate::fromJulianDay(*key / 86400);
}

std::optional<QDateTime> DateTimeOfText(const QString &Text)
{
    const QString external = modShared::FMDateToText(Text, true);
    const std::optional<qint64> key = modShared::DateTextKey(external.isEmpty() ? Text : external);
    if (!key)
        return std::nullopt;
    return QDateTime(QDate::fromJulianDay(*key / 86400), QTime::fromMSecsSinceStartOfDay(int(*key % 86400) * 1000));
}

} // namespace KEPtavRepHist
