#include "common/mstrings/Compare.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/NumberText.h"
#include "common/mstrings/ScanText.h"
#include "platform/Error.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

namespace {

// One value of a subscript list as it stands in the text: the inside of the quotes
// (with "" still doubled when `escaped`) or the unquoted run.
struct RawSubscript
{
    QStringView raw;
    bool escaped = false;
};

RawSubscript nextSubscript(QStringView list, qsizetype &pos)
{
    const qsizetype n = list.size();
    const char16_t *s = list.utf16();
    while (pos < n && s[pos] >= 1 && s[pos] <= 32)
        ++pos;
    RawSubscript v;
    if (pos < n && s[pos] == u'"') {
        const qsizetype start = ++pos;
        while (true) {
            const qsizetype q = scan::findChar(s, pos, n, u'"');
            if (q < 0) {
                v.raw = list.sliced(start);
                pos = n;
                break;
            }
            if (q + 1 < n && s[q + 1] == u'"') {
                v.escaped = true;
                pos = q + 2;
                continue;
            }
            v.raw = list.sliced(start, q - start);
            pos = q + 1;
            break;
        }
    } else {
        const qsizetype start = pos;
        while (pos < n && s[pos] > 32 && s[pos] != u',')
            ++pos;
        v.raw = list.sliced(start, pos - start);
    }
    const qsizetype comma = scan::findChar(s, pos, n, u',');
    pos = comma < 0 ? n : comma + 1;
    return v;
}

QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        out += raw[i];
        if (raw[i] == u'"' && i + 1 < raw.size() && raw[i + 1] == u'"')
            ++i;
    }
    return out;
}

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The server's canonic number form: no leading zero (0 alone excepted), no "-0", no
// trailing zero or point after a point, no "+", blanks or exponent. Anything else, 007 or
// 1E5 included, is a string to the server and collates as one.
bool isCanonicNumber(QStringView s, long double *value)
{
    const qsizetype n = s.size();
    if (n == 0)
        return false;
    const QChar c0 = s[0];
    if (!isDigit(c0) && c0 != u'-' && c0 != u'.')
        return false;
    qsizetype i = c0 == u'-' ? 1 : 0;
    const qsizetype intStart = i;
    while (i < n && isDigit(s[i]))
        ++i;
    const qsizetype intLen = i - intStart;
    if (intLen > 0 && s[intStart] == u'0' && !(n == 1))
        return false;
    if (i < n) {
        if (s[i] != u'.')
            return false;
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i != n || i == fracStart || s[n - 1] == u'0')
            return false;
    } else if (intLen == 0) {
        return false;
    }
    return numtext::parseFloat(s, value);
}

int compareNumbers(long double a, long double b)
{
    if (a == b)
        return 0;
    if (std::fabs(a - b) <= 1e-16L * std::max(std::fabs(a), std::fabs(b)))
        return 0;
    return a < b ? -1 : 1;
}

int compareSubscripts(QStringView a, QStringView b)
{
    const int order = a.compare(b);
    if (order == 0)
        return 0;
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    long double va = 0;
    long double vb = 0;
    const bool na = isCanonicNumber(a, &va);
    const bool nb = isCanonicNumber(b, &vb);
    if (na && nb)
        return compareNumbers(va, vb);
    if (na)
        return -1;
    if (nb)
        return 1;
    return order < 0 ? -1 : 1;
}

int compareSubscripts(const RawSubscript &a, const RawSubscript &b)
{
    if (!a.escaped && !b.escaped)
        return compareSubscripts(a.raw, b.raw);
    const QString ua = a.escaped ? unescape(a.raw) : QString();
    const QString ub = b.escaped ? unescape(b.raw) : QString();
    return compareSubscripts(a.escaped ? QStringView(ua) : a.raw,
                             b.escaped ? QStringView(ub) : b.raw);
}

inline bool startsString(const char16_t *s, qsizetype pos, qsizetype n)
{
    // Inside quotes, a first character that no canonic number can begin with.
    if (pos + 1 >= n || s[pos] != u'"')
        return false;
    const char16_t c = s[pos + 1];
    return c != u'"' && c != u'-' && c != u'.' && !(c >= u'0' && c <= u'9');
}

// Both values quoted strings that cannot be numbers: compare them character by character as
// they stand, stopping at the first difference, so long lists are not read in full. Returns
// the order, or 0 with both positions moved past their values when they are equal.
int compareQuotedStrings(const char16_t *a, qsizetype &pa, qsizetype na, const char16_t *b,
                         qsizetype &pb, qsizetype nb)
{
    qsizetype i = pa + 1;
    qsizetype j = pb + 1;
    while (true) {
        // Next character of each value, or -1 at its end (closing quote or end of text).
        int ca = -1;
        if (i < na) {
            if (a[i] != u'"')
                ca = a[i];
            else if (i + 1 < na && a[i + 1] == u'"')
                ca = u'"';
        }
        int cb = -1;
        if (j < nb) {
            if (b[j] != u'"')
                cb = b[j];
            else if (j + 1 < nb && b[j + 1] == u'"')
                cb = u'"';
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca < 0) {
            pa = std::min(i + 1, na);
            pb = std::min(j + 1, nb);
            return 0;
        }
        i += ca == u'"' ? 2 : 1;
        j += cb == u'"' ? 2 : 1;
    }
}

inline void skipBlanks(const char16_t *s, qsizetype &pos, qsizetype n)
{
    while (pos < n && s[pos] >= 1 && s[pos] <= 32)
        ++pos;
}

inline void passComma(const char16_t *s, qsizetype &pos, qsizetype n)
{
    const qsizetype comma = scan::findChar(s, pos, n, u',');
    pos = comma < 0 ? n : comma + 1;
}

inline bool mayStartNumber(char16_t c)
{
    return c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

// Whether c ends the value it stands in: a quote inside quotes; outside them a comma or a
// blank. Characters from 0x8000 count as ends outside quotes too, as the vector test below
// reads them: that only sends such a pair the long way.
template <bool Quoted>
inline bool endsValue(char16_t c)
{
    if constexpr (Quoted)
        return c == u'"';
    else
        return c == u',' || c <= 32 || c >= 0x8000;
}

// The first position in [from, n) where a and b differ or a holds a character that ends the
// value; n when there is none. Eight characters at a time.
template <bool Quoted>
inline qsizetype firstStop(const char16_t *a, const char16_t *b, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    const __m128i comma = _mm_set1_epi16(short(u','));
    const __m128i pastBlank = _mm_set1_epi16(33);
    for (; i + 8 <= n; i += 8) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        __m128i ends;
        if constexpr (Quoted)
            ends = _mm_cmpeq_epi16(va, quote);
        else // signed: from 0x8000 reads as below 33
            ends = _mm_or_si128(_mm_cmpeq_epi16(va, comma), _mm_cmplt_epi16(va, pastBlank));
        const int mask = (_mm_movemask_epi8(_mm_cmpeq_epi16(va, vb)) ^ 0xFFFF) | _mm_movemask_epi8(ends);
        if (mask)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        if (a[i] != b[i] || endsValue<Quoted>(a[i]))
            return i;
    }
    return n;
}

// Two lists whose first values are strings, both quoted or both not: when the raw texts first
// differ inside both values, that character decides, with no value cut out, no number test and
// no second pass. Returns the order, or 0 when the long way must decide.
int compareFirstStrings(const char16_t *a, qsizetype na, const char16_t *b, qsizetype nb)
{
    if (na < 2 || nb < 2)
        return 0;
    const qsizetype n = std::min(na, nb);
    qsizetype k;
    if (a[0] == u'"' && b[0] == u'"') {
        if (mayStartNumber(a[1]) || mayStartNumber(b[1]))
            return 0;
        k = firstStop<true>(a, b, 1, n);
        if (k == n || endsValue<true>(a[k]) || endsValue<true>(b[k]))
            return 0;
    } else {
        // Unquoted: a first character that no number, quote or empty value begins with.
        if (a[0] == u'"' || b[0] == u'"' || endsValue<false>(a[0]) || endsValue<false>(b[0]) || mayStartNumber(a[0])
            || mayStartNumber(b[0]))
            return 0;
        k = firstStop<false>(a, b, 0, n);
        if (k == n || endsValue<false>(a[k]) || endsValue<false>(b[k]))
            return 0;
    }
    return a[k] < b[k] ? -1 : 1;
}

// A collator for the current default locale, rebuilt when the locale changes.
QCollator &caseBlindCollator()
{
    thread_local QLocale locale;
    thread_local QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (locale != QLocale()) {
        locale = QLocale();
        collator = QCollator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

// The long way: value by value, each cut out and tested for a canonic number.
[[gnu::noinline]] int compareLists(QStringView a, QStringView b)
{
    const char16_t *sa = a.utf16();
    const char16_t *sb = b.utf16();
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    qsizetype pa = 0;
    qsizetype pb = 0;
    while (true) {
        skipBlanks(sa, pa, na);
        skipBlanks(sb, pb, nb);
        if (startsString(sa, pa, na) && startsString(sb, pb, nb)) {
            const int r = compareQuotedStrings(sa, pa, na, sb, pb, nb);
            if (r != 0)
                return r;
            passComma(sa, pa, na);
            passComma(sb, pb, nb);
            continue;
        }
        const RawSubscript va = nextSubscript(a, pa);
        const RawSubscript vb = nextSubscript(b, pb);
        const int r = compareSubscripts(va, vb);
        if (r != 0 || va.raw.isEmpty() || vb.raw.isEmpty())
            return r;
    }
}

} // namespace

int CompareResult(bool equal, bool less)
{
    if (equal)
        return 0;
    return less ? -1 : 1;
}

int CompareInt(qint64 a, qint64 b)
{
    return CompareResult(a == b, a < b);
}

bool IsNumber(QStringView text, long double &value)
{
    const QLocale locale;
    QString s = text.trimmed().toString();
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    if (!group.isEmpty())
        s.remove(group);
    if (point != QLatin1String("."))
        s.replace(point, QLatin1String("."));
    return numtext::parseFloat(s, &value);
}

int MCompare(QStringView a, QStringView b)
{
    if (const int r = compareFirstStrings(a.utf16(), a.size(), b.utf16(), b.size()))
        return r;
    return compareLists(a, b);
}

int MCompare(const QStringList &list, int index1, int index2)
{
    if (index1 < 0 || index1 >= list.size() || index2 < 0 || index2 >= list.size())
        throw Error(QStringLiteral("List index out of bounds"));
    return MCompare(list.at(index1), list.at(index2));
}

int SmartCompare(QStringView a, QStringView b)
{
    QCollator &collator = caseBlindCollator();
    const int order = collator.compare(a, b);
    if (order == 0)
        return 0;
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    long double na = 0;
    long double nb = 0;
    if (IsNumber(a, na) && IsNumber(b, nb))
        return CompareResult(na == nb, na < nb);
    TDateTime da;
    TDateTime db;
    if (IsDate(a, da) && IsDate(b, db)) {
        const double la = da.linearDays();
        const double lb = db.linearDays();
        return CompareResult(la == lb, la < lb);
    }
    return order < 0 ? -1 : 1;
}

} // namespace zv
