/*
 * Turns numbers into M's text form, settling zero and exactly held whole numbers first and leaving
 * the rest to numtext::layoutSignificant.
 */
#include "common/mstrings/CanonicNumber.h"

#include "common/mstrings/NumberText.h"
#include "platform/Error.h"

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
    // The limit is tested before the cast, so qint64 cannot overflow; 1000000000000001 keeps its
    // 16 digits here, which the 15-digit layout would round.
    if (std::fabs(value) <= kExactWholeLimit && std::trunc(value) == value)
        return QString::number(static_cast<qint64>(value));

    return numtext::layoutSignificant(value, kSignificantDigits, kLowestFixedExponent,
                                      kHighestFixedExponent, false);
}

} // namespace zv
