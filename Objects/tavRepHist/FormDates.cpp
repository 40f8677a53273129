/*
 * Turns date texts and FileMan dates into Qt dates by way of one numeric key from DateTextKey,
 * used here as seconds counted from Julian day 0. Text that gives no key ends as nullopt, or "" in
 * StoredDayText.
 */
#include "Objects/tavRepHist/FormDates.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/HostedDate.h"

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
    // The quotient is the day and the remainder its seconds: 14:30 leaves 52200, passed on as
    // 52200000 milliseconds, which still fits an int.
    return QDateTime(QDate::fromJulianDay(*key / 86400), QTime::fromMSecsSinceStartOfDay(int(*key % 86400) * 1000));
}

std::optional<QDate> StoredDay(const QString &Piece)
{
    const QString date = Piece.section(QLatin1Char('|'), 0, 0);
    const QString external = modShared::FMDateToText(date, false);
    return DateOfText(external.isEmpty() ? date : external);
}

QString StoredDayText(const QString &Piece)
{
    const std::optional<QDate> day = StoredDay(Piece);
    return day ? modShared::HostedDate::DateText(*day) : QString();
}

} // namespace KEPtavRepHist
