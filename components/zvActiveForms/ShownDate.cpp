#include "components/zvActiveForms/ShownDate.h"

#include <QDate>
#include <QLocale>

namespace zvActiveForms {

namespace {

int shownMonth(QStringView name)
{
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        if (name.compare(locale.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return m;
    }
    return 0;
}

bool twoDigits(QStringView text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && text.size() == 2 && text[0].isDigit() && text[1].isDigit();
}

} // namespace

QString ShownDateKey(QStringView text)
{
    const qsizetype dash1 = text.indexOf(QLatin1Char('-'));
    const qsizetype dash2 = dash1 < 0 ? -1 : text.indexOf(QLatin1Char('-'), dash1 + 1);
    if (dash1 != 2 || dash2 < 0 || text.size() < dash2 + 5)
        return {};
    int day = 0;
    if (!twoDigits(text.first(2), day))
        return {};
    const int month = shownMonth(text.sliced(3, dash2 - 3));
    bool ok = false;
    const QStringView yearText = text.sliced(dash2 + 1, 4);
    const int year = yearText.toInt(&ok);
    if (!month || !ok || !QDate(year, month, day).isValid())
        return {};
    int hour = 0;
    int minute = 0;
    const QStringView rest = text.sliced(dash2 + 5);
    if (!rest.isEmpty()) {
        if (rest.size() != 6 || rest[0] != QLatin1Char(' ') || rest[3] != QLatin1Char(':')
            || !twoDigits(rest.sliced(1, 2), hour) || !twoDigits(rest.sliced(4, 2), minute))
            return {};
    }
    return QStringLiteral("%1%2%3%4%5")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace zvActiveForms
