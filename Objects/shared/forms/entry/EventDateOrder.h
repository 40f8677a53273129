#pragma once

#include <QStringView>

// The newest-first order of the entry lists' event dates, which may be partial.
namespace modShared {

// Negative when A comes before B in a newest-first list, 0 when they stand together. A day
// counts by itself; a month or a year ("06/2020", "2020") as the FileMan date it is stored as
// (its day or month 00), so it stands after the days of its month or year and before every
// older one. A time after the date is not looked at; a text that is no date comes last.
int CompareNewestFirst(QStringView A, QStringView B);

} // namespace modShared
