/*
 * Checks a value type modelled on the Automation VARIANT, which remembers the kind it was given
 * and converts on request. Tests build values of many kinds, convert them and compare either the
 * result or the error code that hresultOf takes from a ComError. The treatment of Null hangs on a
 * process-wide switch, so the test that changes it does so through a scope object.
 */
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <QLocale>

#include <gtest/gtest.h>

using zv::com::ComError;
using zv::com::SafeArray;
using zv::com::Variant;
using zv::com::VarType;
namespace hresult = zv::com::hresult;

namespace {

// Restores the process-wide Null switch whatever a test does.
struct NullStrictScope
{
    // The old setting is read in the initializer, before the body changes it; the destructor puts
    // it back even when a test leaves early.
    explicit NullStrictScope(bool strict) : m_previous(Variant::nullStrictConvert()) { Variant::setNullStrictConvert(strict); }
    ~NullStrictScope() { Variant::setNullStrictConvert(m_previous); }
    bool m_previous;
};

// Turns a thrown ComError into its code, so that one comparison checks both that a call failed and
// why. Without an exception it returns 0; exceptions of other types pass through to GoogleTest.
int hresultOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ComError &e) {
        return e.hresult();
    }
    return 0;
}

} // namespace

TEST(Variant, EmptyAndNullAreDistinct)
{
    const Variant empty;
    const Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    // Neither holds a value, but Empty means never set while Null is a value of its own.
    EXPECT_NE(empty, null);
    EXPECT_EQ(empty, Variant());
    EXPECT_EQ(null, Variant::null());
    // Empty converts quietly; Null does not while strict conversion is on.
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_EQ(empty.toInt(), 0);
    EXPECT_FALSE(empty.toBool());
    // This counts on the strict switch being on, so a test that turns it off has to restore it.
    EXPECT_EQ(hresultOf([&] { null.toString(); }), hresult::TypeMismatch);
    EXPECT_EQ(hresultOf([&] { null.toInt(); }), hresult::TypeMismatch);
}

TEST(Variant, NonStrictNullConvertsToEmptyTextAndZero)
{
    NullStrictScope scope(false);
    const Variant null = Variant::null();
    EXPECT_EQ(null.toString(), QString());
    EXPECT_EQ(null.toInt(), 0);
    EXPECT_FALSE(null.toBool());
    // Even with the switch off changeType keeps Null as Null; only the direct conversions give
    // empty text and zero.
    EXPECT_TRUE(null.changeType(VarType::String).isNull());
}

TEST(Variant, KeepsTheKindItWasGiven)
{
    struct Row
    {
        const char *name;
        Variant value;
        VarType type;
    };
    // Small numbers are wrapped in explicit types because the argument's C++ type alone selects
    // the kind: a bare 5 is an int and becomes Int32.
    const Row rows[] = {
        {"bool", Variant(true), VarType::Bool},
        {"int16", Variant(qint16(5)), VarType::Int16},
        {"int", Variant(5), VarType::Int32},
        {"int64", Variant(qint64(5)), VarType::Int64},
        {"byte", Variant(quint8(5)), VarType::UInt8},
        {"double", Variant(5.0), VarType::Double},
        {"utf8 literal is text, not a pointer truth value", Variant("x"), VarType::String},
        {"utf16 literal", Variant(u"x"), VarType::String},
        {"date", Variant::fromDate(5), VarType::Date},
        {"currency", Variant::fromCurrency(50000), VarType::Currency},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.type(), row.type);
        EXPECT_FALSE(row.value.isArray());
    }
    // Equality compares kinds too: what a caller passes is what the server receives.
    EXPECT_NE(Variant(1), Variant(true));
    EXPECT_NE(Variant(1), Variant(qint16(1)));
    EXPECT_NE(Variant(1), Variant("1"));
    // Both carry the number 5, yet a date and a double are different kinds and so unequal.
    EXPECT_NE(Variant(5.0), Variant::fromDate(5));
}

TEST(Variant, ConvertsByTheAutomationRules)
{
    // Automation's True has all bits set, which read as a signed number is -1, not 1.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_EQ(Variant(false).toInt(), 0);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_FALSE(Variant("False").toBool());
    // Text can be True or False in any of the cases shown, or a number, where anything but zero is
    // true. Other words, such as "yes" below, are a type mismatch.
    EXPECT_TRUE(Variant("2").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_EQ(Variant(" 42 ").toInt(), 42);
    // Halves round to the even neighbour.
    EXPECT_EQ(Variant(2.5).toInt(), 2);
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    // Text goes through the same rounding as a double, so the tie at -2.5 goes to the even -2.
    EXPECT_EQ(Variant("-2.5").toInt(), -2);
    // Currency is a whole number of ten-thousandths: 123450 / 10000 = 12.345, with the trailing
    // zero dropped, and -5 becomes -0.0005.
    EXPECT_EQ(Variant::fromCurrency(123450).toString(), QStringLiteral("12.345"));
    EXPECT_EQ(Variant::fromCurrency(-5).toString(), QStringLiteral("-0.0005"));
    // This is 2^53 + 1, which a double cannot represent, so the text has to be made from the
    // integer itself.
    EXPECT_EQ(Variant(qint64(9007199254740993LL)).toString(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(Variant(qint16(7)).changeType(VarType::String), Variant("7"));
    EXPECT_EQ(Variant("7").changeType(VarType::Int32), Variant(7));

    EXPECT_EQ(hresultOf([] { Variant("abc").toInt(); }), hresult::TypeMismatch);
    EXPECT_EQ(hresultOf([] { Variant("yes").toBool(); }), hresult::TypeMismatch);
    // 40000 is above 32767, the largest 16-bit value. A value out of range gives Overflow, unlike
    // text that is no number.
    EXPECT_EQ(hresultOf([] { Variant(40000).toInt16(); }), hresult::Overflow);
    EXPECT_EQ(hresultOf([] { Variant(1e300).toInt(); }), hresult::Overflow);
    EXPECT_EQ(hresultOf([] { Variant(SafeArray(VarType::String, 0, 1)).toString(); }), hresult::TypeMismatch);
}

TEST(Variant, NumbersAsTextNeverFollowTheLocale)
{
    const QLocale previous;
    // German writes a decimal comma, so any conversion that followed the default locale would give
    // 3071125,143 or accept "1,5". The default is process-wide and is put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Variant(3071125.143).toString(), QStringLiteral("3071125.143"));
    EXPECT_EQ(Variant(0.1).toString(), QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(Variant("1.5").toDouble(), 1.5);
    EXPECT_EQ(hresultOf([] { Variant("1,5").toDouble(); }), hresult::TypeMismatch);
    QLocale::setDefault(previous);
}

TEST(Variant, HoldsInterfacesByIdentity)
{
    struct Thing : zv::com::IUnknown
    {
    };
    // Two objects with the same type and no contents: only their addresses differ, so comparing
    // them tests identity.
    auto a = std::make_shared<Thing>();
    auto b = std::make_shared<Thing>();
    const Variant va(a);
    EXPECT_EQ(va.type(), VarType::Unknown);
    EXPECT_EQ(va.toUnknown(), a);
    EXPECT_EQ(va, Variant(a));
    EXPECT_NE(va, Variant(b));
    // Empty converts to a null interface, whereas a number is a type mismatch.
    EXPECT_EQ(Variant().toUnknown(), nullptr);
    EXPECT_EQ(hresultOf([] { Variant(5).toUnknown(); }), hresult::TypeMismatch);
}

TEST(Variant, CopiesArraysButCanReferToOne)
{
    auto descriptor = std::make_shared<SafeArray>(SafeArray::fromStrings({QStringLiteral("A")}, 1));
    // This Variant takes its own copy of the elements, while referTo shares the descriptor. The
    // later change to "B" therefore shows only through the reference.
    const Variant copy{*descriptor};
    const Variant reference = Variant::referTo(descriptor);
    descriptor->set(1, Variant("B"));
    EXPECT_EQ(copy.array()->at(1), Variant("A"));
    EXPECT_EQ(reference.array()->at(1), Variant("B"));
    EXPECT_EQ(reference.array(), descriptor);
    // A copy of the referring Variant is a value again.
    const Variant copied = reference;
    // Copying gives a new descriptor with the same elements. The two still compare equal, because
    // arrays compare by content where interfaces compare by identity.
    EXPECT_NE(copied.array(), descriptor);
    EXPECT_EQ(copied, reference);
    EXPECT_TRUE(reference.isArray());
    EXPECT_EQ(reference.elementType(), VarType::String);
    EXPECT_FALSE(reference.isEmpty());
}

TEST(Variant, DebugTextNamesTheKind)
{
    EXPECT_EQ(Variant().debugText(), QStringLiteral("Empty"));
    EXPECT_EQ(Variant::null().debugText(), QStringLiteral("Null"));
    EXPECT_EQ(Variant(5).debugText(), QStringLiteral("Int32(5)"));
    EXPECT_EQ(Variant("x").debugText(), QStringLiteral("String(\"x\")"));
    // For an array the text gives the element type, the bounds as lower..upper and then each
    // element with its own kind.
    EXPECT_EQ(Variant(SafeArray::fromStrings({QStringLiteral("a")}, 1)).debugText(),
              QStringLiteral("Array<String>[1..1]{String(\"a\")}"));
}
