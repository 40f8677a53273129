/*
 * Checks the delimited-text and subscript functions, chiefly by running tables of literal cases
 * and comparing the results. Piece extraction is also compared with a second route,
 * QStringList::split followed by mid and join, on generated texts. Piece numbers count from 1,
 * while line indexes such as those of IndexOfPiece count from 0. Table rows run under
 * SCOPED_TRACE, so a failure names its row and the loop goes on to the next.
 */
#include "common/mstrings/MFunctions.h"

#include "platform/Error.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

// One extraction case. The range runs from first to last inclusive, and last may instead be
// PieceOmitted for a single piece or PieceToEnd. Qt compares a null QString equal to an empty one,
// so an expected QString() demands empty text, not null text.
struct PieceRow
{
    const char *name;
    QString text;
    QString delimiter;
    int first;
    int last;
    QString expected;
};

} // namespace

TEST(MFunctions, PieceSelectsTheRangeOfPieces)
{
    // Bad ranges give empty text instead of being clamped: first 0 with last 1 does not become
    // piece 1. A last beyond the end is cut back, so 2 to 99 gives "b^c". In "a^^^b" the delimiter
    // "^^" matches at index 1, the search goes on at index 3, and piece 2 is therefore "^b".
    const PieceRow rows[] = {
        {"second piece", u"a^b^c"_s, u"^"_s, 2, PieceOmitted, u"b"_s},
        {"first piece", u"a^b^c"_s, u"^"_s, 1, PieceOmitted, u"a"_s},
        {"last piece", u"a^b^c"_s, u"^"_s, 3, PieceOmitted, u"c"_s},
        {"range keeps inner delimiters", u"a^b^c"_s, u"^"_s, 2, 3, u"b^c"_s},
        {"range beyond the end", u"a^b^c"_s, u"^"_s, 2, 99, u"b^c"_s},
        {"to the end", u"a^b^c"_s, u"^"_s, 1, PieceToEnd, u"a^b^c"_s},
        {"beyond the last piece", u"a^b^c"_s, u"^"_s, 4, PieceOmitted, QString()},
        {"empty text", QString(), u"^"_s, 1, PieceOmitted, QString()},
        {"empty delimiter", u"a^b"_s, QString(), 1, PieceOmitted, QString()},
        {"first zero", u"a^b"_s, u"^"_s, 0, PieceOmitted, QString()},
        {"first zero, last one", u"a^b"_s, u"^"_s, 0, 1, QString()},
        {"first negative, last to end", u"a^b"_s, u"^"_s, -5, PieceToEnd, QString()},
        {"last below first", u"a^b^c"_s, u"^"_s, 3, 2, QString()},
        {"empty middle piece", u"a^^c"_s, u"^"_s, 2, PieceOmitted, QString()},
        {"empty last piece", u"a^"_s, u"^"_s, 2, PieceOmitted, QString()},
        {"two-character delimiter resumes after a match", u"a^^^b"_s, u"^^"_s, 2, PieceOmitted, u"^b"_s},
        {"two-character delimiter first piece", u"a^^^b"_s, u"^^"_s, 1, PieceOmitted, u"a"_s},
        {"record delimiter", u"1^x\r\n2^y\r\n3^z"_s, u"\r\n"_s, 2, PieceOmitted, u"2^y"_s},
        {"partial delimiter at the end", u"a^b^"_s, u"^^"_s, 1, PieceOmitted, u"a^b^"_s},
    };
    for (const PieceRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Piece(row.text, row.delimiter, row.first, row.last), row.expected);
        // The view is compared by content while the row still holds the text, so it stays valid
        // for the comparison.
        EXPECT_EQ(PieceView(row.text, row.delimiter, row.first, row.last), row.expected);
        // The overload for a single character can stand in just for delimiters of length one. The
        // check also keeps delimiter[0] from being read on the empty delimiter row.
        if (row.delimiter.size() == 1)
            EXPECT_EQ(Piece(row.text, row.delimiter[0], row.first, row.last), row.expected);
    }
}

TEST(MFunctions, PieceAgreesWithSplittingWhereverTheDelimitersFall)
{
    // Texts of few characters, so that delimiters run together, overlap and straddle the
    // 16-character blocks the search reads, against splitting left to right.
    std::uint32_t seed = 7;
    // A linear congruential generator: unsigned arithmetic wraps at 32 bits by definition, and the
    // low 8 bits are dropped because they repeat with short periods. The result lies in 0 to below
    // - 1, so below must not be 0. The fixed seed gives the same texts on each run, which makes a
    // failure repeatable.
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    // Four characters, matching the next(4) that picks an index below. A longer alphabet needs
    // that number raised too, and a shorter one would be read past its end.
    const QString alphabet = u"a^\r\n"_s;
    for (const QString &delimiter : {u"^"_s, u"^^"_s, u"\r\n"_s, u"^a^"_s, u"aa"_s}) {
        for (int round = 0; round < 400; ++round) {
            QString text;
            // Lengths run from 0 to 69, which covers the empty text and texts spanning several
            // 16-character blocks.
            const int length = int(next(70));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(int(next(4)));
            const QStringList parts = text.split(delimiter);
            // first is 1 to 6 and last is at most 2 higher, so short texts are often asked for
            // pieces they do not have.
            const int first = 1 + int(next(6));
            const int last = first + int(next(3));
            // Piece n is parts[n - 1], and mid stops at the end of the list when last is too high.
            // For "a^^a" split at "^" the parts are "a", "" and "a"; pieces 2 to 3 take indexes 1
            // and 2 and join to "^a".
            const QString expected = text.isEmpty() || first > parts.size() ? QString()
                                                                             : parts.mid(first - 1, last - first + 1).join(delimiter);
            ASSERT_EQ(Piece(text, delimiter, first, last), expected)
                << qPrintable(delimiter) << " " << first << ".." << last << " of " << text.toStdString();
        }
    }
}

TEST(MFunctions, PieceViewPointsIntoTheText)
{
    const QString text = u"alpha^beta^gamma"_s;
    const QStringView v = PieceView(text, u'^', 2);
    EXPECT_EQ(v, u"beta");
    // "alpha^" takes 6 characters, so "beta" starts at offset 6. Equal addresses show that the
    // view shares the text's storage, so the text must outlive the view and stay unmodified while
    // it is used.
    EXPECT_EQ(v.data(), text.constData() + 6);
}

TEST(MFunctions, PieceCountCountsDelimitersPlusOne)
{
    // Empty text still counts as one piece, but an empty delimiter counts as none. A trailing
    // delimiter opens an empty last piece, which makes 2 for "a^".
    EXPECT_EQ(PieceCount(QString(), u"^"), 1);
    EXPECT_EQ(PieceCount(u"a^b", QStringView()), 0);
    EXPECT_EQ(PieceCount(u"a^", u"^"), 2);
    EXPECT_EQ(PieceCount(u"a^b^c", u'^'), 3);
    EXPECT_EQ(PieceCount(u"a^^^b", u"^^"), 2); // no overlapping matches
    EXPECT_EQ(PieceCount(u"abc", u"^"), 1);
}

TEST(MFunctions, SetPieceReplacesAndCreatesPieces)
{
    struct Row
    {
        const char *name;
        QString text;
        QString delimiter;
        QString value;
        int first;
        int last;
        QString expected;
    };
    // First 0 with last 2 replaces pieces 1 to 2, yet first 0 with last omitted changes nothing.
    // Replacing piece 2 of "a^b^" leaves one empty piece behind it, which is dropped with its
    // delimiter; "a^b^^" leaves two, and both delimiters stay. With an empty delimiter the value
    // replaces the whole text.
    const Row rows[] = {
        {"replace middle", u"a^b^c"_s, u"^"_s, u"X"_s, 2, PieceOmitted, u"a^X^c"_s},
        {"replace first", u"a^b^c"_s, u"^"_s, u"X"_s, 1, PieceOmitted, u"X^b^c"_s},
        {"replace last", u"a^b^c"_s, u"^"_s, u"X"_s, 3, PieceOmitted, u"a^b^X"_s},
        {"create missing pieces", u"a"_s, u"^"_s, u"X"_s, 3, PieceOmitted, u"a^^X"_s},
        {"into an empty text", QString(), u"^"_s, u"X"_s, 3, PieceOmitted, u"^^X"_s},
        {"first zero acts as one", u"a^b^c"_s, u"^"_s, u"X"_s, 0, 2, u"X^c"_s},
        {"first zero alone is below its last", u"a^b"_s, u"^"_s, u"X"_s, 0, PieceOmitted, u"a^b"_s},
        {"last below first leaves it", u"a^b^c"_s, u"^"_s, u"X"_s, 3, 2, u"a^b^c"_s},
        {"range collapses", u"a^b^c^d"_s, u"^"_s, u"X"_s, 2, 3, u"a^X^d"_s},
        {"single empty tail dropped", u"a^b^"_s, u"^"_s, u"X"_s, 2, PieceOmitted, u"a^X"_s},
        {"longer tail kept", u"a^b^^"_s, u"^"_s, u"X"_s, 2, PieceOmitted, u"a^X^^"_s},
        {"empty piece before", u"^b"_s, u"^"_s, u"X"_s, 2, PieceOmitted, u"^X"_s},
        {"empty delimiter", u"a^b"_s, QString(), u"X"_s, 2, PieceOmitted, u"X"_s},
        {"multi-character delimiter", u"a||b||c"_s, u"||"_s, u"X"_s, 2, PieceOmitted, u"a||X||c"_s},
        {"empty value", u"a^b^c"_s, u"^"_s, QString(), 2, PieceOmitted, u"a^^c"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // SetPiece edits its first argument in place, so each row works on a copy.
        QString text = row.text;
        SetPiece(text, row.delimiter, row.value, row.first, row.last);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(MFunctions, XlateTranslatesOrDeletes)
{
    // Characters map by position: "a" becomes "x", and "b" has no partner in the shorter target,
    // so it is deleted. An empty From changes nothing.
    EXPECT_EQ(Xlate(u"abc", u"ab", u"x"), u"xc"_s);
    EXPECT_EQ(Xlate(u"a^b^c", u"^", u"|"), u"a|b|c"_s);
    EXPECT_EQ(Xlate(u"abc", QStringView(), u"x"), u"abc"_s);
    EXPECT_EQ(Xlate(u"aab", u"aa", u"xy"), u"xxb"_s); // the first occurrence in From counts
}

TEST(MFunctions, RepeatStrRepeatsOrGivesEmpty)
{
    EXPECT_EQ(RepeatStr(u"ab", 3), u"ababab"_s);
    EXPECT_EQ(RepeatStr(u"ab", 0), QString());
    EXPECT_EQ(RepeatStr(u"ab", -2), QString());
}

TEST(MFunctions, BuildSubscriptFromValuesQuotesEachValue)
{
    // Quotes inside a value are doubled before the value is quoted, so say "hi" keeps its own
    // quotes. No values at all give empty text, not an error.
    EXPECT_EQ(BuildSubscript(TaggedValueList{12, u"say \"hi\""_s}), u"\"12\",\"say \"\"hi\"\"\""_s);
    EXPECT_EQ(BuildSubscript(TaggedValueList{true, 0.5, 'A'}), u"\"1\",\".5\",\"A\""_s);
    EXPECT_EQ(BuildSubscript(TaggedValueList{}), QString());
}

TEST(MFunctions, BuildSubscriptRefusesEmptyAndUnencodableValues)
{
    // FAIL ends the test without throwing Error, so the handler cannot hide a missing exception.
    // The first value is valid, which leaves the empty second one as the cause.
    try {
        BuildSubscript(TaggedValueList{1, QString()});
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), u"Null subscript"_s);
    }
    try {
        BuildSubscript(TaggedValueList{TaggedValue::currency(10000)});
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), u"Cannot encode datatype"_s);
    }
}

TEST(MFunctions, BuildSubscriptFromCommaTextKeepsEmptyItems)
{
    struct Row
    {
        const char *name;
        QString commaText;
        QString expected;
    };
    // Items are unquoted before they are quoted again: "a""b" is read as a"b and written back with
    // its quote doubled. An empty item becomes "" here, whereas an empty value in a
    // TaggedValueList raises an error.
    const Row rows[] = {
        {"two items", u"1,A"_s, u"\"1\",\"A\""_s},
        {"blank separated", u"1 A"_s, u"\"1\",\"A\""_s},
        {"empty item kept", u"a,,b"_s, u"\"a\",\"\",\"b\""_s},
        {"quoted item with comma", u"\"x,y\",z"_s, u"\"x,y\",\"z\""_s},
        {"quote inside doubled again", u"\"a\"\"b\""_s, u"\"a\"\"b\""_s},
        {"empty text", QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BuildSubscript(QStringView(row.commaText)), row.expected);
    }
}

TEST(MFunctions, IndexOfPieceFindsTheFirstMatchingLine)
{
    // The second and third lines differ in letter case alone on piece 2. An exact search can
    // therefore tell index 1 from index 2, and a search that ignores case must stop at index 1.
    const QStringList lines{u"1^Apple^x"_s, u"2^Banana^y"_s, u"3^banana^z"_s};
    EXPECT_EQ(IndexOfPiece(u"Banana", u"^", lines, 2, true), 1);
    EXPECT_EQ(IndexOfPiece(u"banana", u"^", lines, 2, true), 2);
    EXPECT_EQ(IndexOfPiece(u"BANANA", u"^", lines, 2, false), 1);
    EXPECT_EQ(IndexOfPiece(u"Cherry", u"^", lines, 2, false), -1);
    EXPECT_EQ(IndexOfPiece(u"z", u"^", lines, 3, true), 2);
    EXPECT_EQ(IndexOfPiece(u"x", u"^", QStringList(), 1, true), -1);
}

TEST(MFunctions, SortByPieceOrdersByThePiece)
{
    // The whole line moves with its key, so the leading numbers show where each line came from.
    QStringList lines{u"3^pear"_s, u"1^Apple"_s, u"2^banana"_s, u"4^cherry"_s, u"5^apricot"_s};
    SortByPiece(lines, u'^', 2, false);
    EXPECT_EQ(lines, (QStringList{u"1^Apple"_s, u"5^apricot"_s, u"2^banana"_s, u"4^cherry"_s, u"3^pear"_s}));

    QStringList one{u"x^b"_s};
    SortByPiece(one, u'^', 2, true);
    EXPECT_EQ(one, QStringList{u"x^b"_s});
    QStringList none;
    SortByPiece(none, u'^', 1, true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(MFunctions, SortByPieceHandlesManyEqualKeys)
{
    QStringList lines;
    // The keys cycle through a, b and c, giving groups of 67, 67 and 66 lines.
    for (int i = 0; i < 200; ++i)
        lines.append(QString::number(i) + u'^' + QChar(u'a' + i % 3));
    SortByPiece(lines, u'^', 2, true);
    ASSERT_EQ(lines.size(), 200);
    // Neighbours are compared by key alone, so the order of lines within a group is left open; the
    // size check above catches lost or added lines.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_LE(Piece(lines[i - 1], u'^', 2), Piece(lines[i], u'^', 2));
}
