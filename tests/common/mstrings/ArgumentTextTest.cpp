#include "common/mstrings/ArgumentText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

TEST(ArgumentText, SanitiserDropsCaretsAndFlattensLineBreaks)
{
    EXPECT_EQ(SanitizeArgumentText(QStringLiteral("a^b\r\nc\nd")), QStringLiteral("ab  c d"));
    EXPECT_TRUE(IsArgumentTextClean(QStringLiteral("plain ~ text")));
    EXPECT_FALSE(IsArgumentTextClean(QStringLiteral("x^")));
}

TEST(ArgumentText, TypedAndPastedTextIsCleaned)
{
    QLineEdit line;
    guardArgumentText(&line);
    QTest::keyClicks(&line, QStringLiteral("a^b"));
    EXPECT_EQ(line.text(), QStringLiteral("ab"));
    line.insert(QStringLiteral("^^c"));
    EXPECT_EQ(line.text(), QStringLiteral("abc"));

    QPlainTextEdit box;
    guardArgumentText(&box);
    box.insertPlainText(QStringLiteral("one^\ntwo"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("one two"));
    // The caret stays after what was pasted.
    box.clear();
    box.insertPlainText(QStringLiteral("AB\r\nCD"));
    box.insertPlainText(QStringLiteral("E"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("AB CDE"));
}

// The lines of a paste into a box of several lines join with one blank, whichever kind of
// line break ends them: the words stay words ("pipe" and "line" never read "pipeline").
TEST(ArgumentText, PastedLinesJoinWithOneBlank)
{
    const struct
    {
        const char *pasted;
        const char *kept;
    } rows[] = {
        {"pipe\nline", "pipe line"},       {"pipe\r\nline", "pipe line"}, {"pipe\n\n\nline", "pipe line"},
        {"pipe \nline", "pipe line"},      {"pipe\n line", "pipe line"},   {"\nfirst", "first"},
        {"last\n", "last "},               {"a\u2029b", "a b"},             {"one\ntwo\nthree", "one two three"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pasted);
        for (const bool rich : {false, true}) {
            QPlainTextEdit plain;
            QTextEdit richBox;
            if (rich) {
                guardArgumentText(&richBox);
                richBox.insertPlainText(QString::fromUtf8(row.pasted));
            } else {
                guardArgumentText(&plain);
                plain.insertPlainText(QString::fromUtf8(row.pasted));
            }
            EXPECT_EQ(rich ? richBox.toPlainText() : plain.toPlainText(), QString::fromUtf8(row.kept));
            EXPECT_EQ(rich ? richBox.textCursor().position() : plain.textCursor().position(), int(QString::fromUtf8(row.kept).size()));
        }
    }
}

TEST(ArgumentText, ACaretTakenOutFromBetweenBlanksLeavesOneBlank)
{
    struct Row
    {
        const char *typed;
        const char *kept;
    } rows[] = {
        {"Walk daily ^ 30 mins", "Walk daily 30 mins"},
        {"Walk daily ^^ 30 mins", "Walk daily 30 mins"},
        {"daily ^30", "daily 30"},
        {"daily^ 30", "daily 30"},
        {"daily^30", "daily30"},
        {"daily  30", "daily  30"}, // the user's own blanks stay
        {"daily ^", "daily "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        const QString typed = QString::fromLatin1(row.typed);
        QLineEdit line;
        guardArgumentText(&line);
        QTest::keyClicks(&line, typed);
        EXPECT_EQ(line.text(), QString::fromLatin1(row.kept)) << "typed in a line";
        QPlainTextEdit box;
        guardArgumentText(&box);
        QTest::keyClicks(&box, typed);
        EXPECT_EQ(box.toPlainText(), QString::fromLatin1(row.kept)) << "typed in a box of lines";
        // Pasted whole, and sent.
        QLineEdit pasted;
        guardArgumentText(&pasted);
        pasted.insert(typed);
        EXPECT_EQ(pasted.text(), QString::fromLatin1(row.kept)) << "pasted";
        EXPECT_EQ(SanitizeArgumentText(typed), QString::fromLatin1(row.kept));
    }
    // A blank typed elsewhere after the caret went stays.
    QLineEdit line;
    guardArgumentText(&line);
    QTest::keyClicks(&line, QStringLiteral("a ^b"));
    line.setCursorPosition(1);
    QTest::keyClicks(&line, QStringLiteral(" "));
    EXPECT_EQ(line.text(), QStringLiteral("a  b"));
}
