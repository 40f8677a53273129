/*
 * Compares the text that VPedSaveArgs builds with literal caret strings. Rows set fields through a
 * fill function, and the Length passed to text() picks 12 pieces for Basic or 16 for Full. Carets
 * stand only between pieces, so an empty Basic record is 11 carets and an empty Full one 15.
 */
#include "Objects/shared/records/VPedSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::VPedSaveArgs;

namespace {

// A common base for three rows. It leaves vpedIen unset, so the text opens with a caret, and piece
// 9 stays empty although the fields around it are filled.
void current(VPedSaveArgs &a)
{
    a.topicIen = QStringLiteral("33");
    a.dfn = QStringLiteral("7");
    a.visitIen = QStringLiteral("5001");
    a.provider = QStringLiteral("101");
    a.comprehension = QStringLiteral("3");
    a.trainingType = QStringLiteral("I");
    a.minutes = QStringLiteral("15");
    a.comment = QStringLiteral("Discussed diet");
    a.outcome = QStringLiteral("GS");
    a.objective = QStringLiteral("Lose 5 lb");
}

} // namespace

TEST(VPedSaveArgs, BuildsTwelveOrSixteenPiecesWithoutATrailingCaret)
{
    const struct
    {
        const char *name;
        std::function<void(VPedSaveArgs &)> fill;
        VPedSaveArgs::Length length;
        const char *expected;
    } rows[] = {
        {"empty, basic", [](VPedSaveArgs &) {}, VPedSaveArgs::Basic, "^^^^^^^^^^^"},
        {"empty, full", [](VPedSaveArgs &) {}, VPedSaveArgs::Full, "^^^^^^^^^^^^^^^"},
        {"current event", current, VPedSaveArgs::Basic, "^33^7^5001^101^3^I^15^^Discussed diet^GS^Lose 5 lb"},
        {"historical pieces are not sent in basic",
         [](VPedSaveArgs &a) {
             current(a);
             // The date is piece 13 and the historical flag piece 16, both past Basic's end, so
             // the expected text equals that of the row above.
             a.eventDate = QStringLiteral("3240501");
             a.historical = QStringLiteral("1");
         },
         VPedSaveArgs::Basic, "^33^7^5001^101^3^I^15^^Discussed diet^GS^Lose 5 lb"},
        {"historical event",
         [](VPedSaveArgs &a) {
             current(a);
             a.vpedIen = QStringLiteral("61");
             a.eventDate = QStringLiteral("3240501");
             a.locationIen = QStringLiteral("500");
             a.locationText = QStringLiteral("DEMO CLINIC");
             a.historical = QStringLiteral("1");
         },
         VPedSaveArgs::Full, "61^33^7^5001^101^3^I^15^^Discussed diet^GS^Lose 5 lb^3240501^500^DEMO CLINIC^1"},
        {"pasted caret in the comment and objective",
         [](VPedSaveArgs &a) {
             a.comment = QStringLiteral("a^b");
             // The leading caret leaves nothing behind, unlike the one in the comment, which
             // becomes a space; CR and LF become the two trailing spaces.
             a.objective = QStringLiteral("^x\r\n");
         },
         VPedSaveArgs::Basic, "^^^^^^^^^a b^^x  "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VPedSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(row.length), QString::fromUtf8(row.expected));
    }
}
