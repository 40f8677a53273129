#pragma once

#include <QString>
#include <QStringView>

namespace zv::numtext {

// Number texts that travel to and from the server: "." as decimal point whatever the
// locale, no thousands separators. Internal to zvCommon20.

// Strict reading: optional sign, digits with at most one ".", at least one digit, an optional
// exponent. No blanks, no hex, no "inf"/"nan". False (and *value untouched) otherwise.
bool parseFloat(QStringView text, long double *value);
inline bool parseFloat(QStringView text, double *value)
{
    long double v = 0;
    if (!parseFloat(text, &v))
        return false;
    *value = double(v);
    return true;
}

// Optional sign and decimal digits only; fails on overflow of 64 bits.
bool parseInt(QStringView text, qint64 *value);

// A finite, non-zero value's `precision` significant digits without trailing zeros: fixed
// while the first digit's decimal exponent lies in [lowest, highest], else d.dddE±x; tiny
// fixed values start "0." with `leadingZero`, "." without (as M writes them).
QString layoutSignificant(long double value, int precision, int lowestFixedExponent,
                          int highestFixedExponent, bool leadingZero);

// General format with at most `precision` significant digits and no trailing zeros; with
// `allowExponent` large and tiny values switch to the d.dddE±x form, else stay fixed.
QString formatGeneral(long double value, int precision, bool allowExponent);

} // namespace zv::numtext
