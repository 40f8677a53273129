/*
 * Turns the text of an event date, full or partial, into a FileMan date or into the first and last
 * day it covers. All readings go through readParts, where a month or day left out arrives as 0.
 * EventDateWithin builds on the first and last day to test a listed date against a sent one.
 */
#include "Objects/vaccination/EventDate.h"

#include "common/dates/EntryDate.h"

namespace zvVaccination {

namespace {

// The date box's own reading, partial dates allowed: what the box takes is read alike here.
bool readParts(const QString &Text, zv::EntryDate &out)
{
    const std::optional<zv::EntryDate> date = zv::ReadEntryDate(QStringView(Text).trimmed(), true);
    if (date)
        out = *date;
    return date.has_value();
}

} // namespace

QString EventDateToFMDate(const QString &DateText)
{
    zv::EntryDate parts;
    if (!readParts(DateText, parts))
        return {};
    return zv::EntryDateToFMDate(parts);
}

QDate EventDateFirstDay(const QString &DateText)
{
    zv::EntryDate parts;
    if (!readParts(DateText, parts))
        return {};
    return QDate(parts.year, parts.month ? parts.month : 1, parts.day ? parts.day : 1);
}

} // namespace zvVaccination

namespace zvVaccination {

QDate EventDateLastDay(const QString &DateText)
{
    zv::EntryDate parts;
    if (!readParts(DateText, parts))
        return {};
    if (parts.day)
        return QDate(parts.year, parts.month, parts.day);
    // The first of the next month less one day finds the month's end, leap years included:
    // "02/2024" goes to 03/01/2024, then back to 02/29/2024.
    if (parts.month)
        return QDate(parts.year, parts.month, 1).addMonths(1).addDays(-1);
    return QDate(parts.year, 12, 31);
}

bool EventDateWithin(const QString &Recorded, const QString &Sent)
{
    const QString recorded = Recorded.trimmed().section(QLatin1Char(' '), 0, 0);
    const QDate day = EventDateFirstDay(recorded);
    const QDate first = EventDateFirstDay(Sent);
    // Without two dates there is no range to test, so the texts must match exactly.
    if (!day.isValid() || !first.isValid())
        return recorded == Sent.trimmed();
    return day >= first && day <= EventDateLastDay(Sent);
}

} // namespace zvVaccination
