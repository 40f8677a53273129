#include "common/mstrings/ArgumentText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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
    EXPECT_EQ(box.toPlainText(), QStringLiteral("onetwo"));
    // Pasted line breaks go, whichever kind; the caret stays after what was pasted.
    box.clear();
    box.insertPlainText(QStringLiteral("AB\r\nCD"));
    box.insertPlainText(QStringLiteral("E"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("ABCDE"));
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
