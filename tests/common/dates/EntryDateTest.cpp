#include "common/dates/EntryDate.h"

#include "testkit/FakeClock.h"

#include <gtest/gtest.h>

using zv::EntryDate;

// What the date box and the forms' readers take, on 15 January 2025: the normal form and the
// FileMan date of each; "" where the text is no date under those rules.
TEST(EntryDate, ReadsDaysMonthsAndYearsAsTheDateBoxTakesThem)
{
    const zv::testkit::FakeClock clock(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
    const struct
    {
        const char *text;
        bool partial;
        const char *normal;
        const char *fileMan;
    } rows[] = {
        {"12/25/2024", false, "12/25/2024", "3241225"},
        {"12-25-2024", false, "12/25/2024", "3241225"},
        {"1/5/2024", false, "01/05/2024", "3240105"},
        {"12/25/24", false, "12/25/2024", "3241225"},
        {"1/1/25", false, "01/01/2025", "3250101"},         // this year
        {"1/1/26", false, "01/01/1926", "2260101"},         // 2026 lies ahead: the century before
        {"1/1/5", false, "01/01/2005", "3050101"},
        {"12/25/2024/7", false, "12/25/2024", "3241225"},   // after a third separator: ignored
        {"02/29/2024", false, "02/29/2024", "3240229"},
        {"12/2024", true, "12/2024", "3241200"},
        {"6-2020", true, "06/2020", "3200600"},
        {"2024", true, "2024", "3240000"},
        {"24", true, "2024", "3240000"},
        {"1701", true, "1701", "10000"},
        {"9999", true, "9999", "82990000"},
        {"12/2024", false, "", ""},                         // a day is needed
        {"2024", false, "", ""},
        {"02/29/2023", false, "", ""},
        {"13/2024", true, "", ""},
        {"00/2024", true, "", ""},
        {"12/00/2024", false, "", ""},
        {"1/1/00", false, "", ""},
        {"1700", true, "", ""},                             // FileMan begins after 1700
        {"01/01/0999", false, "", ""},
        {"10000", true, "", ""},
        {"121026", true, "", ""},
        {"T-3", true, "", ""},
        {"12/25/2024 10:00", false, "", ""},                // the box splits off a time first
        {"", true, "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<EntryDate> date = zv::ReadEntryDate(QString::fromLatin1(row.text), row.partial);
        ASSERT_EQ(date.has_value(), *row.normal != 0);
        if (!date)
            continue;
        EXPECT_EQ(zv::EntryDateText(*date), QString::fromLatin1(row.normal));
        EXPECT_EQ(zv::EntryDateToFMDate(*date), QString::fromLatin1(row.fileMan));
        // The normal form reads back as the same date.
        EXPECT_EQ(zv::ReadEntryDate(zv::EntryDateText(*date), true), date);
    }
}

// The year of a text in a form the box reads, also one no FileMan date holds, so that the
// refusal can name it; none for a text in no such form.
TEST(EntryDate, TheYearOfADateFormIsReadWhateverItIs)
{
    const zv::testkit::FakeClock clock(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
    const struct
    {
        const char *text;
        bool partial;
        int year; // 0: none
    } rows[] = {
        {"7/4/1650", false, 1650}, {"02/30/1650", false, 1650}, {"1650", true, 1650}, {"6/1650", true, 1650},
        {"3/4/202", false, 202},   {"1/1/26", false, 1926},     {"12/25/2024", false, 2024},
        {"1650", false, 0},        {"T-3", true, 0},            {"1/1/00", false, 0}, {"", true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zv::EntryDateYear(QString::fromLatin1(row.text), row.partial).value_or(0), row.year);
    }
}
