#pragma once

#include "common/dates/DateFunctions.h"

#include <QDate>
#include <QString>

#include <functional>

// How the date entry control reads, checks and writes its texts. Dates are month/day/year
// throughout, never the locale's order.
namespace KepTavZvDate {

struct DateEntryFlags
{
    bool DateOnly = true;
    bool RequireTime = false;
    bool ExactOnly = true;
    bool PastOnly = false;
};

struct DateEntryCheck
{
    enum Outcome { Accepted, Invalid, TimeNotPermitted, TimeRequired, FutureDate, EarlyYear };
    Outcome outcome = Invalid;
    int year = 0;            // the year written, for EarlyYear (before any a FileMan date holds)
    QString normal;          // the normal form of an accepted text
    bool converted = false;  // value holds the text's date (also when a later check refused it)
    zv::TDateTime value;     // a partial date is the first day of its month or year
};

// Month/day/year as zv::ReadEntryDate reads it, with exactly two separators, then an optional
// time ("14:05", "2:05 PM"). False for anything else, and for dates that do not exist.
bool TextToDateTime(const QString &text, zv::TDateTime *value);

// The date entry rules on a text: an empty text passes; a time part against DateOnly and
// RequireTime; the date as zv::ReadEntryDate reads it (month/year and a year alone too unless
// ExactOnly); the reference day (asked only under PastOnly) against dates after it.
DateEntryCheck CheckDateText(const QString &text, const DateEntryFlags &flags,
                             const std::function<QDate()> &referenceDay);

// Why the box refuses a date of Year, a year before the first it takes.
QString EarlyYearText(int Year);

// How a date is typed in a box under these flags, for the texts that tell the user: the box
// reads month/day/year (and month/year or a year when partial dates are allowed), never
// relative dates such as "T-3".
QString DateFormText(const DateEntryFlags &flags);

// Whether the value carries a time of day (midnight does not count).
bool HasTimeOfDay(zv::TDateTime value);
// "2:05 PM": the hour on the 12-hour clock without a leading zero, no seconds.
QString TimeText(zv::TDateTime value);

} // namespace KepTavZvDate
