/*
 * Checks the caret-joined text made from a set of refusal arguments: six pieces even when nothing
 * is filled, with provider and reason added once they are assigned.
 */
#include "Objects/shared/records/RefusalSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::RefusalSaveArgs;

TEST(RefusalSaveArgs, SendsProviderAndReasonOnlyWhenGiven)
{
    const struct
    {
        const char *name;
        // Gets default arguments, so the fields a row does not set show what an unset one sends.
        std::function<void(RefusalSaveArgs &)> fill;
        const char *expected;
    } rows[] = {
        {"nothing given: six pieces", [](RefusalSaveArgs &) {}, "^^^^^"},
        {"personal health refusal",
         [](RefusalSaveArgs &a) {
             a.typeName = QStringLiteral("MAMMOGRAM");
             a.itemIen = QStringLiteral("12");
             a.dfn = QStringLiteral("42");
             a.refusedDate = QStringLiteral("03/01/2024");
         },
         "^MAMMOGRAM^12^42^03/01/2024^"},
        {"exam refusal with an empty reason: eight pieces",
         [](RefusalSaveArgs &a) {
             a.refusalIen = QStringLiteral("5");
             a.typeName = QStringLiteral("EXAM");
             a.itemIen = QStringLiteral("3");
             a.dfn = QStringLiteral("42");
             a.refusedDate = QStringLiteral("T");
             a.comment = QStringLiteral("@");
             a.provider = QStringLiteral("101");
             // Assigning even a null string counts as giving a reason, so the text ends in a caret
             // after 101. Left unassigned, the piece would be dropped, as in the row with a
             // provider alone.
             a.reason = QString();
         },
         "5^EXAM^3^42^T^@^101^"},
        {"vaccine refusal",
         [](RefusalSaveArgs &a) {
             a.typeName = QStringLiteral("IMMUNIZATION");
             a.itemIen = QStringLiteral("12");
             a.dfn = QStringLiteral("77");
             a.refusedDate = QStringLiteral("05/2024");
             a.provider = QStringLiteral("42");
             a.reason = QStringLiteral("R");
         },
         "^IMMUNIZATION^12^77^05/2024^^42^R"},
        {"a provider alone: seven pieces", [](RefusalSaveArgs &a) { a.provider = QStringLiteral("9"); }, "^^^^^^9"},
        {"pasted caret and line breaks stay in the comment's piece",
         [](RefusalSaveArgs &a) { a.comment = QStringLiteral("too^busy\r\ntoday"); }, "^^^^^too busy  today"},
    };
    // In the last row the caret, the CR and the LF each become one space, which is why two spaces
    // stand before today. A caret left in the comment would start a seventh piece, the provider's
    // place.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RefusalSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(), QString::fromUtf8(row.expected));
    }
}
