#include "Objects/tavZvDate/DateEntryText.h"

#include "Objects/tavZvDate/modMain.h"
#include "controls/dates/DateTimeText.h"
#include "platform/ui/Clock.h"

#include <QTime>

#include <cmath>

namespace KepTavZvDate {

namespace {

// A whole number written with ASCII digits only; -1 when it is none.
int number(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return -1;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    return text.toInt();
}

// The date part (up to the first blank) and the time part (the rest, trimmed).
void splitDateTime(const QString &text, QString *datePart, QString *timePart)
{
    *datePart = GetPiece(text, kBlank, 1);
    *timePart = text.mid(datePart->size()).trimmed();
}

} // namespace

int WindowYear(int yy)
{
    const int year = 2000 + yy;
    return year > zv::ui::clock().today().year() ? 1900 + yy : year;
}

bool TextToDateTime(const QString &text, zv::TDateTime *value)
{
    QString datePart;
    QString timePart;
    splitDateTime(text.trimmed(), &datePart, &timePart);
    const QChar separator = datePart.contains(u'/') ? u'/' : u'-';
    const QStringList pieces = datePart.split(separator);
    if (pieces.size() != 3)
        return false;
    const int month = number(pieces[0]);
    const int day = number(pieces[1]);
    int year = number(pieces[2]);
    if (month < 1 || day < 1 || year < 0)
        return false;
    if (pieces[2].size() <= 2)
        year = WindowYear(year);
    // The date type ends with the year 9999: "121026" as a year alone is no date.
    if (year > 9999)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    QTime time;
    if (!timePart.isEmpty() && !zv::TextToTime(timePart, time))
        return false;
    const zv::TDateTime result = zv::TDateTime::fromDate(date, time);
    if (result == zv::NULLDATE)
        return false;
    *value = result;
    return true;
}

DateEntryCheck CheckDateText(const QString &text, const DateEntryFlags &flags,
                             const std::function<QDate()> &referenceDay)
{
    DateEntryCheck check;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        check.outcome = DateEntryCheck::Accepted;
        return check;
    }
    QString datePart;
    QString timePart;
    splitDateTime(trimmed, &datePart, &timePart);
    if (flags.DateOnly && !timePart.isEmpty()) {
        check.outcome = DateEntryCheck::TimeNotPermitted;
        return check;
    }
    if (flags.RequireTime && timePart.isEmpty()) {
        check.outcome = DateEntryCheck::TimeRequired;
        return check;
    }

    const QString separator = datePart.contains(u'/') ? QStringLiteral("/") : QStringLiteral("-");
    QString month = GetPiece(datePart, separator, 1);
    QString day = GetPiece(datePart, separator, 2);
    QString year = GetPiece(datePart, separator, 3);
    enum { Full, MonthYear, YearAlone } form = Full;
    if (year.isEmpty() && !flags.ExactOnly) {
        if (!day.isEmpty()) {
            year = day;
            day = QStringLiteral("1");
            form = MonthYear;
        } else {
            year = month;
            month = QStringLiteral("1");
            day = QStringLiteral("1");
            form = YearAlone;
        }
    }
    if (number(month) < 1 || number(day) < 1 || number(year) < 1)
        return check;

    year = PadZeros(year, 2);
    if (year.size() == 2)
        year = QString::number(WindowYear(year.toInt()));
    year = PadZeros(year, 4);
    const QString timeSuffix = timePart.isEmpty() ? QString() : kBlank + timePart;
    const QString composed = PadZeros(month, 2) + u'/' + PadZeros(day, 2) + u'/' + year + timeSuffix;
    if (!TextToDateTime(composed, &check.value))
        return check;
    check.converted = true;

    if (flags.PastOnly) {
        const QDate reference = referenceDay();
        if (check.value.toQDateTime() >= QDateTime(reference.addDays(1), QTime(0, 0))) {
            check.outcome = DateEntryCheck::FutureDate;
            return check;
        }
    }
    check.outcome = DateEntryCheck::Accepted;
    switch (form) {
    case Full:
        check.normal = composed;
        break;
    case MonthYear:
        check.normal = PadZeros(month, 2) + u'/' + year + timeSuffix;
        break;
    case YearAlone:
        check.normal = year + timeSuffix;
        break;
    }
    return check;
}

QString DateFormText(const DateEntryFlags &flags)
{
    const QString form = flags.ExactOnly ? QStringLiteral("month/day/year, such as 12/25/2024")
                                         : QStringLiteral("month/day/year (12/25/2024), month/year (12/2024) or a year (2024)");
    return QStringLiteral("Type the date as %1, or pick it with the \"...\" button.").arg(form);
}

bool HasTimeOfDay(zv::TDateTime value)
{
    return value.value() - std::trunc(value.value()) != 0;
}

QString TimeText(zv::TDateTime value)
{
    const QTime time = value.toQDateTime().time();
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace KepTavZvDate
