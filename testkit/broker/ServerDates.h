#pragma once

#include <QDateTime>
#include <QString>

namespace zv::testkit {

// The server's reading of a typed date, as "XANQMRPC STRTODAT" answers it: the FileMan date
// (YYYMMDD, with ".HHMMSS" when a time was given, trailing zeros dropped), or "-1" for a
// text it cannot read. It reads T, T+n, T-n (days from today), NOW and N, mm/dd/yyyy,
// mm/dd/yy and mm/dd (also with "-"), mmddyy, and a month name with its day and an optional
// year ("JAN 5", "January 5, 2024"); each may be followed by "@" and a time: hh:mm, hhmm,
// hh, with "AM"/"PM", NOON or MID. Letter case does not count.
// Flags: "T" allows a time, "S" seconds in it, "P" takes a date without a year in the past;
// "X" (exact dates) is always met by these forms. Two digits of a year name the year within
// 80 years back and 20 ahead.
QString parseServerDate(const QString &text, const QString &flags, const QDateTime &now);

} // namespace zv::testkit
