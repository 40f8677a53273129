#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/zvControlsExport.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// Date and time texts in the workstation's picture formats ("dd-mmm-yyyy hh:nn").
namespace zv {

// The value written with a picture format: d dd ddd dddd, m mm mmm mmmm (minutes right after
// an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm and a/p, text in quotes; letters in any
// case, anything else copied. Names follow the locale. Empty for NULLDATE.
ZV_CONTROLS_EXPORT QString FormatDateTime(QStringView format, TDateTime value);
// The same with the names of locale: QLocale::c() for text the server reads ("Jan", "Mon").
ZV_CONTROLS_EXPORT QString FormatDateTime(QStringView format, TDateTime value, const QLocale &locale);

// The date part of a picture format: everything before its first time specifier, without
// the blanks and separators that led up to it. "dd-mmm-yyyy hh:nn" gives "dd-mmm-yyyy"; a
// format without a date part comes back unchanged.
ZV_CONTROLS_EXPORT QString DatePartOfFormat(QStringView format);

// A typed time: hours[:minutes[:seconds]] with an optional AM/PM (or A/P) after it, blanks
// around it allowed. False for anything else (an hour above 23, or outside 1-12 with AM/PM;
// minutes or seconds above 59).
ZV_CONTROLS_EXPORT bool TextToTime(QStringView text, QTime &time);

} // namespace zv
