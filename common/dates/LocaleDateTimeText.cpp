/*
 * Writes short date and time texts from a locale's format that is broken into parts once. The
 * constructor has read() fill the part list, loads the day and month names, then compares
 * written() with QLocale on sample values; only full agreement sets m_ownFormat. For each value
 * text() then takes either the parts or QLocale. The members do not change after construction.
 */
#include "common/dates/LocaleDateTimeText.h"

#include <QDate>
#include <QTime>
#include <QVarLengthArray>

#include <array>
#include <utility>

namespace zv {

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Whether the hours are on a 12-hour clock: the format shows AM/PM somewhere outside quotes.
bool showsAmPm(QStringView format)
{
    // A doubled quote flips this twice and so leaves it as it was.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

// The text as it is put together: on the stack, made a QString once.
class Written
{
public:
    void add(QStringView text) { m_text.append(text.utf16(), text.size()); }
    void add(int value, int width)
    {
        // An int has at most ten digits, so twelve places are enough. The digits come out lowest
        // first and are appended backwards: 7 at width 2 gives one padding zero and then the 7,
        // "07". The do loop lets 0 give one digit. The value must not be negative, or the
        // remainder would not be a digit.
        std::array<char16_t, 12> digits{};
        int n = 0;
        do {
            digits[size_t(n++)] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int pad = n; pad < width; ++pad)
            m_text.append(u'0');
        while (n > 0)
            m_text.append(digits[size_t(--n)]);
    }
    // The QString copies the characters, so it outlives this buffer.
    QString text() const { return QString(reinterpret_cast<const QChar *>(m_text.constData()), m_text.size()); }

private:
    QVarLengthArray<char16_t, 64> m_text;
};

// Values whose texts must come out as Qt's before the locale's own are trusted: every month,
// every day of the week, hours on both sides of noon and midnight, one- and two-digit fields.
std::vector<QDateTime> sampleValues()
{
    std::vector<QDateTime> values;
    for (int month = 1; month <= 12; ++month)
        values.emplace_back(QDate(2004, month, 1 + month * 2), QTime((month * 5) % 24, month * 4, month * 3), Qt::UTC);
    // Seven days in a row cover each weekday, and the hour alternates between 0 and 12, the two
    // that a 12-hour clock shows as 12.
    for (int day = 1; day <= 7; ++day)
        values.emplace_back(QDate(1999, 11, 20 + day), QTime(day % 2 ? 0 : 12, day, 59), Qt::UTC);
    values.emplace_back(QDate(2010, 10, 10), QTime(23, 59, 9), Qt::UTC);
    values.emplace_back(QDate(2001, 1, 1), QTime(11, 5, 0), Qt::UTC);
    return values;
}

} // namespace

LocaleDateTimeText::LocaleDateTimeText(const QLocale &locale)
    : m_locale(locale)
{
    // Leaving here keeps m_ownFormat false, so parts read before the refusal are never used.
    if (!read(m_locale.dateTimeFormat(QLocale::ShortFormat)))
        return;
    // The names must be loaded before the samples are tried, since written() indexes these lists.
    // Index 0 is short and 1 is long, the same numbers read() stores as the width of a name part.
    for (int format = 0; format < 2; ++format) {
        const auto type = format ? QLocale::LongFormat : QLocale::ShortFormat;
        for (int day = 1; day <= 7; ++day)
            m_dayNames[format] << m_locale.dayName(day, type);
        for (int month = 1; month <= 12; ++month)
            m_monthNames[format] << m_locale.monthName(month, type);
    }
    for (const QDateTime &value : sampleValues()) {
        if (written(value) != m_locale.toString(value, QLocale::ShortFormat))
            return;
    }
    m_ownFormat = true;
}

QString LocaleDateTimeText::text(const QDateTime &value) const
{
    // An invalid value has no usable fields, so QLocale decides its text.
    if (m_ownFormat && value.isValid())
        return written(value);
    return m_locale.toString(value, QLocale::ShortFormat);
}

bool LocaleDateTimeText::read(QStringView format)
{
    // This has to be known before the first hour field is read, because the marker often stands
    // after it, as in "h:mm AP".
    const bool twelveHour = showsAmPm(format);
    QString text;
    // Literal text gathered so far goes in ahead of the field, which keeps the parts in the
    // format's order: "M/d/yy" becomes Month, "/", Day, "/", Year.
    const auto field = [&](Field f, qsizetype width) {
        if (!text.isEmpty())
            m_parts.push_back({Field::Text, 0, std::exchange(text, QString()), QString()});
        m_parts.push_back({f, int(width), QString(), QString()});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Quoted text as written; '' is a quote, inside quotes or out.
            ++i;
            if (i < format.size() && format.at(i) == u'\'') {
                text += u'\'';
                ++i;
                continue;
            }
            // Runs to the closing quote, or to the end of the format if there is none. 'o''clock'
            // gives o'clock, the doubled quote adding one.
            while (i < format.size()) {
                if (format.at(i) != u'\'') {
                    text += format.at(i++);
                } else if (i + 1 < format.size() && format.at(i + 1) == u'\'') {
                    text += u'\'';
                    i += 2;
                } else {
                    break;
                }
            }
            ++i; // the closing quote
            continue;
        }
        if (!isAsciiLetter(c)) {
            text += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case u'd':
        case u'M': {
            if (run > 4)
                return false;
            // For a name the width is a list index instead of a digit count: "ddd" gives 0, the
            // short names, and "dddd" gives 1, the long ones. "d" and "dd" keep 1 and 2 as the
            // least number of digits.
            const bool name = run > 2;
            if (c == u'd')
                field(name ? Field::DayName : Field::Day, name ? run - 3 : run);
            else
                field(name ? Field::MonthName : Field::Month, name ? run - 3 : run);
            break;
        }
        case u'y':
            if (run != 2 && run != 4)
                return false;
            field(Field::Year, run);
            break;
        case u'h':
        case u'H':
        case u'm':
        case u's': {
            if (run > 2)
                return false;
            // Only a small h follows the 12-hour clock; H counts to 23 even beside an AM/PM
            // marker.
            const Field f = c == u'm' ? Field::Minute : c == u's' ? Field::Second : c == u'h' && twelveHour ? Field::Hour12 : Field::Hour;
            field(f, run);
            break;
        }
        case u'a':
        case u'A': {
            // "A" and "AP" in capitals, "a" and "ap" in small letters, "Ap" and "aP" as the
            // locale writes them.
            const bool pair = i + 1 < format.size() && (format.at(i + 1) == u'p' || format.at(i + 1) == u'P');
            const QChar second = pair ? format.at(i + 1) : QChar();
            QString am = m_locale.amText();
            QString pm = m_locale.pmText();
            // "Ap" and "aP" match neither branch and keep the locale's own capitals.
            if (c == u'a' && (!pair || second == u'p')) {
                am = am.toLower();
                pm = pm.toLower();
            } else if (c == u'A' && (!pair || second == u'P')) {
                am = am.toUpper();
                pm = pm.toUpper();
            }
            // field() may add a text part first, so the marker texts are set on the last part
            // after the call.
            field(Field::AmPm, 0);
            m_parts.back().text = am;
            m_parts.back().afternoon = pm;
            // The run above counted equal letters only and is 1 for "AP". Without the 2 here the P
            // would be read as a field of its own and the whole format refused.
            run = pair ? 2 : 1;
            break;
        }
        default:
            return false; // a field not read here
        }
        i += run;
    }
    // Text after the last field has no later field() call to store it.
    if (!text.isEmpty())
        m_parts.push_back({Field::Text, 0, text, QString()});
    return true;
}

QString LocaleDateTimeText::written(const QDateTime &value) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day); // each of year(), month() and day() works them all out
    if (year < 1000 || year > 9999)
        return m_locale.toString(value, QLocale::ShortFormat); // Qt's own widths and signs
    Written out;
    for (const Part &part : m_parts) {
        switch (part.field) {
        case Field::Text:
            out.add(part.text);
            break;
        case Field::Day:
            out.add(day, part.width);
            break;
        case Field::DayName:
            // QDate numbers Monday as 1 and the lists start at 0.
            out.add(m_dayNames[part.width].at(date.dayOfWeek() - 1));
            break;
        case Field::Month:
            out.add(month, part.width);
            break;
        case Field::MonthName:
            out.add(m_monthNames[part.width].at(month - 1));
            break;
        case Field::Year:
            // 2004 at width 2 leaves 4, which is padded to "04".
            out.add(part.width == 2 ? year % 100 : year, part.width);
            break;
        case Field::Hour:
            out.add(time.hour(), part.width);
            break;
        case Field::Hour12:
            // Hours 0 and 12 both give 12, and 13 gives 1.
            out.add(time.hour() % 12 == 0 ? 12 : time.hour() % 12, part.width);
            break;
        case Field::Minute:
            out.add(time.minute(), part.width);
            break;
        case Field::Second:
            out.add(time.second(), part.width);
            break;
        case Field::AmPm:
            out.add(time.hour() < 12 ? part.text : part.afternoon);
            break;
        }
    }
    return out.text();
}

} // namespace zv
