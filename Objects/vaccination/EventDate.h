#pragma once

#include <QDate>
#include <QString>

// Event dates of the entry forms, which may be partial: "05/2024" or "2024", read as the date
// box reads them (zv::ReadEntryDate).
namespace zvVaccination {

// The FileMan date of a full or partial date text: month and year give day 00, a year alone
// month and day 00 ("05/2024" -> "3240500", "2024" -> "3240000"); "" for an empty text and
// for one that is no date.
QString EventDateToFMDate(const QString &DateText);
// The first day a full or partial date text stands for; invalid for an empty text or one
// that is no date.
QDate EventDateFirstDay(const QString &DateText);
// The last day it stands for (the month's or the year's for a partial date).
QDate EventDateLastDay(const QString &DateText);
// Whether the date a list shows for an entry (a date text, a time after a blank aside) lies in
// the day, month or year Sent stands for; texts that are no dates must be equal.
bool EventDateWithin(const QString &Recorded, const QString &Sent);

} // namespace zvVaccination
