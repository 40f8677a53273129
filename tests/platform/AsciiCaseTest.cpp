/*
 * Checks that changing and comparing case affects only the letters A to Z, so accented letters
 * keep their case and differ by it.
 */
#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

using namespace zv::text;

TEST(AsciiCase, ChangesOnlyAsciiLetters)
{
    const QString text = QStringLiteral("abc\u00FF\u00E9xyz");
    EXPECT_EQ(asciiUpper(text), QStringLiteral("ABC\u00FF\u00E9XYZ"));
    EXPECT_EQ(asciiLower(QStringLiteral("ABC\u00C9")), QStringLiteral("abc\u00C9"));
}

TEST(AsciiCase, ComparesWithoutCase)
{
    EXPECT_EQ(asciiCompareNoCase(u"Server", u"SERVER"), 0);
    EXPECT_LT(asciiCompareNoCase(u"abc", u"ABD"), 0);
    EXPECT_GT(asciiCompareNoCase(u"abcd", u"ABC"), 0);
    EXPECT_TRUE(asciiStartsWithNoCase(u"SERVER", u"serv"));
    // The text is shorter than the prefix: matching its two letters is not enough.
    EXPECT_FALSE(asciiStartsWithNoCase(u"se", u"serv"));
    EXPECT_FALSE(asciiEqualsNoCase(u"\u00E9", u"\u00C9"));
}
