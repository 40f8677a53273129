/*
 * Pins the text that ConstToStr gives for each kind of value that has one, and the Error raised
 * for the kinds that have none. One table holds the accepted values with their text, and a second
 * array holds the refused ones. Float text is then checked again under a locale that writes a
 * decimal comma.
 */
#include "common/mstrings/TaggedValue.h"

#include "platform/Error.h"
#include "testkit/LocaleGuard.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

using zv::testkit::LocaleGuard;

} // namespace

TEST(TaggedValue, ConstToStrWritesEachKind)
{
    struct Row
    {
        const char *name;
        TaggedValue value;
        QString expected;
    };
    const char16_t wide[] = u"wide";
    // The char 0x80 is read through Windows code page 1252, where it is the euro sign. Floats keep
    // 15 significant digits and are written without an exponent, so 1.5e-7 becomes .00000015. The
    // zero before the point goes when a fraction follows, which is why 0.0 remains "0".
    const Row rows[] = {
        {"integer", 12, u"12"_s},
        {"negative integer", -7, u"-7"_s},
        {"64-bit integer", qint64(-5000000000LL), u"-5000000000"_s},
        {"true", true, u"1"_s},
        {"false", false, u"0"_s},
        {"character", 'x', u"x"_s},
        {"code page character", '\x80', u"\u20AC"_s},
        {"wide character", u'\u00E9', u"\u00E9"_s},
        {"float below one loses its zero", 0.5, u".5"_s},
        {"zero stays", 0.0, u"0"_s},
        {"negative below one loses its zero too", -0.5, u"-.5"_s},
        {"plain float", 1.25, u"1.25"_s},
        {"whole float", 100.0, u"100"_s},
        {"fifteen digits", 1.0 / 3.0, u".333333333333333"_s},
        {"large float without exponent", 1e20, u"100000000000000000000"_s},
        {"tiny float without exponent", 1.5e-7, u".00000015"_s},
        {"string", u"abc"_s, u"abc"_s},
        {"short string", TaggedValue::shortString(u"s"_s), u"s"_s},
        {"wide string", TaggedValue::wideString(u"w"_s), u"w"_s},
        {"C string whole", "abc", u"abc"_s},
        {"wide C string whole", wide, u"wide"_s},
        {"variant", QVariant(42), u"42"_s},
        {"null variant", QVariant(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConstToStr(row.value), row.expected);
    }
}

TEST(TaggedValue, ConstToStrRefusesKindsWithoutText)
{
    int object = 0;
    // A null pointer is refused here although ConstToVar passes it on as Null, and a null QVariant
    // is not in this list because it gives empty text.
    const TaggedValue refused[] = {
        TaggedValue::pointer(&object),
        TaggedValue(nullptr),
        TaggedValue::object(&object),
        TaggedValue::classRef(typeid(int)),
        TaggedValue::currency(15000),
        TaggedValue::interface(&object),
    };
    for (const TaggedValue &value : refused) {
        SCOPED_TRACE(int(value.kind()));
        try {
            ConstToStr(value);
            FAIL() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), u"Cannot encode datatype"_s);
        }
    }
}

TEST(TaggedValue, FloatTextIgnoresACommaLocale)
{
    // These texts go to the server, which reads "." only.
    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    // A locale-aware conversion would write 0,5 here, and 1.234,75 for the next value with its
    // group separator.
    EXPECT_EQ(FloatToStrEx(0.5), u".5"_s);
    EXPECT_EQ(FloatToStrEx(1234.75), u"1234.75"_s);
    EXPECT_EQ(ConstToStr(TaggedValue(-2.5)), u"-2.5"_s);
}
