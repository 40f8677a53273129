/*
 * Checks how numbers are turned into the text M uses for them: no leading zero, no trailing zeros,
 * a point whatever the locale, and no exponent within M's range. The results are also passed to
 * MCompare, since this text has to sort properly there.
 */
#include "common/mstrings/CanonicNumber.h"

#include "common/mstrings/Compare.h"
#include "platform/Error.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zv;
using namespace Qt::StringLiterals;

// Fractions are cut to fifteen significant digits, which hides binary noise: 0.1 + 0.2 is stored
// as 0.30000000000000004 and comes out as ".3". Whole numbers keep more, as the sixteen digits of
// 9007199254740992 show.
TEST(CanonicNumber, FloatsAreWrittenAsMWritesThem)
{
    struct Row
    {
        const char *name;
        double value;
        QString expected;
    } rows[] = {
        {"below one drops the zero", 0.5, u".5"_s},
        {"negative below one", -0.5, u"-.5"_s},
        {"no trailing zero", 1.50, u"1.5"_s},
        {"whole number", 100.0, u"100"_s},
        {"zero", 0.0, u"0"_s},
        {"negative zero", -0.0, u"0"_s},
        {"small, without exponent", 1e-7, u".0000001"_s},
        {"negative small", -1.5e-7, u"-.00000015"_s},
        {"fourteen digits", 12345678901234.0, u"12345678901234"_s},
        {"largest exact whole", 9007199254740992.0, u"9007199254740992"_s},
        {"fifteen significant digits", 1.0 / 3.0, u".333333333333333"_s},
        {"sum that binary cannot hold", 0.1 + 0.2, u".3"_s},
        {"large whole beyond exact", 1e20, u"100000000000000000000"_s},
        {"fraction with whole part", -1234.0625, u"-1234.0625"_s},
        {"beyond what M holds", 1e50, u"1E50"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CanonicNumber(row.value), row.expected);
    }
}

TEST(CanonicNumber, WrittenNumbersCollateAsNumbers)
{
    // M collation puts canonic numbers before strings; each text must land among the numbers.
    for (double v : {0.5, -0.5, 1.5, 100.0, 0.0, 1e-7, 12345678901234.0, -2.25, 1e-20}) {
        SCOPED_TRACE(v);
        const QString text = CanonicNumber(v);
        // MCompare reads a list of values, so the text is quoted to stand as one value.
        EXPECT_LT(MCompare(u"\""_s + text + u"\""_s, u"\"A\""_s), 0) << text.toStdString();
        EXPECT_GT(MCompare(u"\""_s + text + u"\""_s, u"\"\""_s), 0) << text.toStdString();
    }
}

TEST(CanonicNumber, IntegersAndLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests do not run in German, where 1234.75 would be written with a comma.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CanonicNumber(qint64(-5000000000LL)), u"-5000000000"_s);
    EXPECT_EQ(CanonicNumber(0), u"0"_s);
    EXPECT_EQ(CanonicNumber(1234.75), u"1234.75"_s);
    QLocale::setDefault(saved);
}

TEST(CanonicNumber, NonFiniteValuesAreRefused)
{
    EXPECT_THROW(CanonicNumber(std::numeric_limits<double>::infinity()), Error);
    EXPECT_THROW(CanonicNumber(std::nan("")), Error);
}
