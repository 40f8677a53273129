/*
 * Turns cell texts into numbers and sortable date keys, and orders two date texts by those keys.
 * The small readers share one position in the text and move it forward past what they accept.
 * Their return value tells the parser whether the expected piece was there, and the parser gives
 * up with nullopt at the first mismatch. The pieces of a date meet in makeKey, which also refuses
 * days the calendar lacks.
 */
#include "platform/grid/GridCompare.h"

#include "platform/text/AsciiCase.h"

#include <QDate>

namespace zv::grid {

namespace {

// Only ASCII digits pass: QChar::isDigit would let in digits of other scripts, and the subtraction
// of u'0' in the callers would give wrong values for them.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads an unsigned run of digits at pos; returns the digit count (0 when none).
int readInt(QStringView s, qsizetype &pos, int &value, int maxDigits)
{
    int n = 0;
    value = 0;
    // Digits beyond maxDigits stay unread, so the caller meets them where it expects a separator
    // and refuses the text. The limit also keeps value from overflowing.
    while (pos < s.size() && n < maxDigits && isDigit(s[pos])) {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n;
}

void skipBlanks(QStringView s, qsizetype &pos)
{
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
}

int monthFromName(QStringView s)
{
    static const char16_t *const names[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                            u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
    if (s.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        // Three letters decide, so "Mar" and "MARCH" both give 3; parseDateKey then skips the
        // letters that are left.
        if (zv::text::asciiEqualsNoCase(s.first(3), QStringView(names[i], 3)))
            return i + 1;
    }
    return 0;
}

// Optional time after a date: "[ |@]hh:mm[:ss]" up to the end of the text.
bool readTime(QStringView s, qsizetype pos, int &seconds)
{
    seconds = 0;
    // A date without a time counts as midnight.
    if (pos >= s.size())
        return true;
    if (s[pos] != u' ' && s[pos] != u'@' && s[pos] != u'T')
        return false;
    ++pos;
    skipBlanks(s, pos);
    if (pos >= s.size())
        return true;
    int h = 0, m = 0, sec = 0;
    if (readInt(s, pos, h, 2) == 0)
        return false;
    if (pos < s.size() && s[pos] == u':') {
        ++pos;
        // The hour may have one digit, but minutes and seconds need two: "9:05" gives 9 * 3600 + 5
        // * 60 = 32700.
        if (readInt(s, pos, m, 2) != 2)
            return false;
        if (pos < s.size() && s[pos] == u':') {
            ++pos;
            if (readInt(s, pos, sec, 2) != 2)
                return false;
        }
    }
    skipBlanks(s, pos);
    // Hour 24 passes: "24:00" gives 86400 seconds, the same key as midnight of the next day.
    if (pos != s.size() || h > 24 || m > 59 || sec > 59)
        return false;
    seconds = h * 3600 + m * 60 + sec;
    return true;
}

std::optional<qint64> makeKey(int y, int mo, int d, int secs)
{
    const QDate date(y, mo, d);
    // QDate refuses dates such as 02/30 or month 13, so the readers need not check these ranges.
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay() * 86400 + secs;
}

} // namespace

std::optional<double> parseNumber(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (n == 0 || n > 40)
        return std::nullopt;
    bool negative = false;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    double value = 0;
    int digits = 0;
    while (i < n && isDigit(s[i])) {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && isDigit(s[i])) {
            value += (s[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
            ++digits;
        }
    }
    // Leftover text ("12 ", "1e5") is refused, and so are a lone sign or point, which leave digits
    // at 0. Blanks are not trimmed here, unlike in parseDateKey.
    if (i != n || digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> parseDateKey(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty() || s.size() > 40)
        return std::nullopt;
    qsizetype pos = 0;
    int a = 0, b = 0, c = 0, secs = 0;
    if (isDigit(s[0])) {
        const int firstDigits = readInt(s, pos, a, 4);
        // Digits alone, such as "2005", are no date; the test also guards the reads of s[pos]
        // below.
        if (pos >= s.size())
            return std::nullopt;
        if (firstDigits == 4 && s[pos] == u'-') {
            // yyyy-mm-dd
            ++pos;
            if (readInt(s, pos, b, 2) == 0 || pos >= s.size() || s[pos] != u'-')
                return std::nullopt;
            ++pos;
            if (readInt(s, pos, c, 2) == 0 || !readTime(s, pos, secs))
                return std::nullopt;
            return makeKey(a, b, c, secs);
        }
        if (firstDigits <= 2 && s[pos] == u'/') {
            // mm/dd/yyyy (two-digit years pivot at 50)
            ++pos;
            if (readInt(s, pos, b, 2) == 0 || pos >= s.size() || s[pos] != u'/')
                return std::nullopt;
            ++pos;
            const int yearDigits = readInt(s, pos, c, 4);
            if (yearDigits != 4 && yearDigits != 2)
                return std::nullopt;
            // 49 becomes 2049 and 50 becomes 1950.
            if (yearDigits == 2)
                c += c < 50 ? 2000 : 1900;
            if (!readTime(s, pos, secs))
                return std::nullopt;
            return makeKey(c, a, b, secs);
        }
        return std::nullopt;
    }
    // MON DD, YYYY / MON DD,YYYY with an optional time
    const int month = monthFromName(s);
    if (month == 0)
        return std::nullopt;
    pos = 3;
    while (pos < s.size() && s[pos].isLetter())
        ++pos;
    skipBlanks(s, pos);
    if (readInt(s, pos, b, 2) == 0)
        return std::nullopt;
    if (pos < s.size() && s[pos] == u',')
        ++pos;
    skipBlanks(s, pos);
    if (readInt(s, pos, c, 4) != 4 || !readTime(s, pos, secs))
        return std::nullopt;
    return makeKey(c, month, b, secs);
}

int compareDates(QStringView a, QStringView b)
{
    const auto da = parseDateKey(a);
    const auto db = parseDateKey(b);
    // Keys are compared rather than subtracted, since a 64-bit difference need not fit the int
    // result.
    if (da && db)
        return *da < *db ? -1 : (*da > *db ? 1 : 0);
    if (da || db)
        return da ? 1 : -1;
    const int c = zv::text::asciiCompareNoCase(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace zv::grid
