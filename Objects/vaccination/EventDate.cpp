#include "Objects/vaccination/EventDate.h"

#include <QRegularExpression>

namespace zvVaccination {

namespace {

struct Parts
{
    int year = 0;
    int month = 0; // 0: the whole year
    int day = 0;   // 0: the whole month
};

// The date control gives full dates as MM/DD/YYYY and partial ones as MM/YYYY or YYYY.
bool readParts(const QString &Text, Parts &out)
{
    static const QRegularExpression full(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression month(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression year(QStringLiteral("^(\\d{4})$"));
    const QString text = Text.trimmed();
    QRegularExpressionMatch m;
    if ((m = full.match(text)).hasMatch()) {
        out = {m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt()};
        if (!QDate(out.year, out.month, out.day).isValid())
            return false;
    } else if ((m = month.match(text)).hasMatch()) {
        out = {m.captured(2).toInt(), m.captured(1).toInt(), 0};
        if (out.month < 1 || out.month > 12)
            return false;
    } else if ((m = year.match(text)).hasMatch()) {
        out = {m.captured(1).toInt(), 0, 0};
    } else {
        return false;
    }
    return out.year > 1700;
}

} // namespace

QString EventDateToFMDate(const QString &DateText)
{
    Parts parts;
    if (!readParts(DateText, parts))
        return {};
    return QString::number((parts.year - 1700) * 10000 + parts.month * 100 + parts.day);
}

QDate EventDateFirstDay(const QString &DateText)
{
    Parts parts;
    if (!readParts(DateText, parts))
        return {};
    return QDate(parts.year, parts.month ? parts.month : 1, parts.day ? parts.day : 1);
}

} // namespace zvVaccination

namespace zvVaccination {

QDate EventDateLastDay(const QString &DateText)
{
    Parts parts;
    if (!readParts(DateText, parts))
        return {};
    if (parts.day)
        return QDate(parts.year, parts.month, parts.day);
    if (parts.month)
        return QDate(parts.year, parts.month, 1).addMonths(1).addDays(-1);
    return QDate(parts.year, 12, 31);
}

bool EventDateWithin(const QString &Recorded, const QString &Sent)
{
    const QString recorded = Recorded.trimmed().section(QLatin1Char(' '), 0, 0);
    const QDate day = EventDateFirstDay(recorded);
    const QDate first = EventDateFirstDay(Sent);
    if (!day.isValid() || !first.isValid())
        return recorded == Sent.trimmed();
    return day >= first && day <= EventDateLastDay(Sent);
}

} // namespace zvVaccination
