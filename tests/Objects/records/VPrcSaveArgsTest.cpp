/*
 * Compares the text VPrcSaveArgs builds with literal caret strings, Basic writing four pieces and
 * Full twelve. The first four are the same in both lengths, so Basic is a cut-off Full.
 */
#include "Objects/shared/records/VPrcSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::VPrcSaveArgs;

TEST(VPrcSaveArgs, BuildsFourOrTwelvePieces)
{
    const struct
    {
        const char *name;
        std::function<void(VPrcSaveArgs &)> fill;
        VPrcSaveArgs::Length length;
        const char *expected;
    } rows[] = {
        {"empty, full", [](VPrcSaveArgs &) {}, VPrcSaveArgs::Full, "^^^^^^^^^^^"},
        {"super-bill association",
         [](VPrcSaveArgs &a) {
             a.procedureIen = QStringLiteral("3301");
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
             // The narrative is piece 8, beyond Basic's four, so it has to be dropped without
             // leaving extra carets.
             a.narrative = QStringLiteral("not sent");
         },
         VPrcSaveArgs::Basic, "^3301^5001^7"},
        {"procedure form",
         [](VPrcSaveArgs &a) {
             // These eleven fields fill twelve pieces: piece 5 stays empty between dfn and the
             // diagnosis. The caret in the narrative becomes a space, so infection remains piece
             // 9.
             a.visitEntry = QStringLiteral("88");
             a.procedureIen = QStringLiteral("3301");
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
             a.diagnosis = QStringLiteral("812");
             a.principal = QStringLiteral("N");
             a.narrative = QStringLiteral("Biopsy^left");
             a.infection = QStringLiteral("Y");
             a.operatingProvider = QStringLiteral("101");
             a.anesthesiologist = QStringLiteral("10");
             a.anesthesiaTime = QStringLiteral("45");
         },
         VPrcSaveArgs::Full, "88^3301^5001^7^^812^N^Biopsy left^Y^101^10^45"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VPrcSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(row.length), QString::fromUtf8(row.expected));
    }
}
