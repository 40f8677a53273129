#pragma once

#include "common/zvCommonExport.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

// A date as the entry forms' date box takes it and the forms store it: a day, or, where partial
// dates are allowed, a month or a year. The box and the forms' readers of its value share this
// one reading, so a text the box takes is a text the form can store.
struct EntryDate
{
    int year = 0;
    int month = 0; // 0: the whole year
    int day = 0;   // 0: the whole month

    friend bool operator==(const EntryDate &, const EntryDate &) = default;
};

// The years a FileMan date holds: before 1701 it has no year, and the date type ends with 9999.
inline constexpr int EntryDateFirstYear = 1701;
inline constexpr int EntryDateLastYear = 9999;

// Reads month/day/year with "/" or "-" between (what follows a third separator is ignored);
// with Partial also month/year and a year alone. A one- or two-digit year is windowed
// (EntryDateWindowYear), a longer one taken as written; the day must exist, and the year must be
// one a FileMan date holds (after 1700, at most 9999). Nothing for any other text, blanks and
// times included.
ZV_COMMON_EXPORT std::optional<EntryDate> ReadEntryDate(QStringView Text, bool Partial);

// The year of a text written in one of the forms ReadEntryDate reads (windowed as it windows
// one), whether or not the year is one it takes, so that a refusal can say that the year is the
// reason; nothing for a text in no such form.
ZV_COMMON_EXPORT std::optional<int> EntryDateYear(QStringView Text, bool Partial);

// A two-digit year: 2000 + yy, or 1900 + yy when that would lie after the current year of the
// clock in force.
ZV_COMMON_EXPORT int EntryDateWindowYear(int yy);

// "MM/DD/YYYY", "MM/YYYY" or "YYYY".
ZV_COMMON_EXPORT QString EntryDateText(const EntryDate &Date);

// The FileMan date: (year - 1700) * 10000 + month * 100 + day, a partial date with month or day
// 00 ("05/2024" -> "3240500").
ZV_COMMON_EXPORT QString EntryDateToFMDate(const EntryDate &Date);

} // namespace zv
