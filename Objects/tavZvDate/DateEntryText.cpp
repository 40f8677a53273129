#include "Objects/tavZvDate/DateEntryText.h"

#include "Objects/tavZvDate/modMain.h"
#include "common/dates/EntryDate.h"
#include "controls/dates/DateTimeText.h"

#include <QTime>

#include <cmath>

namespace KepTavZvDate {

namespace {

// The date part (up to the first blank) and the time part (the rest, trimmed).
void splitDateTime(const QString &text, QString *datePart, QString *timePart)
{
    *datePart = GetPiece(text, kBlank, 1);
    *timePart = text.mid(datePart->size()).trimmed();
}

} // namespace

bool TextToDateTime(const QString &text, zv::TDateTime *value)
{
    QString datePart;
    QString timePart;
    splitDateTime(text.trimmed(), &datePart, &timePart);
    const QChar separator = datePart.contains(u'/') ? u'/' : u'-';
    if (datePart.count(separator) != 2)
        return false;
    // The date box's one reading of a day: what it takes as the user types is what it takes on
    // leaving, and what the forms store.
    const std::optional<zv::EntryDate> date = zv::ReadEntryDate(datePart, false);
    if (!date)
        return false;
    QTime time;
    if (!timePart.isEmpty() && !zv::TextToTime(timePart, time))
        return false;
    const zv::TDateTime result = zv::TDateTime::fromDate(QDate(date->year, date->month, date->day), time);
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

    // The forms read the box's value with this same reading: what the box takes, they store.
    const std::optional<zv::EntryDate> date = zv::ReadEntryDate(datePart, !flags.ExactOnly);
    if (!date) {
        // Too many digits for a year are no year (digits alone, "121026", mean no date); an
        // early one is a date the box cannot take, and the refusal says so.
        const std::optional<int> year = zv::EntryDateYear(datePart, !flags.ExactOnly);
        if (year && *year < zv::EntryDateFirstYear) {
            check.outcome = DateEntryCheck::EarlyYear;
            check.year = *year;
        }
        return check;
    }
    const QString timeSuffix = timePart.isEmpty() ? QString() : kBlank + timePart;
    const zv::EntryDate firstDay{date->year, date->month ? date->month : 1, date->day ? date->day : 1};
    if (!TextToDateTime(zv::EntryDateText(firstDay) + timeSuffix, &check.value))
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
    check.normal = zv::EntryDateText(*date) + timeSuffix;
    return check;
}

QString EarlyYearText(int Year)
{
    return QStringLiteral("The year %1 lies before %2: dates before %2 cannot be entered.").arg(Year).arg(zv::EntryDateFirstYear);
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
