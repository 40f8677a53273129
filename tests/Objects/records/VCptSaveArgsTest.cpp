/*
 * Fills a VCptSaveArgs and compares the caret-delimited text it builds with a literal, so a shift
 * in piece order or count shows up as a mismatch. Rows of the table pair a fill function with a
 * Length, which decides how many pieces text() writes: 11 for Level, 12 for Basic, 16 for
 * Historical and 17 for Full. A second test covers setModifiers(), which settles the two modifier
 * fields before any text is built.
 */
#include "Objects/shared/records/VCptSaveArgs.h"

#include <gtest/gtest.h>

#include <functional>

using modShared::VCptSaveArgs;

namespace {

// Shared by two rows so that they differ only in noDuplicates and Length; modifier1 lands in piece
// 7 and modifier2 in piece 12, the last one Basic writes.
void superBillItem(VCptSaveArgs &a)
{
    a.visitIen = QStringLiteral("5001");
    a.cptIen = QStringLiteral("99213");
    a.dfn = QStringLiteral("7");
    a.modifier1 = QStringLiteral("25");
    a.provider = QStringLiteral("101");
    a.principal = QStringLiteral("X");
    a.narrative = QStringLiteral("OFFICE VISIT");
    a.modifier2 = QStringLiteral("59");
}

} // namespace

TEST(VCptSaveArgs, BuildsTheLengthsEachCallerSends)
{
    const struct
    {
        const char *name;
        std::function<void(VCptSaveArgs &)> fill;
        VCptSaveArgs::Length length;
        const char *expected;
    } rows[] = {
        {"empty", [](VCptSaveArgs &) {}, VCptSaveArgs::Basic, "^^^^^^^^^^^"},
        {"item's own entry", superBillItem, VCptSaveArgs::Basic, "5001^99213^7^^^^25^101^X^^OFFICE VISIT^59"},
        {"no duplicates",
         [](VCptSaveArgs &a) {
             superBillItem(a);
             // The flag is piece 17, so pieces 13 to 16 have to be written as empty placeholders
             // to keep its position.
             a.noDuplicates = QStringLiteral("1");
         },
         VCptSaveArgs::Full, "5001^99213^7^^^^25^101^X^^OFFICE VISIT^59^^^^^1"},
        {"procedure form",
         [](VCptSaveArgs &a) {
             a.visitIen = QStringLiteral("5001");
             a.dfn = QStringLiteral("7");
             a.quantity = QStringLiteral("2");
             a.diagnosis = QStringLiteral("812");
             a.provider = QStringLiteral("101");
             a.principal = QStringLiteral("Y");
             a.visitEntry = QStringLiteral("4410");
             // The caret would split the piece in two. Here it disappears, while the newline turns
             // into a space that stays at the end of piece 11.
             a.narrative = QStringLiteral("uncoded^ procedure\n");
         },
         VCptSaveArgs::Basic, "5001^^7^^2^812^^101^Y^4410^uncoded procedure ^"},
        {"historical",
         [](VCptSaveArgs &a) {
             a.visitIen = QStringLiteral("0");
             a.cptIen = QStringLiteral("71020");
             a.dfn = QStringLiteral("7");
             a.visitDate = QStringLiteral("3261101");
             a.quantity = QStringLiteral("1");
             a.provider = QStringLiteral("101");
             a.narrative = QStringLiteral("Chest x-ray");
             // In this field the caret, the CR and the LF turn into one space apiece, which is why
             // two spaces stand before "clinic".
             a.outsideLocation = QStringLiteral("St. Mary^s\r\nclinic");
             // Only this bool is set, yet pieces 15 and 16 both read 1; in the Full row above,
             // where it is left unset, both are empty.
             a.historical = true;
         },
         VCptSaveArgs::Historical, "0^71020^7^3261101^1^^^101^^^Chest x-ray^^^St. Mary s  clinic^1^1"},
        {"E&M minutes",
         [](VCptSaveArgs &a) {
             a.visitIen = QStringLiteral("5001");
             a.cptIen = QStringLiteral("99292");
             a.dfn = QStringLiteral("7");
             a.quantity = QStringLiteral("2");
             a.visitEntry = QStringLiteral("502");
             // Level ends with this narrative as piece 11, so the second modifier's piece is not
             // written at all.
             a.narrative = QStringLiteral("120 MINUTES");
         },
         VCptSaveArgs::Level, "5001^99292^7^^2^^^^^502^120 MINUTES"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VCptSaveArgs args;
        row.fill(args);
        EXPECT_EQ(args.text(row.length), QString::fromUtf8(row.expected));
    }
}

TEST(VCptSaveArgs, ALoneSecondModifierGoesFirst)
{
    // With "" and "59" the second modifier moves into piece 7 and piece 12 becomes empty; with
    // both given, the order is kept.
    const struct
    {
        const char *first;
        const char *second;
        const char *piece7;
        const char *piece12;
    } rows[] = {
        {"", "59", "59", ""}, {"25", "59", "25", "59"}, {"25", "", "25", ""}, {"", "", "", ""},
    };
    for (const auto &row : rows) {
        // The std::string makes the + a concatenation, since two plain char pointers cannot be
        // added.
        SCOPED_TRACE(std::string(row.first) + "/" + row.second);
        VCptSaveArgs args;
        args.setModifiers(QString::fromUtf8(row.first), QString::fromUtf8(row.second));
        EXPECT_EQ(args.modifier1, QString::fromUtf8(row.piece7));
        EXPECT_EQ(args.modifier2, QString::fromUtf8(row.piece12));
    }
}
