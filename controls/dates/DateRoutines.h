#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/zvControlsExport.h"

#include <QLocale>
#include <QString>

#include <cmath>

// The date routines behind the date controls. Typed dates are never parsed here: the server
// reads them, so every relative form it knows ("T+3", "NOW", "T-1@14:00") works alike.
namespace zv {

// The text whose height sizes the date boxes: capitals and letters reaching below the line.
inline const QString DateBoxMeasureText = QStringLiteral("BEFHILMSTVWXZfgjmpqtyk");

// The FileMan date written with a picture format (FormatDateTime); empty when it is no date
// (0, impossible, or imprecise with month or day 0).
ZV_CONTROLS_EXPORT QString FormatFMDateTime(const QString &format, TFMDate value);
ZV_CONTROLS_EXPORT QString FormatFMDateTime(const QString &format, TFMDate value, const QLocale &locale);

// The server's date and time while the shared session is connected, else the workstation's
// clock; the session layer's error when there is no session at all.
ZV_CONTROLS_EXPORT TDateTime SessionNow();
ZV_CONTROLS_EXPORT TDateTime ServerToday();
ZV_CONTROLS_EXPORT TFMDate ServerFMToday();

// Days of the month, February by the leap-year rule; 0 for a year below 1 or a month outside 1-12.
ZV_CONTROLS_EXPORT int DaysPerMonth(int year, int month);

// Typed text as the server reads it ("XANQMRPC STRTODAT" with the flags "PTSX"): a FileMan
// date, or 0 or less for text it rejects. 0 without a connected session, with no call made.
ZV_CONTROLS_EXPORT TFMDate TextToFMDate(const QString &text);

// "T", "T+7", "T-30@08:15": whole days from the server's today, and the hour and minute when
// they are not 00:00.
ZV_CONTROLS_EXPORT QString RelativeDateText(TDateTime value);

// Whether a FileMan date carries a time.
inline bool FMDateHasTime(TFMDate value)
{
    return value - std::floor(value) > 0;
}

} // namespace zv
