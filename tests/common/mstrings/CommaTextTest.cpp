/*
 * Checks how one line of text is split into items at commas and blanks, with double quotes
 * protecting both. A comma always promises another item, so "a," gives two, while blanks alone
 * give none.
 */
#include "common/mstrings/CommaText.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace Qt::StringLiterals;

TEST(CommaText, SplitsByTheCommaTextRules)
{
    struct Row
    {
        const char *name;
        QString text;
        QStringList expected;
    };
    // The last row passes its length of 7 explicitly, so the NUL sits inside the string and the
    // splitter itself has to stop there; a plain literal conversion could end early and test
    // nothing.
    const Row rows[] = {
        {"commas", u"a,b,c"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {"blanks alone separate", u"a b"_s, {u"a"_s, u"b"_s}},
        {"blanks around commas", u"  a  ,  b  "_s, {u"a"_s, u"b"_s}},
        {"empty item between commas", u"a,,b"_s, {u"a"_s, QString(), u"b"_s}},
        {"trailing comma adds an empty item", u"a,"_s, {u"a"_s, QString()}},
        {"leading comma", u",a"_s, {QString(), u"a"_s}},
        {"quoted item holds commas and blanks", u"\"x, y\",z"_s, {u"x, y"_s, u"z"_s}},
        {"doubled quote inside", u"\"say \"\"hi\"\"\""_s, {u"say \"hi\""_s}},
        {"quoted empty item", u"\"\",a"_s, {QString(), u"a"_s}},
        {"unterminated quote runs to the end", u"\"abc, d"_s, {u"abc, d"_s}},
        {"text after a closing quote starts an item", u"\"a\"b"_s, {u"a"_s, u"b"_s}},
        {"control characters are blanks", u"a\tb\r\nc"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {"empty text", QString(), {}},
        {"only blanks", u"   "_s, {}},
        {"NUL ends the text", QString(reinterpret_cast<const QChar *>(u"a,b\0c,d"), 7), {u"a"_s, u"b"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitCommaText(row.text), row.expected);
    }
}
