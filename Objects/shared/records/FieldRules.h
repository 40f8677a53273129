#pragma once

#include <QString>

// How a field a visit save sent compares with what a record read back holds (zv::SameValue
// rules beside zv::SameText and zv::SameNumber), for the save arguments' field lists.
namespace modShared {

// The same date once read: a day (MM/DD/YYYY), a month (MM/YYYY), a year (YYYY) or a FileMan
// date (its time aside, a month or day 00 for a partial one). A day is no month or year, so
// 05/20/2015 and 05/2015 differ. Texts that are no date compare as text; both empty is the same.
bool SameEntryDate(const QString &Sent, const QString &Held);

// Two narratives the same once stored: what the argument cleaning takes out ("^", line breaks),
// blanks around them and letter case do not count.
bool SameNarrative(const QString &Sent, const QString &Held);

} // namespace modShared
