/*
 * Checks how call arguments and lists become variants, and how the CallRPC functions use them on a
 * session. ConstToVar builds the argument array and refuses kinds it cannot pass; lists go through
 * ListToVar, which writes each list class in its own form. The call tests use a FakeSession with
 * prepared replies and look at the result, the recorded calls and the busy cursor. A refused
 * argument must stop a call before it reaches the session.
 */
#include "common/session/zvWrappers.h"

#include "platform/Error.h"
#include "platform/com/SafeArray.h"
#include "platform/ui/BusyCursor.h"
#include "testkit/host/FakeSession.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

// Stands between the subscript and the value in each list element, so a subscript must not contain
// it.
const QChar sohChar(u'\x01');

// Passes one value through ConstToVar and returns the element made from it, by value because the
// array belongs to a local variant.
com::Variant only(const TaggedValue &value)
{
    const com::Variant params = ConstToVar({value});
    EXPECT_TRUE(params.isArray());
    return params.array()->at(0);
}

} // namespace

TEST(ConstToVar, NoArgumentsGiveEmptyNotAnArray)
{
    // Loading the library turns Null-to-text conversion quiet for the process.
    EXPECT_FALSE(com::Variant::nullStrictConvert());

    const com::Variant params = ConstToVar({});
    EXPECT_TRUE(params.isEmpty());
    EXPECT_FALSE(params.isArray());
}

TEST(ConstToVar, EachKindBecomesItsElement)
{
    const char *cText = "ABC";
    const char16_t *wideText = u"XYZ";
    // A bool travels as the integer 1 or 0, and a wide character as its code, whereas a char
    // becomes text. The 64-bit value is 2 to the power 53 plus 1, which a double cannot hold
    // exactly, so decimal text keeps its last digit.
    struct Row
    {
        const char *name;
        TaggedValue arg;
        com::Variant expected;
    } rows[] = {
        {"integer", TaggedValue(42), com::Variant(42)},
        {"true is 1", TaggedValue(true), com::Variant(1)},
        {"false is 0", TaggedValue(false), com::Variant(0)},
        {"char", TaggedValue('A'), com::Variant(QStringLiteral("A"))},
        {"double", TaggedValue(2.5), com::Variant(2.5)},
        {"string", TaggedValue(QStringLiteral("a^b")), com::Variant(QStringLiteral("a^b"))},
        {"short string", TaggedValue::shortString(QStringLiteral("s")), com::Variant(QStringLiteral("s"))},
        {"wide string", TaggedValue::wideString(QStringLiteral("w")), com::Variant(QStringLiteral("w"))},
        {"null pointer", TaggedValue(nullptr), com::Variant::null()},
        {"C string whole", TaggedValue(cText), com::Variant(QStringLiteral("ABC"))},
        {"wide C string whole", TaggedValue(wideText), com::Variant(QStringLiteral("XYZ"))},
        {"wide char is its code", TaggedValue(u'Z'), com::Variant(int(u'Z'))},
        {"currency", TaggedValue::currency(12345), com::Variant::fromCurrency(12345)},
        {"variant", TaggedValue(QVariant(7)), com::Variant(7)},
        {"64-bit is decimal text", TaggedValue(qint64(9007199254740993LL)),
         com::Variant(QStringLiteral("9007199254740993"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The second argument gives the array two elements, so the bounds below must be 0 and 1.
        const com::Variant params = ConstToVar({row.arg, TaggedValue(1)});
        ASSERT_TRUE(params.isArray());
        EXPECT_EQ(params.array()->lowerBound(), 0);
        EXPECT_EQ(params.array()->upperBound(), 1);
        const com::Variant &got = params.array()->at(0);
        EXPECT_EQ(got, row.expected) << got.debugText().toStdString();
    }
}

TEST(ConstToVar, UnpassableKindsRaiseUnrecognizedDatatype)
{
    int anything = 0;
    // Only a non-null pointer is refused, since nullptr passes as Null. An empty QVariant is
    // refused too, although ConstToStr turns it into empty text.
    struct Row
    {
        const char *name;
        TaggedValue arg;
    } rows[] = {
        {"non-null pointer", TaggedValue::pointer(&anything)},
        {"class", TaggedValue::classRef(typeid(int))},
        {"object that is no list", TaggedValue::object(&anything)},
        {"empty variant", TaggedValue(QVariant())},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // The refused value stands behind a good one, so the check must reach past the first
            // argument.
            ConstToVar({TaggedValue(1), row.arg});
            FAIL() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unrecognized datatype"));
        }
    }
}

TEST(ListToVar, ListsAreWrittenByTheirClass)
{
    // The three list classes number their lines differently. A QStringList uses 1, 2 and so on, a
    // TWPList uses "1,0", "2,0", and a TMultList brings its own quoted subscripts.
    const QStringList plain{QStringLiteral("A"), QStringLiteral("B")};
    const TWPList wp{QStringLiteral("A"), QStringLiteral("B")};
    TMultList mult;
    mult.Add(QStringLiteral("1,A"), QStringLiteral("X"));

    // An empty list becomes an empty string, not an array without elements.
    EXPECT_EQ(ListToVar(QStringList()), com::Variant(QString()));
    const auto plainArray = ListToVar(plain).array();
    ASSERT_TRUE(plainArray);
    // List arrays start at 1, unlike the argument array of ConstToVar, which starts at 0.
    EXPECT_EQ(plainArray->lowerBound(), 1);
    EXPECT_EQ(plainArray->toStringList(), (QStringList{QStringLiteral("1") + sohChar + "A", QStringLiteral("2") + sohChar + "B"}));
    EXPECT_EQ(ListToVar(wp).array()->toStringList(),
              (QStringList{QStringLiteral("1,0") + sohChar + "A", QStringLiteral("2,0") + sohChar + "B"}));
    EXPECT_EQ(ListToVar(mult).array()->toStringList(), (QStringList{QStringLiteral("\"1\",\"A\"") + sohChar + "X"}));

    // As call arguments, by the object's own class.
    EXPECT_EQ(only(TaggedValue::object(&wp)), ListToVar(wp));
    EXPECT_EQ(only(TaggedValue::object(&mult)), ListToVar(mult));
    EXPECT_EQ(only(TaggedValue::object(&plain)), ListToVar(plain));
    const QStringList empty;
    EXPECT_EQ(only(TaggedValue::object(&empty)), com::Variant(QString()));
}

TEST(TMultList, AddQuotesCommaTextSubscriptsOnly)
{
    // Add returns the index of the new line. Comma text such as 1,A is quoted item by item, and a
    // subscript already in quotes is taken as it is, so the first two calls produce the same
    // subscript. Both lines are kept: duplicates are not merged. An empty subscript is allowed and
    // leaves the line starting with the separator.
    TMultList list;
    EXPECT_EQ(list.Add(QStringLiteral("1,A"), QStringLiteral("X")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("\"1\",\"A\""), QStringLiteral("Y")), 1);
    EXPECT_EQ(list.Add(QString(), QStringLiteral("Z")), 2);
    EXPECT_EQ(list.Add(QStringLiteral("F"), 2.5), 3);
    EXPECT_EQ(list.Add(QStringLiteral("B"), true), 4);
    EXPECT_EQ(list.Add(TaggedValueList{7, QStringLiteral("Q")}, QStringLiteral("V")), 5);
    EXPECT_EQ(list, (QStringList{QStringLiteral("\"1\",\"A\"") + sohChar + "X", QStringLiteral("\"1\",\"A\"") + sohChar + "Y",
                                 QString(sohChar) + "Z", QStringLiteral("\"F\"") + sohChar + "2.5",
                                 QStringLiteral("\"B\"") + sohChar + "1", QStringLiteral("\"7\",\"Q\"") + sohChar + "V"}));
    try {
        // A separator inside the subscript would make it impossible to see where the value begins,
        // so Add raises an error that repeats the subscript.
        list.Add(QStringLiteral("a") + sohChar, QStringLiteral("v"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid subscript in RPC call: a") + sohChar);
    }
}

TEST(SafeArrayToVarArray, RefersToTheSameDescriptor)
{
    auto array = std::make_shared<com::SafeArray>(com::SafeArray::fromStrings({QStringLiteral("a")}));
    const com::Variant v = SafeArrayToVarArray(array);
    // The same address comes back, so the variant shares the array and its elements are not copied
    // on the way in or out.
    EXPECT_EQ(VarArrayToSafeArray(v).get(), array.get());
}

TEST(CallRPC, ListReplyReplacesLinesAndTheCursorIsReset)
{
    auto session = std::make_shared<testkit::FakeSession>();
    session->reply(QStringLiteral("L"), ConstToVar({QStringLiteral("x")}),
                   testkit::FakeReply::list({QStringLiteral("one two"), QStringLiteral("3")}));
    // The old line shows whether the reply replaces the contents or is appended to them.
    QStringList lines{QStringLiteral("old")};
    ui::showBusy(true); // an outer wrapper's cursor does not survive an inner call
    // The caller's own list is filled and its address returned, so nothing new has to be freed.
    EXPECT_EQ(CallRPCList(session, QStringLiteral("L"), {QStringLiteral("x")}, &lines), &lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("one two"), QStringLiteral("3")}));
    EXPECT_FALSE(ui::isBusy());

    // Without a list to fill, the call creates one and the caller owns it, hence the unique_ptr.
    std::unique_ptr<QStringList> created(CallRPCList(session, QStringLiteral("L"), {QStringLiteral("x")}));
    EXPECT_EQ(created->size(), 2);
}

TEST(CallRPC, HostFailurePassesOnAndBadArgumentsNeverReachTheHost)
{
    auto session = std::make_shared<testkit::FakeSession>();
    session->reply(QStringLiteral("S"), testkit::FakeReply::failure(QStringLiteral("host down")));
    try {
        CallRPCStr(session, QStringLiteral("S"), {});
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("host down"));
    }
    // The cursor is reset on the failing path as well, not just after a good reply.
    EXPECT_FALSE(ui::isBusy());

    int anything = 0;
    EXPECT_THROW(CallRPCStr(session, QStringLiteral("S"), {TaggedValue::pointer(&anything)}), Error);
    // The one recorded call is the one that failed in the host. The bad pointer was refused while
    // the arguments were being built, so no second call appears.
    EXPECT_EQ(session->calls().size(), 1);
}

TEST(CallRPC, TypedRepliesAndTheAsyncFlag)
{
    auto session = std::make_shared<testkit::FakeSession>();
    session->reply(QStringLiteral("I"), testkit::FakeReply::value(com::Variant(5)));
    // The value 2 is neither 1 nor the usual variant true of -1, so the bool reply must test for
    // non-zero instead of comparing with one fixed value.
    session->reply(QStringLiteral("B"), testkit::FakeReply::value(com::Variant(qint16(2))));
    session->reply(QStringLiteral("A"), testkit::FakeReply::text(QStringLiteral("r")));
    EXPECT_EQ(CallRPCInt(session, QStringLiteral("I"), {}), 5);
    EXPECT_TRUE(CallRPCBool(session, QStringLiteral("B"), {}));
    // The flag is left out here and given as true in the next call; the recorded calls must show
    // false and then true, in that order.
    CallRPCAsync(session, QStringLiteral("A"), {}, nullptr);
    CallRPCAsync(session, QStringLiteral("A"), {}, nullptr, true);
    const auto async = session->callsOf(QStringLiteral("A"));
    ASSERT_EQ(async.size(), 2);
    EXPECT_FALSE(async[0].flag);
    EXPECT_TRUE(async[1].flag);
}
