/*
 * Reads a typed volume and moves it up or down by a fixed step within a limit. VolumeUp and
 * VolumeDown read the text with VolumeValue and write the result with VolumeText, both in the C
 * locale, so the decimal sign is a point on any system.
 */
#include "Objects/vaccination/VolumeText.h"

#include <QLocale>

#include <cmath>

namespace zvVaccination {

namespace {

constexpr double Step = 0.05;
constexpr double Most = 5.0;

// Digits and one "." from the start of the text, leading blanks skipped.
QString leadingNumber(const QString &Text)
{
    QString number;
    bool point = false;
    // Reading stops at the first character that does not fit: "1.2.3" gives "1.2" and "0.5 ml"
    // gives "0.5". The limit of 128 keeps out digits of other scripts, which isDigit accepts.
    for (const QChar c : QStringView(Text).trimmed()) {
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    return number;
}

} // namespace

double VolumeValue(const QString &Text)
{
    const QString number = leadingNumber(Text);
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

bool IsVolumeNumber(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    const QString number = leadingNumber(trimmed);
    // Equal lengths mean that nothing was left over: "0.5" passes, "0.5 ml" does not.
    return !number.isEmpty() && number != QLatin1String(".") && number.size() == trimmed.size();
}

QString VolumeText(double Value)
{
    // Fifteen significant digits hide the binary remainder of the steps (0.1 + 0.05).
    return QLocale::c().toString(Value, 'g', 15);
}

QString VolumeUp(const QString &Text)
{
    const double next = VolumeValue(Text) + Step;
    // The small margin lets 4.95 still step up to 5 if the sum lands a hair above it. A step
    // beyond the limit, as from 4.98, returns the text untouched.
    if (next > Most + 1e-9)
        return Text;
    return VolumeText(next);
}

QString VolumeDown(const QString &Text)
{
    const double value = VolumeValue(Text);
    // At one step or less the volume is cleared: "0.1" goes to "0.05", and "0.05" to an empty text
    // rather than "0".
    if (value > Step + 1e-9)
        return VolumeText(value - Step);
    return {};
}

} // namespace zvVaccination
