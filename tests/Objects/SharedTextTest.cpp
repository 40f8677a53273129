/*
 * Pins down the edge cases of the helpers for delimited text, lists, case and dates that work on
 * plain strings. Records are texts cut into pieces by a delimiter, with positions counted from 1,
 * and dates move between the server's FileMan form and the form shown to the user. No session is
 * needed; only the test of an unreadable date scripts a message box. Most tables name the row in a
 * trace, so that a failure can be placed.
 */
#include "Objects/shared/SharedText.h"

#include "platform/Error.h"
#include "platform/com/SafeArray.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace modShared;

TEST(GetPiece, FieldsAndTheirEdges)
{
    // Positions outside the text, zero included, give an empty string, the same as a piece that is
    // there but empty, so a caller cannot tell the two apart. The delimiter may be longer than one
    // character: " - " is matched as a whole.
    const QString c = QStringLiteral("^");
    EXPECT_EQ(GetPiece(QStringLiteral("A^B^C"), c, 3), QStringLiteral("C"));
    EXPECT_EQ(GetPiece(QStringLiteral("A^B^C"), c, 4), QString());
    EXPECT_EQ(GetPiece(QStringLiteral("A^B^C"), c, 0), QString());
    EXPECT_EQ(GetPiece(QStringLiteral("A"), c, 1), QStringLiteral("A"));
    EXPECT_EQ(GetPiece(QStringLiteral("A"), c, 2), QString());
    EXPECT_EQ(GetPiece(c, c, 1), QString());
    EXPECT_EQ(GetPiece(QStringLiteral("250.00 - DIABETES"), QStringLiteral(" - "), 1), QStringLiteral("250.00"));
    EXPECT_EQ(GetPiece(QStringLiteral("250.00 - DIABETES"), QStringLiteral(" - "), 2), QStringLiteral("DIABETES"));
    EXPECT_EQ(GetPiece(QStringLiteral("A^^C"), c, 2), QString());
}

TEST(Translate, PassesRunInOrder)
{
    // Each character of the second argument is replaced by the one at the same place in the third.
    // Where the third has none, as with the caret in the next check, the character is removed.
    EXPECT_EQ(Translate(QStringLiteral("A-B C"), QStringLiteral("- "), QStringLiteral("__")), QStringLiteral("A_B_C"));
    EXPECT_EQ(Translate(QStringLiteral("a^b^"), QStringLiteral("^"), QString()), QStringLiteral("ab"));
    // "a" becomes "b" first, then every "b" becomes "c".
    EXPECT_EQ(Translate(QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("bc")), QStringLiteral("cc"));
}

TEST(TextTests, PrefixContainsAndNumbers)
{
    // The last argument asks for an exact match of case. An empty prefix matches any text, and a
    // prefix longer than the text never does.
    EXPECT_TRUE(StartsWith(QStringLiteral("refresh.x"), QStringLiteral("REFRESH"), false));
    EXPECT_FALSE(StartsWith(QStringLiteral("refresh.x"), QStringLiteral("REFRESH"), true));
    EXPECT_TRUE(StartsWith(QStringLiteral("x"), QString(), true));
    EXPECT_FALSE(StartsWith(QStringLiteral("RE"), QStringLiteral("REFRESH"), false));
    EXPECT_TRUE(Contains(QStringLiteral("Diabetes Mellitus"), QStringLiteral("MELL")));
    EXPECT_EQ(ToLongDefault(QStringLiteral(" 12 "), -1), 12);
    // A half is rounded to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(ToLongDefault(QStringLiteral("2.5"), -1), 2);
    EXPECT_EQ(ToLongDefault(QStringLiteral("3.5"), -1), 4);
    EXPECT_EQ(ToLongDefault(QStringLiteral("x"), -1), -1);
    // A number too large for a 32-bit value gives the default, just as a text that is no number
    // does, and not a wrapped result.
    EXPECT_EQ(ToLongDefault(QStringLiteral("99999999999"), -1), -1);
    EXPECT_EQ(CompareLongs(3, 2), 1);
    EXPECT_EQ(CompareLongs(2, 3), -1);
    EXPECT_EQ(CompareLongs(2, 2), 0);
}

TEST(ReplacePiece, ReplacesPadsAndLeavesBadPositionsAlone)
{
    // The text is changed in place. Missing pieces are padded with delimiters, so piece 3 of "a"
    // needs two of them and gives "a^^X". A position below 1 changes nothing. A value that itself
    // holds a delimiter goes in as it is and shifts what follows: in "X^Y^b" the "b" has moved
    // from piece 2 to piece 3.
    const struct
    {
        const char *name;
        const char *text;
        int n;
        const char *value;
        const char *expected;
    } rows[] = {
        {"middle", "a^b^c", 2, "X", "a^X^c"},
        {"padded", "a", 3, "X", "a^^X"},
        {"empty text is one piece", "", 2, "X", "^X"},
        {"first of empty", "", 1, "X", "X"},
        {"zero", "a^b", 0, "X", "a^b"},
        {"negative", "a^b", -1, "X", "a^b"},
        {"value adds pieces", "a^b", 1, "X^Y", "X^Y^b"},
        {"record piece 6", "1^99213^OFFICE^Visit^3^^20^1^7", 6, "4410", "1^99213^OFFICE^Visit^3^4410^20^1^7"},
        {"cleared", "a^b^c", 2, "", "a^^c"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString text = QString::fromUtf8(row.text);
        ReplacePiece(text, QStringLiteral("^"), qint16(row.n), QString::fromUtf8(row.value));
        EXPECT_EQ(text, QString::fromUtf8(row.expected));
    }
}

TEST(EqualsNoCase, IgnoresTheCaseOfLettersOnly)
{
    EXPECT_TRUE(EqualsNoCase(QStringLiteral("oral"), QStringLiteral("Oral")));
    EXPECT_TRUE(EqualsNoCase(QStringLiteral("LEFT THIGH IM"), QStringLiteral("Left Thigh IM")));
    EXPECT_TRUE(EqualsNoCase(QString(), QString()));
    // A trailing blank counts as a difference, so a text from another source may need trimming
    // first.
    EXPECT_FALSE(EqualsNoCase(QStringLiteral("Oral "), QStringLiteral("Oral")));
    // The last character here is the digit one, not the letter.
    EXPECT_FALSE(EqualsNoCase(QStringLiteral("Oral"), QStringLiteral("Ora1")));
}

TEST(Clamp, HoldsValuesWithinTheRange)
{
    EXPECT_EQ(Clamp(0, 1, 9), 1);
    EXPECT_EQ(Clamp(12, 1, 9), 9);
    EXPECT_EQ(Clamp(5, 1, 9), 5);
    EXPECT_EQ(Clamp(1, 1, 9), 1);
    EXPECT_EQ(Clamp(9, 1, 9), 9);
    // Min above Max: below Min gives Min, anything else Max.
    EXPECT_EQ(Clamp(2, 5, 3), 5);
    EXPECT_EQ(Clamp(7, 5, 3), 3);
    // The minimum is tested first and strictly: 5 is not below 5, so the maximum 3 applies.
    EXPECT_EQ(Clamp(5, 5, 3), 3);
}

TEST(FMDateToText, FileManAndExternalDates)
{
    // A FileMan date holds the years since 1700, then month and day: 307 plus 1700 is 2007, and
    // 1125 is November 25. The time follows the point without its trailing zeros, so .143 stands
    // for 14:30.
    EXPECT_EQ(FMDateToText(QStringLiteral("3071125"), false), QStringLiteral("11/25/2007"));
    EXPECT_EQ(FMDateToText(QStringLiteral("3071125.143"), true), QStringLiteral("11/25/2007 14:30"));
    EXPECT_EQ(FMDateToText(QStringLiteral("3071125.143"), false), QStringLiteral("11/25/2007"));
    EXPECT_EQ(FMDateToText(QString(), true), QString());
    // Dates already in a readable form are accepted too and brought into the same layout.
    EXPECT_EQ(FMDateToText(QStringLiteral("NOV 25, 2007@14:30"), true), QStringLiteral("11/25/2007 14:30"));
    EXPECT_EQ(FMDateToText(QStringLiteral("11/25/2007"), false), QStringLiteral("11/25/2007"));
    // A text that is no date gives an empty result without a box, whereas DateToFMDate reports it.
    EXPECT_EQ(FMDateToText(QStringLiteral("not a date"), false), QString());
}

TEST(DateToFMDate, DatesAndTimesInTheirShortestForm)
{
    // The year is written as its distance from 1700, without padding: 2020 gives 320, and 1701
    // gives just 1, hence "10101". Trailing zeros of the time are cut, so 14:30 becomes .143 and
    // midnight loses even the point, which makes it the same as a date without a time. A
    // twelve-hour time is converted first: 12:05 AM becomes 0005 and 12:00 PM becomes 12.
    const struct
    {
        const char *text;
        bool withTime;
        const char *fileman;
    } rows[] = {
        {"08/15/2020", false, "3200815"},
        {"08/15/2020 14:30", true, "3200815.143"},
        {"08/15/2020 14:30", false, "3200815"},
        {"12/31/1999 23:59:59", true, "2991231.235959"},
        {"08/15/2020 09:05", true, "3200815.0905"}, // the hour's leading zero stays
        {"08/15/2020 00:00", true, "3200815"},
        {"01/15/2024 2:30 PM", true, "3240115.143"}, // as the date box writes a time
        {"01/15/2024 12:05 AM", true, "3240115.0005"},
        {"01/15/2024 12:00 PM", true, "3240115.12"},
        {"01/15/2024 9:05 am", true, "3240115.0905"},
        {"01/15/2024 2:30 PM", false, "3240115"},
        {"01/01/1701", false, "10101"},
        {"01/01/1700", false, ""}, // the year must lie after 1700
        {"", true, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DateToFMDate(QString::fromLatin1(row.text), row.withTime), QString::fromLatin1(row.fileman));
    }
}

TEST(DateToFMDate, ATextThatIsNoDateIsReported)
{
    zv::testkit::ScriptedPrompts prompts;
    // Neither 13 nor 45 can be a month, so no order of the parts makes this a date. The result is
    // empty as for an empty text, and the box is what tells the two apart.
    prompts.answer(zv::ui::IDOK, QStringLiteral("Error in module modShared at DateToFMDate"), QStringLiteral("System Error"));
    EXPECT_EQ(DateToFMDate(QStringLiteral("13/45/2020"), false), QString());
    // Proves that the box really appeared, which the empty result alone would not show.
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST(CompareDateText, NonDatesSortFirst)
{
    EXPECT_EQ(CompareDateText(QString(), QStringLiteral("11/25/2007")), -1);
    EXPECT_EQ(CompareDateText(QStringLiteral("11/25/2007"), QString()), 1);
    // The comparison is by date and not by character: as plain text, "12/01/2006" would sort after
    // "11/25/2007".
    EXPECT_EQ(CompareDateText(QStringLiteral("12/01/2006"), QStringLiteral("11/25/2007")), -1);
    EXPECT_EQ(CompareDateText(QStringLiteral("11/25/2007 14:30"), QStringLiteral("11/25/2007 09:00")), 1);
    // Two texts that are no dates count as equal whatever they say.
    EXPECT_EQ(CompareDateText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
}

TEST(DateTextKey, OrdersAsCompareDateTextDoes)
{
    const QStringList texts = {QStringLiteral("11/25/2007"), QStringLiteral("12/01/2006"),
                               QStringLiteral("11/25/2007 14:30"), QStringLiteral("Nov 25, 2007 09:00"),
                               QStringLiteral("2/3/1999")};
    // Each text is compared with each other one in both directions, and with itself, so the key
    // must agree on equal dates as well as on earlier and later ones.
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            SCOPED_TRACE((a + QStringLiteral(" / ") + b).toStdString());
            const qint64 ka = DateTextKey(a).value();
            const qint64 kb = DateTextKey(b).value();
            EXPECT_EQ(ka == kb ? 0 : (ka > kb ? 1 : -1), CompareDateText(a, b));
        }
    }
    // A text that is no date has no key at all. A caller that sorts by key must place such entries
    // first itself to match CompareDateText.
    EXPECT_FALSE(DateTextKey(QString()).has_value());
    EXPECT_FALSE(DateTextKey(QStringLiteral("soon")).has_value());
}

TEST(ListHelpers, ArraysAndPieces)
{
    // The empty middle entry must keep its place, because the server reads these fields by
    // position.
    const zv::com::Variant v = ToVariantArray({QStringLiteral("N"), QString(), QStringLiteral("1")});
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.array()->lowerBound(), 0);
    EXPECT_EQ(v.array()->toStringList(), (QStringList{QStringLiteral("N"), QString(), QStringLiteral("1")}));
    EXPECT_EQ(CountPieces(QStringLiteral("a^b^c"), QStringLiteral("^")), 3);
    EXPECT_EQ(CountPieces(QString(), QStringLiteral("^")), 0);
    // The third argument is the highest index the list must have, not its length, so 11 gives 12
    // entries. Code that reads fixed positions can then do so without checking the size.
    EXPECT_EQ(SplitMin(QStringLiteral("a^b"), QStringLiteral("^"), 11).size(), 12);
    EXPECT_EQ(SplitMin(QStringLiteral("a^b"), QStringLiteral("^"), 11).at(1), QStringLiteral("b"));
}

TEST(CountPieces, CountsDelimitersLeftToRightWithoutOverlap)
{
    // After a match the search goes on behind it: "^^^" holds one "^^" and a rest, which gives 2
    // pieces, and "^^^^" holds two and gives 3. Empty text has no pieces, though a text without
    // the delimiter has one.
    const struct
    {
        const char *text;
        const char *delimiter;
        int count;
    } rows[] = {
        {"a^b^c", "^", 3},
        {"abc", "^", 1},
        {"^", "^", 2},
        {"^^^", "^^", 2},   // the second match would overlap the first
        {"^^^^", "^^", 3},
        {"aXbxc", "x", 2},  // exact case
        {"", "^", 0},
        {"a^b", "", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.text) + " at " + row.delimiter);
        EXPECT_EQ(CountPieces(QString::fromLatin1(row.text), QString::fromLatin1(row.delimiter)), row.count);
    }
    // More pieces than a 16-bit count holds is an error, never a wrapped number.
    EXPECT_EQ(CountPieces(QString(32766, QLatin1Char('^')), QStringLiteral("^")), 32767);
    // With 32767 delimiters there would be 32768 pieces, one more than the largest 16-bit number;
    // the check above sits exactly on that limit.
    EXPECT_THROW(CountPieces(QString(32767, QLatin1Char('^')), QStringLiteral("^")), zv::Error);
}

TEST(SplitMin, PadsToTheMinimumAndNeverShortens)
{
    // Empty text starts from an empty list and is filled up to the minimum index, so 3 gives four
    // empty entries and -1 gives none. A lone delimiter already makes two pieces and needs no
    // padding.
    const struct
    {
        const char *name;
        const char *text;
        int minUpper;
        QStringList expected;
    } rows[] = {
        {"empty text has no pieces of its own", "", 3, {QString(), QString(), QString(), QString()}},
        {"empty text, no minimum", "", -1, {}},
        {"longer than the minimum", "a^b^c^d^e", 2, {"a", "b", "c", "d", "e"}},
        {"minimum below zero", "a^b", -1, {"a", "b"}},
        {"padded", "a^b", 3, {"a", "b", QString(), QString()}},
        {"a lone delimiter is two empty pieces", "^", 0, {QString(), QString()}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitMin(QString::fromLatin1(row.text), QStringLiteral("^"), row.minUpper), row.expected);
    }
}

TEST(TextTests, EndsWithComparesTheLastCharacters)
{
    EXPECT_TRUE(EndsWith(QStringLiteral("ANEMIA NOS"), QStringLiteral(" nos"), false));
    EXPECT_FALSE(EndsWith(QStringLiteral("ANEMIA NOS"), QStringLiteral(" nos"), true));
    EXPECT_TRUE(EndsWith(QStringLiteral("ANEMIA NOS"), QStringLiteral(" NOS"), true));
    EXPECT_TRUE(EndsWith(QStringLiteral("x"), QString(), true));
    // The text matches the end of the longer suffix, but the whole suffix has to fit, so the
    // result is false.
    EXPECT_FALSE(EndsWith(QStringLiteral("NOS"), QStringLiteral(" NOS"), false)); // longer than the text
    EXPECT_FALSE(EndsWith(QString(), QStringLiteral("A"), false));
}

TEST(ProperCaseJoined, CapitalisesAfterBlanksAndJoinCharactersKeepingTheSpacing)
{
    // Letters that do not start a word are put in lower case. In "(0MM)" the word begins with the
    // bracket, so neither M is at its start and both become small. Runs of blanks, tabs and line
    // breaks come through unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"POSITIVE", "Positive"},
        {"NO TAKE", "No Take"},
        {"SMITH-JONES,MARY", "Smith-Jones,Mary"},
        {"smith-jones reaction", "Smith-Jones Reaction"},
        {"A, B", "A, B"},
        {"", ""},
        {"NEG (0MM)", "Neg (0mm)"},
        {"A;B:C.D", "A;B:C.D"},
        {"x\ty\r\nz", "X\tY\r\nZ"},
        {"A--B", "A--B"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ProperCaseJoined(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // Only white space and the join characters start a word: a slash does not.
    EXPECT_EQ(ProperCaseJoined(QStringLiteral("WOUND/DRESSING")), QStringLiteral("Wound/dressing"));
}
