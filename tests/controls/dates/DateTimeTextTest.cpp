/*
 * Checks the text side of dates and times, with no server or session: writing a value by a picture
 * format, cutting a format down to its date part, and reading a typed time. Each is a plain
 * function tried against a table of rows, and only the locale test touches shared state, the
 * default locale.
 */
#include "controls/dates/DateTimeText.h"

#include "DateTimeAt.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(DateTimeText, FormatsPictureFormats)
{
    const struct
    {
        // Letter case does not matter for date fields, and the repeat count picks the form: m is
        // 3, mm is 01, mmm is Jan, mmmm is January. Quoted text is copied without its quotes. With
        // an am/pm mark hours run from 12 through 11, so 00:30 is 12:30, and the mark keeps the
        // case of the format.
        const char *format;
        TDateTime value;
        const char *expected;
    } rows[] = {
        {"dd-mmm-yyyy hh:nn", at(2004, 1, 5, 14, 5), "05-Jan-2004 14:05"},
        {"dd-mmm-yyyy", at(2004, 1, 5, 14, 5), "05-Jan-2004"},
        {"mmmm d, yyyy", at(2004, 1, 5), "January 5, 2004"},
        {"mmm D, YYYY", at(2004, 11, 25), "Nov 25, 2004"},
        {"mmmm, YYYY", at(2004, 1, 1), "January, 2004"},
        {"yyyy", at(2004, 1, 1), "2004"},
        {"mm/dd/yy", at(2004, 1, 5), "01/05/04"},
        {"dddd ddd", at(2004, 1, 5), "Monday Mon"},
        {"hh:mm:ss", at(2004, 1, 5, 8, 7, 6), "08:07:06"},   // m right after an hour is minutes
        {"h:nn am/pm", at(2004, 1, 5, 14, 5), "2:05 pm"},
        {"h:nn AM/PM", at(2004, 1, 5, 0, 30), "12:30 AM"},
        {"h a/p", at(2004, 1, 5, 13), "1 p"},
        {"'at' hh:nn", at(2004, 1, 5, 9, 1), "at 09:01"},
        {"\"m\" m", at(2004, 3, 5), "m 3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(row.format), row.value), QString::fromLatin1(row.expected));
    }
    // The null date gives empty text instead of some formatted day.
    EXPECT_EQ(FormatDateTime(u"dd-mmm-yyyy", NULLDATE), QString());
}

TEST(DateTimeText, NamesComeFromTheGivenLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Text for the server keeps English names whatever the workstation's language.
    const QString server = FormatDateTime(u"mmm dd,yyyy dddd", at(2024, 3, 5), QLocale::c());
    // With no locale given, names follow the default one, so both texts must be made before it is
    // restored.
    const QString shown = FormatDateTime(u"mmmm", at(2024, 3, 5));
    QLocale::setDefault(saved);
    EXPECT_EQ(server, QStringLiteral("Mar 05,2024 Tuesday"));
    EXPECT_EQ(shown, QStringLiteral("M\u00e4rz"));
}

TEST(DateTimeText, DatePartStopsBeforeTheTime)
{
    const struct
    {
        // The cut falls at the first unquoted time field and takes the blank or "@" before it
        // along; a quoted 'h' does not count as an hour.
        const char *format;
        const char *expected;
    } rows[] = {
        {"dd-mmm-yyyy hh:nn", "dd-mmm-yyyy"},
        {"mmm d, yyyy@hh:nn", "mmm d, yyyy"},
        {"mm/dd/yyyy h:nn am/pm", "mm/dd/yyyy"},
        {"dd-mmm-yyyy", "dd-mmm-yyyy"},
        {"'Date:' dd-mmm 'h' hh", "'Date:' dd-mmm 'h'"},
        {"hh:nn", "hh:nn"}, // no date part: left as it is
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(DatePartOfFormat(QString::fromLatin1(row.format)), QString::fromLatin1(row.expected));
    }
}

TEST(DateTimeText, ReadsTypedTimes)
{
    const struct
    {
        // One to three numbers parted by colons, with missing minutes and seconds read as 0. With
        // an am or pm mark the hour must be 1 to 12: 12 am is 0:00 and 12 P is 12:00. An empty
        // part, as in "14:", is refused.
        const char *text;
        bool ok;
        QTime time;
    } rows[] = {
        {"14:05", true, QTime(14, 5)},
        {" 9:5 ", true, QTime(9, 5)},
        {"00:00:01", true, QTime(0, 0, 1)},
        {"14", true, QTime(14, 0)},
        {"14:05 ", true, QTime(14, 5)},
        {"2:05 PM", true, QTime(14, 5)},
        {"2:05pm", true, QTime(14, 5)},
        {"12:00 am", true, QTime(0, 0)},
        {"12 P", true, QTime(12, 0)},
        {"23:59:59", true, QTime(23, 59, 59)},
        {"24:00", false, {}},
        {"12:60", false, {}},
        {"1:02:60", false, {}},
        {"13 PM", false, {}},
        {"0 AM", false, {}},
        {"1:2:3:4", false, {}},
        {"14.05", false, {}},
        {":05", false, {}},
        {"14:", false, {}},
        {"noon", false, {}},
        {"", false, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        QTime time;
        EXPECT_EQ(TextToTime(QString::fromLatin1(row.text), time), row.ok);
        // The time is compared only after a successful read; its value after a refusal is left
        // open.
        if (row.ok)
            EXPECT_EQ(time, row.time);
    }
}
