#pragma once

#include "common/zvCommonExport.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cmath>

namespace zv {

// FileMan date: yyymmdd.hhmmss, yyy = year - 1700. Month or day 00 marks an imprecise date,
// .24 is midnight at the end of the day, 0 is no date.
using TFMDate = double;

// A date-time as days since 30 December 1899 00:00, the fraction the time of day (a
// fraction of 0 means a date without time). Before that day the value is negative and the
// time counts away from zero (-1.25 is 29 December 1899 06:00). A type of its own so that
// a FileMan number is never taken for one.
class ZV_COMMON_EXPORT TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : m_value(value) {}

    constexpr double value() const { return m_value; }
    // Days on a straight line (whole days plus the time of day), for differences and order.
    double linearDays() const
    {
        const double day = std::trunc(m_value);
        return m_value >= 0 ? m_value : 2 * day - m_value;
    }

    // Conversions to and from Qt's date-time (local time, to the millisecond). An invalid
    // QDateTime gives NULLDATE; NULLDATE or a value outside the years 1-9999 gives an
    // invalid QDateTime.
    static TDateTime fromQDateTime(const QDateTime &dateTime);
    static TDateTime fromDate(QDate date, QTime time = QTime());
    QDateTime toQDateTime() const;
    QDate toQDate() const { return toQDateTime().date(); }
    // The same date and time of day under another time spec: Qt::UTC keeps them as written,
    // with no time-zone lookup, even inside a daylight-saving gap (for showing them).
    QDateTime toQDateTime(Qt::TimeSpec spec) const;

    friend constexpr bool operator==(TDateTime, TDateTime) = default;

private:
    double m_value = 0;
};

// No date: what every conversion to a date-time returns when it fails.
inline constexpr TDateTime NULLDATE{-999999999.0};
// A date-time whose fraction is at most this (but not 0) is FileMan time .24 of the day
// before: midnight at the end of that day.
inline constexpr double MidnightMarker = 1e-9;

ZV_COMMON_EXPORT TFMDate DateToFMDate(TDateTime value);
ZV_COMMON_EXPORT QString DateToFMDateStr(TDateTime value);
ZV_COMMON_EXPORT TDateTime FMDateToDate(TFMDate value);
// FileMan date texts always use "." as decimal point, whatever the locale; 0 is "".
ZV_COMMON_EXPORT QString FMDateToFMDateStr(TFMDate value);
ZV_COMMON_EXPORT TDateTime FMDateStrToDate(QStringView text);
ZV_COMMON_EXPORT TFMDate FMDateStrToFMDate(QStringView text);
ZV_COMMON_EXPORT QString FMDateToStr(TDateTime value, bool asFileMan);

// "dd-mmm-yyyy", or "dd-mmm-yyyy hh:nn" when the value carries a time; empty for no date.
ZV_COMMON_EXPORT QString DefaultDateFormat(TDateTime value);
ZV_COMMON_EXPORT QString DefaultDateFormat(TFMDate value);
ZV_COMMON_EXPORT QString DefaultDateFormat(QStringView fmDateText);
ZV_COMMON_EXPORT QString FMFormatDate(QStringView fmDateText);

// Age from a birth date to today on the clock in force: "6 days", "1 week", "11 months",
// or for a year and more just the years ("45"); empty for no date.
ZV_COMMON_EXPORT QString FormatAge(TDateTime birthDate);
ZV_COMMON_EXPORT QString FormatAge(TFMDate birthDate);
ZV_COMMON_EXPORT QString FormatAge(QStringView fmDateText);

// YYYYMMDDHHMMSS with optional milliseconds; what follows (a zone offset) is ignored.
ZV_COMMON_EXPORT TDateTime HL7DateToDate(QStringView text);
// $HOROLOG "days,seconds"; day 0 is 31 December 1840.
ZV_COMMON_EXPORT TDateTime HODateToDate(QStringView text);

// A typed date in the locale's short format or as dd-mmm-yyyy [time]; never a plain number.
ZV_COMMON_EXPORT bool IsDate(QStringView text, TDateTime &value);

} // namespace zv
