/*
 * Derives entry texts, the selection group and the column count from record text and stored
 * values. The functions keep no state between calls; ColumnCountOf builds on NumericValue, so a
 * value without a leading number counts as 0 and ends as one column.
 */
#include "Objects/tavItems/SuperBillText.h"

#include "Objects/shared/SharedText.h"
#include "common/mstrings/Delimiters.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace KepTavItems {
namespace {

using zv::caret;

} // namespace

double NumericValue(const QString &Text)
{
    qsizetype i = 0;
    while (i < Text.size() && Text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < Text.size() && (Text.at(i) == QLatin1Char('-') || Text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < Text.size()) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        ++i;
    }
    bool ok = false;
    // The scan stops at a second point, so "1.5.2" gives 1.5; a lone "-" fails to convert and
    // gives 0.
    const double value = QLocale::c().toDouble(Text.mid(start, i - start), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

int AgeSexGroup(double Age, const QString &Sex)
{
    const bool male = Sex == QLatin1String("M");
    // The limits must stay in ascending order: age 13 fails the first two tests and lands in 3 or
    // 4.
    if (Age < 3)
        return 1;
    if (Age < 13)
        return 2;
    if (Age < 18)
        return male ? 3 : 4;
    if (Age < 65)
        return male ? 5 : 6;
    return male ? 7 : 8;
}

QString ItemText(const QString &Record, bool Description, bool Code, bool Rank)
{
    QString text = modShared::GetPiece(Record, caret, Description ? 11 : 4);
    // The fallback must come before the prefixes, which would leave the text non-empty.
    if (text.isEmpty())
        text = modShared::GetPiece(Record, caret, 3);
    if (Code)
        text = modShared::GetPiece(Record, caret, 2) + QStringLiteral(" - ") + text;
    if (Rank)
        text = modShared::GetPiece(Record, caret, 8) + QStringLiteral(": ") + text;
    return text;
}

qint16 ColumnCountOf(const QString &Value)
{
    const double value = NumericValue(Value);
    // Far outside the 16-bit range is as far outside 1 to 9 as its edge.
    const double held = std::clamp(value, -32768.0, 32767.0);
    // lround takes halves away from zero, so "2.5" gives 3.
    return modShared::Clamp(qint16(std::lround(held)), 1, 9);
}

} // namespace KepTavItems
