/*
 * Takes apart and rebuilds delimited text, compares and recases strings, and converts dates
 * between display text and FileMan numbers. Date text goes through readDate, which turns the
 * accepted spellings into one QDateTime; comparison, sort keys and both FileMan conversions build
 * on that value. FileMan numbers themselves are read and written digit by digit. The functions
 * keep no state between calls, but DateToFMDate shows an error box for unreadable text and
 * CountPieces throws on overflow.
 */
#include "Objects/shared/SharedText.h"

#include "Objects/shared/SharedRpc.h"

#include "common/dates/DateFunctions.h"
#include "platform/Error.h"
#include "platform/com/SafeArray.h"
#include "platform/text/AsciiCase.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>
#include <climits>
#include <limits>
#include <optional>

namespace modShared {
namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Gives MM/dd/yyyy with an optional HH:mm; seconds are dropped, not rounded, so 14:07:59 shows as
// 14:07.
QString format(const QDateTime &value, bool withTime)
{
    const QDate d = value.date();
    QString text = twoDigits(d.month()) + QLatin1Char('/') + twoDigits(d.day()) + QLatin1Char('/')
        + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    if (withTime)
        text += QLatin1Char(' ') + twoDigits(value.time().hour()) + QLatin1Char(':') + twoDigits(value.time().minute());
    return text;
}

// Month names as the C locale spells them ("Nov"), whatever case the text used.
QString mixedCaseWords(const QString &text)
{
    QString result = text.toLower();
    bool start = true;
    for (QChar &c : result) {
        if (c.isLetter()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            // A digit or sign ends a word too, so "12-NOV-2020" becomes "12-Nov-2020".
            start = true;
        }
    }
    return result;
}

// The display and FileMan external forms a grid cell or a reply holds.
std::optional<QDateTime> readDate(const QString &input)
{
    const QString text = mixedCaseWords(input.simplified());
    if (text.isEmpty())
        return std::nullopt;
    // Tried in order, and the first format that fits the whole text wins. A format without a day
    // gives the first of the month: "Nov 2020" is read as November 1.
    static const char *const formats[] = {
        "M/d/yyyy", "M/d/yyyy H:mm", "M/d/yyyy H:mm:ss", "M/d/yyyy h:mm AP", "M/d/yyyy h:mm:ss AP", "M/d/yy", "M/d/yy H:mm",
        "MMM d, yyyy", "MMM d,yyyy", "MMM d, yyyy H:mm", "MMM d,yyyy H:mm", "MMM d, yyyy H:mm:ss",
        "d-MMM-yyyy", "d-MMM-yyyy H:mm", "MMM yyyy", "yyyy-MM-dd", "yyyy-MM-dd H:mm",
    };
    const QLocale c = QLocale::c();
    for (const char *f : formats) {
        const QString fmt = QLatin1String(f);
        // An hour field decides the parser. Formats without one are read as a plain date and set
        // to midnight, so "11/5/2020" and "11/5/2020 0:00" compare as equal.
        if (fmt.contains(QLatin1Char('H')) || fmt.contains(QLatin1Char('h'))) {
            const QDateTime dt = c.toDateTime(text, fmt);
            if (dt.isValid())
                return dt;
        } else {
            const QDate d = c.toDate(text, fmt);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
    }
    // Spellings outside the list get a last try with the platform's own date reading.
    zv::TDateTime value;
    if (zv::IsDate(text, value)) {
        const QDateTime dt = value.toQDateTime();
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

} // namespace

// Pieces count from 1, and a piece that does not exist is empty: piece 2 of "a^b^c" is "b", piece
// 4 is "".
QString GetPiece(const QString &Text, const QString &Delimiter, int N)
{
    if (Text == Delimiter || N <= 0)
        return {};
    // An empty delimiter cannot divide anything, so the whole text is piece 1. Searching for it
    // would match at every position.
    if (Delimiter.isEmpty() || !Text.contains(Delimiter))
        return N == 1 ? Text : QString();
    qsizetype start = 0;
    for (int i = 1; i < N; ++i) {
        const qsizetype at = Text.indexOf(Delimiter, start);
        if (at < 0)
            return {};
        start = at + Delimiter.size();
    }
    const qsizetype end = Text.indexOf(Delimiter, start);
    return end < 0 ? Text.mid(start) : Text.mid(start, end - start);
}

// Each character of FromChars is replaced by the one at the same position in ToChars, or removed
// when ToChars is shorter. The pairs run one after another over the whole text, so a later pair
// also sees what an earlier one produced: from "ab" to "bc", "a" ends as "c".
QString Translate(const QString &Text, const QString &FromChars, const QString &ToChars)
{
    QString result = Text;
    for (qsizetype i = 0; i < FromChars.size(); ++i) {
        if (i < ToChars.size())
            result.replace(FromChars.at(i), ToChars.at(i));
        else
            result.remove(FromChars.at(i));
    }
    return result;
}

// Packs several values, in order, into the single argument a remote call takes, as
// GetFrameworkParam does with name, empty text and instance.
zv::com::Variant ToVariantArray(const QList<zv::com::Variant> &Values)
{
    return zv::com::Variant(zv::com::SafeArray::fromVariants(Values, 0));
}

bool StartsWith(const QString &Text, const QString &Prefix, bool CaseSensitive)
{
    if (Prefix.isEmpty())
        return true;
    // A text shorter than the prefix yields itself here and so compares as different.
    const QStringView head = QStringView(Text).left(Prefix.size());
    if (CaseSensitive)
        return head == Prefix;
    return zv::text::asciiCompareNoCase(head, Prefix) == 0;
}

// Missing pieces are added empty up to N: setting piece 3 of "a" to "x" at "^" gives "a^^x". A
// piece number below 1 or an empty delimiter leaves Text unchanged.
void ReplacePiece(QString &Text, const QString &Delimiter, qint16 N, const QString &Value)
{
    if (N <= 0 || Delimiter.isEmpty())
        return;
    QStringList pieces = Text.split(Delimiter);
    while (pieces.size() < N)
        pieces.append(QString());
    pieces[N - 1] = Value;
    Text = pieces.join(Delimiter);
}

// Qt's comparison also folds letters beyond ASCII.
bool EqualsNoCase(const QString &A, const QString &B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

// Raises the first letter of each word and lowers the rest: "SMITH-JONES,ANN" becomes
// "Smith-Jones,Ann". A digit or apostrophe does not start a new word, so "2ND" becomes "2nd".
QString ProperCaseJoined(const QString &Text)
{
    QString out = Text;
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out.at(i).unicode();
        if (u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r' || u == 0) {
            wordStart = true;
            continue;
        }
        // ASCII only: the texts come from the server's 8-bit set.
        if (wordStart && u >= 'a' && u <= 'z')
            out[i] = QChar(u - 32);
        else if (!wordStart && u >= 'A' && u <= 'Z')
            out[i] = QChar(u + 32);
        // A join character starts a word as a blank would, without one being added.
        wordStart = u == ',' || u == '-' || u == ';' || u == ':' || u == '.';
    }
    return out;
}

bool EndsWith(const QString &Text, const QString &Suffix, bool MatchCase)
{
    if (Suffix.isEmpty())
        return true;
    const QStringView tail = QStringView(Text).right(Suffix.size());
    if (MatchCase)
        return tail == Suffix;
    return zv::text::asciiCompareNoCase(tail, Suffix) == 0;
}

bool Contains(const QString &Text, const QString &Find)
{
    return zv::text::asciiUpper(Text).contains(zv::text::asciiUpper(Find));
}

// The whole trimmed text must be a number: "12 mg" gives Default, whereas RPCErrorCode would read
// the leading 12.
int ToLongDefault(const QString &Text, int Default)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(Text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return Default;
    // Halves go to the even neighbour, as the platform's integer conversion rounds.
    const double rounded = std::nearbyint(value);
    // Checked before the cast, because converting a double outside int's range is undefined.
    if (rounded < double(INT_MIN) || rounded > double(INT_MAX))
        return Default;
    return int(rounded);
}

// Compares instead of subtracting, since A - B can overflow for values far apart.
int CompareLongs(int A, int B)
{
    return A == B ? 0 : (A > B ? 1 : -1);
}

qint16 Clamp(qint16 Value, qint16 Min, qint16 Max)
{
    if (Value < Min)
        return Min;
    if (Value > Max)
        return Max;
    return Value;
}

// Gives exactly -1, 0 or 1. Text that is no date, empty included, sorts before any date; two such
// texts compare as text without regard to case.
int CompareDateText(const QString &A, const QString &B)
{
    const auto a = readDate(A);
    const auto b = readDate(B);
    if (a && b)
        return *a == *b ? 0 : (*a > *b ? 1 : -1);
    if (b)
        return -1;
    if (a)
        return 1;
    const int c = zv::text::asciiCompareNoCase(A, B);
    return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

std::optional<qint64> DateTextKey(const QString &Text)
{
    const auto date = readDate(Text);
    if (!date)
        return std::nullopt;
    // Seconds on a continuous day count. The time part stays below 86400, so a later day has the
    // larger key whatever the times are.
    return date->date().toJulianDay() * 86400 + date->time().msecsSinceStartOfDay() / 1000;
}

QString FMDateToText(const QString &Value, bool WithTime)
{
    const QString value = Value.trimmed();
    if (value.isEmpty())
        return {};
    // Seven date digits, then optionally a point and up to six time digits; anything else is tried
    // as display text below.
    static const QRegularExpression fileman(QStringLiteral("^(\\d{7})(?:\\.(\\d{0,6}))?$"));
    const QRegularExpressionMatch m = fileman.match(value);
    // FileMan years count from 1700, hence the 17000000: "3240305.0907" becomes the digits
    // 20240305 090700 and shows as 03/05/2024 09:07. Padding on the right restores dropped
    // trailing zeros, so ".1" is 10:00, not 01:00.
    if (m.hasMatch()) {
        // Digit by digit, so no floating rounding can move a minute.
        const QString digits = QString::number(m.captured(1).toInt() + 17000000)
            + m.captured(2).leftJustified(6, QLatin1Char('0'));
        QString text = digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2) + QLatin1Char('/') + digits.left(4);
        if (WithTime)
            text += QLatin1Char(' ') + digits.mid(8, 2) + QLatin1Char(':') + digits.mid(10, 2);
        return text;
    }
    QString external = value;
    // The external form joins date and time with "@": "Nov 5, 2020@14:30" becomes readable once
    // that is a blank.
    external.replace(QLatin1Char('@'), QLatin1Char(' '));
    const auto date = readDate(external);
    return date ? format(*date, WithTime) : QString();
}

// Empty text gives "" silently, but text that cannot be read, blanks alone included, is reported
// in a box before "" is returned.
QString DateToFMDate(const QString &DateText, bool WithTime)
{
    if (DateText.isEmpty())
        return {};
    const auto value = readDate(DateText);
    if (!value) {
        ReportError(QStringLiteral("modShared"), QStringLiteral("DateToFMDate"),
                    QStringLiteral("Type mismatch: \"") + DateText + QStringLiteral("\" is no date"));
        return {};
    }
    const QDate d = value->date();
    if (d.day() < 1 || d.day() > 31 || d.month() < 1 || d.month() > 12 || d.year() <= 1700)
        return {};
    // Digit by digit, so the text is exact and never follows the locale.
    QString text = QString::number((d.year() - 1700) * 10000 + d.month() * 100 + d.day());
    if (WithTime) {
        const QTime t = value->time();
        QString fraction = twoDigits(t.hour()) + twoDigits(t.minute()) + twoDigits(t.second());
        // Trailing zeros are dropped as in a decimal fraction: 14:30:00 goes from "143000" to
        // ".143". Midnight loses all its digits and leaves the date alone; FMDateToText pads them
        // back.
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += QLatin1Char('.') + fraction;
    }
    return text;
}

qint16 CountPieces(const QString &Text, const QString &Delimiter)
{
    // Empty text has no pieces here, and an empty delimiter must stop here because the loop below
    // would never advance past it.
    if (Text.isEmpty() || Delimiter.isEmpty())
        return 0;
    // Left to right, each match starting after the last one ends: "^^^" at "^^" is 2.
    qsizetype count = 1;
    for (qsizetype at = Text.indexOf(Delimiter); at >= 0; at = Text.indexOf(Delimiter, at + Delimiter.size()))
        ++count;
    if (count > std::numeric_limits<qint16>::max())
        throw zv::Error(QStringLiteral("Overflow: the text has more pieces than can be counted."));
    return qint16(count);
}

// MinUpper is the highest index the caller may read, not a count: with 3 the list has at least
// four entries, the missing ones empty. Extra pieces are kept.
QStringList SplitMin(const QString &Text, const QString &Delimiter, int MinUpper)
{
    QStringList parts;
    if (!Text.isEmpty())
        parts = Delimiter.isEmpty() ? QStringList{Text} : Text.split(Delimiter);
    while (parts.size() <= MinUpper)
        parts.append(QString());
    return parts;
}

} // namespace modShared
