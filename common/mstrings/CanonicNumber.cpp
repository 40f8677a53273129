#include "common/mstrings/CanonicNumber.h"

#include "platform/Error.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace zv {
namespace {

constexpr int kSignificantDigits = 15;
constexpr long double kExactWholeLimit = 9007199254740992.0L; // 2^53
constexpr int kLowestFixedExponent = -43;
constexpr int kHighestFixedExponent = 46;

} // namespace

QString CanonicNumber(qint64 value)
{
    return QString::number(value);
}

QString CanonicNumber(long double value)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("A number that is not finite cannot be sent to the server."));
    if (value == 0)
        return QStringLiteral("0");
    if (std::fabs(value) <= kExactWholeLimit && std::trunc(value) == value)
        return QString::number(static_cast<qint64>(value));

    // to_chars rounds to the digits kept; the layout is M's own.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   kSignificantDigits - 1);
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
    if (exponent < kLowestFixedExponent || exponent > kHighestFixedExponent) {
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
    out += u'.';
    for (int k = 0; k < -exponent - 1; ++k)
        out += u'0';
    for (char c : digits)
        out += QChar::fromLatin1(c);
    return out;
}

} // namespace zv
