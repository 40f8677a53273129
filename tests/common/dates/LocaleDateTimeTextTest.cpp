/*
 * Holds LocaleDateTimeText to the short date and time text QLocale gives. An object is made for
 * one locale and either writes that locale's format itself or leaves it to QLocale, which
 * isOwnFormat tells. Both ways must give the same text, so sample values are run through the
 * locales Qt lists, and further tests check which locales take which way.
 */
#include "common/dates/LocaleDateTimeText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <vector>

using namespace zv;

namespace {

// Values unlike the ones the class checks itself against: each hour of the day, every month
// and weekday, the years FileMan holds from end to end.
std::vector<QDateTime> values()
{
    std::vector<QDateTime> out;
    // The hour drives the other fields: the month goes round the year twice, and the day stays at
    // 24 or below, so it exists in each month.
    for (int hour = 0; hour < 24; ++hour)
        out.emplace_back(QDate(2024, 1 + hour % 12, 1 + hour), QTime(hour, (hour * 7) % 60, (hour * 13) % 60), Qt::UTC);
    out.emplace_back(QDate(1700, 1, 1), QTime(0, 0), Qt::UTC);
    out.emplace_back(QDate(2699, 12, 31), QTime(23, 59, 59), Qt::UTC);
    out.emplace_back(QDate(2000, 2, 29), QTime(12, 0), Qt::UTC);
    // The only value in local time. The others are in UTC, where no clock change can make an hour
    // invalid or shift it.
    out.emplace_back(QDate(1961, 7, 4), QTime(9, 5, 1), Qt::LocalTime);
    return out;
}

std::vector<QLocale> everyLocale()
{
    std::vector<QLocale> locales;
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        locales.push_back(locale);
    // The system locale can carry the user's own formats, which need not match a listed locale.
    locales.push_back(QLocale::system());
    locales.push_back(QLocale::c());
    return locales;
}

} // namespace

TEST(LocaleDateTimeText, WritesWhatQLocaleWritesInEveryLocale)
{
    // Counts the locales written without QLocale; comparing texts alone would also pass if each
    // one were left to it.
    int own = 0;
    const std::vector<QLocale> locales = everyLocale();
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString() + " " + locale.dateTimeFormat(QLocale::ShortFormat).toStdString());
        const LocaleDateTimeText texts(locale);
        own += texts.isOwnFormat() ? 1 : 0;
        for (const QDateTime &value : values())
            ASSERT_EQ(texts.text(value), locale.toString(value, QLocale::ShortFormat)) << value.toString(Qt::ISODate).toStdString();
        // An invalid value has no text in either way of writing.
        EXPECT_EQ(texts.text(QDateTime()), QString());
    }
    // The locales' formats are mostly of the plain fields: far from all are left to QLocale.
    EXPECT_GT(own, int(locales.size()) / 2);
}

TEST(LocaleDateTimeText, WritesTheCommonFormatsItself)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_TRUE(LocaleDateTimeText(locale).isOwnFormat());
    }
}

TEST(LocaleDateTimeText, LeavesOtherDigitsToQLocale)
{
    for (const QLocale &locale : everyLocale()) {
        if (locale.zeroDigit() == QLatin1String("0"))
            continue;
        SCOPED_TRACE(locale.name().toStdString());
        const LocaleDateTimeText texts(locale);
        EXPECT_FALSE(texts.isOwnFormat());
        const QDateTime value(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
        EXPECT_EQ(texts.text(value), locale.toString(value, QLocale::ShortFormat));
    }
}

TEST(LocaleDateTimeText, TakesTheDefaultLocaleWhenMade)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The locale is read here, while German is the default. The default is put back before the
    // text is written, so looking it up only at writing time would give the wrong format.
    const LocaleDateTimeText texts;
    QLocale::setDefault(saved);
    const QDateTime value(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
    EXPECT_EQ(texts.locale(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(texts.text(value), QLocale(QLocale::German, QLocale::Germany).toString(value, QLocale::ShortFormat));
}
