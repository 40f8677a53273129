/*
 * Formats and converts dates around one idea of the current time. SessionNow takes it from the
 * server while the session is connected and from the workstation's clock otherwise; ServerToday,
 * ServerFMToday and RelativeDateText build on it, so they agree on which day is today.
 */
#include "controls/dates/DateRoutines.h"

#include "common/session/zvInit.h"
#include "controls/dates/DateTimeText.h"
#include "platform/ui/Clock.h"

#include <QDateTime>

#include <cmath>

namespace zv {

QString FormatFMDateTime(const QString &format, TFMDate value)
{
    return FormatFMDateTime(format, value, QLocale());
}

QString FormatFMDateTime(const QString &format, TFMDate value, const QLocale &locale)
{
    const TDateTime dateTime = FMDateToDate(value);
    // A null date gives empty text, not a formatted day zero.
    if (dateTime == NULLDATE)
        return {};
    return FormatDateTime(format, dateTime, locale);
}

TDateTime SessionNow()
{
    const auto session = zvSession();
    if (session->ConnectionState() > 0)
        return TDateTime(session->ServerNow());
    return TDateTime::fromQDateTime(ui::clock().now());
}

TDateTime ServerToday()
{
    // The whole part is the day and the fraction the time, so 45000.75 becomes 45000.
    return TDateTime(std::trunc(SessionNow().value()));
}

TFMDate ServerFMToday()
{
    return DateToFMDate(ServerToday());
}

int DaysPerMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid year or month gives 0 days.
    if (year < 1 || month < 1 || month > 12)
        return 0;
    // February has 29 days in 2000 and 2024 but 28 in 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

TFMDate TextToFMDate(const QString &text)
{
    const auto session = zvSession();
    // The server does the parsing, so without a connection the result is 0.
    if (session->ConnectionState() <= 0)
        return 0;
    const QString reply = CallRPCStr(session, QStringLiteral("XANQMRPC STRTODAT"), {text, QStringLiteral("PTSX")});
    // The server writes its numbers with "." whatever the workstation's locale.
    return FMDateStrToFMDate(reply);
}

QString RelativeDateText(TDateTime value)
{
    // Truncating both sides first counts calendar days: from 23:00 to 01:00 the next day is 1,
    // giving "T+1".
    const qint64 days = qint64(std::trunc(value.value())) - qint64(std::trunc(ServerToday().value()));
    QString out = QStringLiteral("T");
    if (days > 0)
        out += u'+' + QString::number(days);
    else if (days < 0)
        out += QString::number(days);
    const QTime time = value.toQDateTime().time();
    // Midnight is left out, and seconds are ignored; 09:05 in two days gives "T+2@09:05".
    if (time.isValid() && (time.hour() != 0 || time.minute() != 0))
        out += QStringLiteral("@%1:%2")
                   .arg(time.hour(), 2, 10, QLatin1Char('0'))
                   .arg(time.minute(), 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace zv
