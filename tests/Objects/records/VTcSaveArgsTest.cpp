/*
 * Compares the text VTcSaveArgs builds with literal caret strings; the two lengths differ only in
 * whether the no-duplicates flag follows the four leading pieces.
 */
#include "Objects/shared/records/VTcSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::VTcSaveArgs;

TEST(VTcSaveArgs, BuildsFourOrFivePieces)
{
    const struct
    {
        const char *name;
        std::function<void(VTcSaveArgs &)> fill;
        VTcSaveArgs::Length length;
        const char *expected;
    } rows[] = {
        {"empty", [](VTcSaveArgs &) {}, VTcSaveArgs::Basic, "^^^"},
        {"procedure form",
         [](VTcSaveArgs &a) {
             a.visitEntry = QStringLiteral("12");
             a.codeIen = QStringLiteral("640");
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
             // Set on purpose although Basic has no fifth piece: the Length alone decides what is
             // written, not which fields are filled.
             a.noDuplicates = QStringLiteral("1");
         },
         VTcSaveArgs::Basic, "12^640^5001^7"},
        {"super-bill, flag empty",
         [](VTcSaveArgs &a) {
             // With the flag empty, Full still writes the caret before it. The closing caret in
             // the expected text marks an empty fifth piece, and visitEntry is the empty first
             // one.
             a.codeIen = QStringLiteral("640");
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
         },
         VTcSaveArgs::Full, "^640^5001^7^"},
        {"super-bill, no duplicates",
         [](VTcSaveArgs &a) {
             a.codeIen = QStringLiteral("640");
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
             a.noDuplicates = QStringLiteral("1");
         },
         VTcSaveArgs::Full, "^640^5001^7^1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VTcSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(row.length), QString::fromUtf8(row.expected));
    }
}
