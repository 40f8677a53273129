/*
 * Writes a date and time by walking a picture format from left to right, and reads typed times
 * with a small parser of its own. FormatDateTime first asks hasAmPm whether hours count to twelve,
 * then copies quoted text, writes am/pm markers and turns runs of equal letters into date or time
 * pieces. The flag afterHour travels along that walk and decides whether an "m" is a month or a
 * minute. DatePartOfFormat scans by the same quote and marker rules but only cuts the format. No
 * state is kept between calls.
 */
#include "controls/dates/DateTimeText.h"

#include "platform/text/AsciiCase.h"

#include <QDateTime>
#include <QLocale>

namespace zv {

namespace {

// Reading past the end gives NUL, which lets runLength stop at the end of the format without a
// bounds check of its own.
char16_t lowerAt(QStringView format, qsizetype i)
{
    return i < format.size() ? text::asciiLower(format.at(i).unicode()) : u'\0';
}

qsizetype runLength(QStringView format, qsizetype i)
{
    const char16_t c = lowerAt(format, i);
    qsizetype n = 1;
    while (lowerAt(format, i + n) == c)
        ++n;
    return n;
}

// The length of an am/pm marker at i ("am/pm", "a/p", "ampm"), 0 when there is none.
qsizetype ampmAt(QStringView format, qsizetype i)
{
    const QStringView rest = format.mid(i);
    for (QStringView marker : {u"am/pm", u"ampm", u"a/p"}) {
        if (text::asciiStartsWithNoCase(rest, marker))
            return marker.size();
    }
    return 0;
}

// Asked before the walk starts, because the marker usually stands after the hour it governs: in
// "h:nn am/pm" the hour is written first. Markers inside quotes are plain text and do not count.
bool hasAmPm(QStringView format)
{
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (ampmAt(format, i) > 0) {
            return true;
        }
    }
    return false;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FormatDateTime(QStringView format, TDateTime value)
{
    return FormatDateTime(format, value, QLocale());
}

QString FormatDateTime(QStringView format, TDateTime value, const QLocale &locale)
{
    const QDateTime dateTime = value.toQDateTime();
    if (!dateTime.isValid())
        return {};
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const bool twelveHour = hasAmPm(format);

    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'' || c == u'"') {
            // A quote without its partner runs to the end of the format; stop + 1 then lies past
            // the end and the loop finishes.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Tested before the letter runs, or the "m" of "am/pm" would be written as a month.
        if (const qsizetype marker = ampmAt(format, i)) {
            const bool pm = time.hour() >= 12;
            const QStringView spelled = format.mid(i, marker);
            if (marker == 3) { // a/p, in the case written
                const QChar letter = spelled.at(pm ? 2 : 0);
                out += letter;
            } else if (marker == 5) { // am/pm, in the case written
                out += spelled.mid(pm ? 3 : 0, 2);
            } else {
                out += pm ? locale.pmText() : locale.amText();
            }
            i += marker;
            continue;
        }
        const qsizetype n = runLength(format, i);
        switch (lowerAt(format, i)) {
        case u'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            // One piece uses up four letters at most, so a longer run goes on as a new piece:
            // "ddddd" gives the day name and then the day number.
            i += std::min<qsizetype>(n, 4);
            afterHour = false;
            continue;
        case u'm':
            // In "mm/dd hh:mm" the first pair is the month and the last the minutes; three or more
            // letters are a month name even after an hour.
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += twoDigits(date.month());
            } else if (n == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            }
            i += std::min<qsizetype>(n, 4);
            afterHour = false;
            continue;
        case u'y':
            if (n <= 2)
                out += twoDigits(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += std::min<qsizetype>(n, 4);
            afterHour = false;
            continue;
        case u'h': {
            int hour = time.hour();
            // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            i += std::min<qsizetype>(n, 2);
            afterHour = true;
            continue;
        }
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += std::min<qsizetype>(n, 2);
            afterHour = false;
            continue;
        case u's':
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += std::min<qsizetype>(n, 2);
            afterHour = false;
            continue;
        case u'z':
            if (n >= 3) {
                out += QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
                i += 3;
            } else {
                out += QString::number(time.msec());
                i += 1;
            }
            afterHour = false;
            continue;
        default:
            out += c;
            ++i;
            // Separators between an hour and its minutes keep "m" meaning minutes.
            if (c.isLetterOrNumber())
                afterHour = false;
            continue;
        }
    }
    return out;
}

QString DatePartOfFormat(QStringView format)
{
    qsizetype cut = -1;
    QChar quote;
    for (qsizetype i = 0; i < format.size() && cut < 0; ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        const char16_t lower = text::asciiLower(c.unicode());
        // "m" is not in this list: as minutes it follows an hour, and the "h" has already stopped
        // the scan.
        if (lower == u'h' || lower == u'n' || lower == u's' || lower == u'z' || ampmAt(format, i) > 0)
            cut = i;
    }
    if (cut < 0)
        return format.toString();
    // In "dd-mmm-yyyy hh:nn" the cut is at 12; stepping back over the blank leaves 11, just after
    // the last "y". A closing quote stops the walk too, so quoted text stays whole.
    qsizetype end = cut;
    while (end > 0) {
        const QChar c = format.at(end - 1);
        if (c.isLetterOrNumber() || c == u'\'' || c == u'"')
            break;
        --end;
    }
    if (end == 0)
        return format.toString();
    return format.left(end).toString();
}

bool TextToTime(QStringView text, QTime &time)
{
    QStringView rest = text.trimmed();
    int pm = -1; // -1 no marker, 0 AM, 1 PM
    for (auto [marker, isPm] : {std::pair{u"AM", 0}, std::pair{u"PM", 1}, std::pair{u"A", 0}, std::pair{u"P", 1}}) {
        const QStringView m(marker);
        // Something must stand before the marker: "PM" alone keeps its letters and fails at the
        // digits below.
        if (rest.size() > m.size() && text::asciiEqualsNoCase(rest.right(m.size()), m)) {
            rest = rest.chopped(m.size()).trimmed();
            pm = isPm;
            break;
        }
    }
    int parts[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (true) {
        if (count == 3)
            return false;
        const qsizetype start = i;
        int number = 0;
        // Four digits at most keep the number small; a fifth is met where a colon is expected and
        // the text is refused. "12:" fails as well, since a colon must be followed by a digit.
        while (i < rest.size() && rest.at(i) >= u'0' && rest.at(i) <= u'9' && i - start < 4)
            number = number * 10 + (rest.at(i++).unicode() - u'0');
        if (i == start)
            return false;
        parts[count++] = number;
        if (i == rest.size())
            break;
        if (rest.at(i) != u':')
            return false;
        ++i;
    }
    int hour = parts[0];
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM gives 0, 12 PM gives 12 and 2 PM gives 14.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59)
        return false;
    // Written only on success, so a refused text leaves the caller's time as it was.
    time = QTime(hour, parts[1], parts[2]);
    return true;
}

} // namespace zv
