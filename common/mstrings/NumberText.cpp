#include "common/mstrings/NumberText.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace zv::numtext {

namespace {

// A decimal of at most this many digits is held exactly as a whole number, and so is 10 to
// the power of its decimals up to kExactPowers: their quotient, rounded once by the division,
// is the correctly rounded value from_chars gives. (18 digits and 10^22 for a double's 53
// bits; the x87 extended type holds more, its 64 bits 10^27.)
constexpr int kLongDoubleBits = std::numeric_limits<long double>::digits;
constexpr int kExactDigits = kLongDoubleBits >= 64 ? 19 : 15;
constexpr int kExactPowers = kLongDoubleBits >= 64 ? 27 : 22;

long double powerOfTen(int exponent)
{
    long double power = 1;
    for (int k = 0; k < exponent; ++k)
        power *= 10; // exact up to kExactPowers
    return power;
}

} // namespace

bool parseFloat(QStringView text, long double *value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == u'-';
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    qsizetype decimals = 0;
    quint64 whole = 0; // the digits as one number, while it is exact
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (digits <= kExactDigits)
                whole = whole * 10 + (c - u'0');
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i == n && digits <= kExactDigits && decimals <= kExactPowers) {
        // A FileMan date and most numbers: no text to copy and no general conversion.
        const long double v = decimals ? static_cast<long double>(whole) / powerOfTen(int(decimals))
                                       : static_cast<long double>(whole);
        *value = negative ? -v : v;
        return true;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
            ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;

    // Everything left is ASCII, so a byte copy is exact; from_chars never reads the locale.
    QVarLengthArray<char, 64> buf;
    const qsizetype start = (text[0] == u'+') ? 1 : 0;
    buf.reserve(n - start);
    for (qsizetype k = start; k < n; ++k)
        buf.append(char(text[k].unicode()));
    long double v = 0;
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (ec != std::errc() || end != buf.data() + buf.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseInt(QStringView text, qint64 *value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return false;
    quint64 acc = 0;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const quint64 d = c - u'0';
        if (acc > (limit - d) / 10)
            return false;
        acc = acc * 10 + d;
    }
    *value = negative ? qint64(0 - acc) : qint64(acc);
    return true;
}

QString layoutSignificant(long double value, int precision, int lowestFixedExponent,
                          int highestFixedExponent, bool leadingZero)
{
    // Let to_chars do the rounding to `precision` digits, then lay the digits out ourselves.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   precision - 1);
    const char *p = buf;
    const char *end = res.ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QVarLengthArray<char, 32> digits;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits.append(*p);
    }
    int exponent = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.removeLast();

    QString out;
    if (negative)
        out += u'-';
    if (exponent < lowestFixedExponent || exponent > highestFixedExponent) {
        out += QChar::fromLatin1(digits[0]);
        if (digits.size() > 1) {
            out += u'.';
            for (qsizetype k = 1; k < digits.size(); ++k)
                out += QChar::fromLatin1(digits[k]);
        }
        out += u'E';
        out += QString::number(exponent);
        return out;
    }
    if (exponent >= 0) {
        for (int k = 0; k <= exponent; ++k)
            out += k < digits.size() ? QChar::fromLatin1(digits[k]) : QChar(u'0');
        if (digits.size() > exponent + 1) {
            out += u'.';
            for (qsizetype k = exponent + 1; k < digits.size(); ++k)
                out += QChar::fromLatin1(digits[k]);
        }
        return out;
    }
    out += leadingZero ? QStringLiteral("0.") : QStringLiteral(".");
    for (int k = 0; k < -exponent - 1; ++k)
        out += u'0';
    for (char c : digits)
        out += QChar::fromLatin1(c);
    return out;
}

QString formatGeneral(long double value, int precision, bool allowExponent)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    if (!allowExponent)
        return layoutSignificant(value, precision, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max(), true);
    return layoutSignificant(value, precision, -5, precision - 1, true);
}

} // namespace zv::numtext
