/*
 * Checks that carets and line breaks are kept out of argument text, both by the plain string
 * functions and by the guards attached to edit widgets.
 */
#include "Objects/shared/ArgumentText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace modShared;

TEST(ArgumentText, SanitiserDropsCaretsAndFlattensLineBreaks)
{
    // Carriage return and line feed each become a space, hence two spaces after "ab" and one after
    // "c".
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
    // Unlike the sanitiser, the guarded box removes a line break without leaving a space.
    box.insertPlainText(QStringLiteral("one^\ntwo"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("onetwo"));
    // Pasted line breaks go, whichever kind; the caret stays after what was pasted.
    box.clear();
    box.insertPlainText(QStringLiteral("AB\r\nCD"));
    // Inserted at the caret, so a caret thrown back to the start would give "EABCD".
    box.insertPlainText(QStringLiteral("E"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("ABCDE"));
}
