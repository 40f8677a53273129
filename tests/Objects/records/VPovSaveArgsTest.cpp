/*
 * Fills a VPovSaveArgs by table row and compares the text it builds with a literal. Basic stops
 * after piece 12, the primary flag, while Full goes on through injury date, onset date and lexicon
 * code to piece 15. Unset fields still hold their place as empty pieces, which keeps later
 * positions fixed.
 */
#include "Objects/shared/records/VPovSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::VPovSaveArgs;

TEST(VPovSaveArgs, BuildsTheBasicAndTheFullRecord)
{
    const struct
    {
        const char *name;
        std::function<void(VPovSaveArgs &)> fill;
        VPovSaveArgs::Length length;
        const char *expected;
    } rows[] = {
        {"empty record, full", [](VPovSaveArgs &) {}, VPovSaveArgs::Full, "^^^^^^^^^^^^^^"},
        {"empty record, basic", [](VPovSaveArgs &) {}, VPovSaveArgs::Basic, "^^^^^^^^^^^"},
        {"associated diagnosis",
         [](VPovSaveArgs &a) {
             a.visitIen = QStringLiteral("5001");
             a.diagnosis = QStringLiteral("`812");
             a.dfn = QStringLiteral("7");
             a.narrative = QStringLiteral("HYPERTENSION");
             a.primary = QStringLiteral("S");
             // Onset date is piece 14, so setting it must not change or lengthen a Basic text.
             a.onsetDate = QStringLiteral("ignored in basic");
         },
         VPovSaveArgs::Basic, "^5001^`812^7^HYPERTENSION^^^^^^^S"},
        {"every piece",
         [](VPovSaveArgs &a) {
             // Where a field takes free text, its value mostly hints at its position, such as
             // "five" for the fifth piece and "10" for the tenth, so a misplaced field is easy to
             // spot in a failure.
             a.vpovIen = QStringLiteral("1");
             a.visitIen = QStringLiteral("2");
             a.diagnosis = QStringLiteral(".9999");
             a.dfn = QStringLiteral("4");
             a.narrative = QStringLiteral("five");
             a.stage = QStringLiteral("6");
             a.modifier = QStringLiteral("O");
             a.associatedWith = QStringLiteral("0");
             a.visitKind = QStringLiteral("1");
             a.injuryCause = QStringLiteral("10");
             a.injuryPlace = QStringLiteral("H");
             a.primary = QStringLiteral("P");
             a.injuryDate = QStringLiteral("@");
             a.onsetDate = QStringLiteral("05/01/2024");
             a.lexiconCode = QStringLiteral("15");
         },
         VPovSaveArgs::Full, "1^2^.9999^4^five^6^O^0^1^10^H^P^@^05/01/2024^15"},
        {"pasted caret and line breaks stay in their piece",
         [](VPovSaveArgs &a) {
             // Caret, CR and LF are replaced one for one by spaces, giving "A B  C"; the flag
             // therefore still arrives as piece 12.
             a.narrative = QStringLiteral("A^B\r\nC");
             a.primary = QStringLiteral("S");
         },
         VPovSaveArgs::Basic, "^^^^A B  C^^^^^^^S"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VPovSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(row.length), QString::fromUtf8(row.expected));
    }
}
