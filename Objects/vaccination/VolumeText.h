#pragma once

#include <QString>

// The volume box of the vaccination form: a number of millilitres typed with "." as the
// decimal point whatever the locale, stepped by 0.05 up to 5.
namespace zvVaccination {

// The number at the start of the text (digits with at most one "."), 0 when there is none.
double VolumeValue(const QString &Text);
// Whether the trimmed text is a whole number, as the server reads it: digits with at most
// one ".", at least one digit.
bool IsVolumeNumber(const QString &Text);
// The text after one step up: unchanged when it would pass 5.
QString VolumeUp(const QString &Text);
// The text after one step down: empty once the value is 0.05 or less.
QString VolumeDown(const QString &Text);
// A value as the box shows it: "." decimal point, no trailing zeros ("0.15", "5").
QString VolumeText(double Value);

} // namespace zvVaccination
