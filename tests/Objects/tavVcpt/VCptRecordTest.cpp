/*
 * Checks how one service line from the server, cut at its carets, becomes the grid's columns, and
 * how a whole reply becomes a list of such records. The lines are written out by hand, so no host
 * or server takes part. The column numbers tested here are the ones by which the form tests build
 * their entries.
 */
#include "Objects/tavVcpt/VCptRecord.h"

#include <gtest/gtest.h>

using KepTavVCPT::VCptRecord;

TEST(VCptRecord, FillsTheColumnsFromTheirPieces)
{
    const VCptRecord r = VCptRecord::fromLine(QStringLiteral(
        "03/01/2024^x^MAIN CLINIC^99213^OFFICE VISIT^follow up VISIT^HYPERTENSION^Y^25~SIGNIFICANT SERVICE^"
        "^7001^900^4455^1^DOCTOR,ONE^^^1^V CPT"));
    // Piece 9 splits at its tilde: 25 goes to column 14 and the name, recased, to column 5. The
    // clinic, the diagnosis and the narrative are recased too, while DOCTOR,ONE keeps its
    // capitals.
    const QStringList expected{QStringLiteral("99213"), QStringLiteral("Follow Up Visit"), QStringLiteral("1"),
                               QStringLiteral("Hypertension"), QStringLiteral("Y"), QStringLiteral("Significant Service"),
                               QString(), QStringLiteral("DOCTOR,ONE"), QStringLiteral("Office Visit"),
                               QStringLiteral("Main Clinic"), QStringLiteral("03/01/2024"), QStringLiteral("7001"),
                               QStringLiteral("900"), QStringLiteral("4455"), QStringLiteral("25"), QString(), QString(),
                               QString(), QStringLiteral("V CPT"), QStringLiteral("1")};
    EXPECT_EQ(r.columns, expected);
    EXPECT_EQ(r.key(), QStringLiteral("7001"));
    EXPECT_TRUE(r.isLocked());
}

TEST(VCptRecord, AShortLineGivesEmptyPiecesAndTheNameAsNarrative)
{
    const VCptRecord r = VCptRecord::fromLine(QStringLiteral("^^^90700^DTAP VACCINE^"));
    ASSERT_EQ(r.columns.size(), VCptRecord::ColumnCount);
    EXPECT_EQ(r.columns[1], QStringLiteral("Dtap Vaccine"));
    for (int col : {2, 3, 5, 11, 14, 18, 19})
        EXPECT_TRUE(r.columns[col].isEmpty()) << col;
    EXPECT_FALSE(r.isLocked());
}

TEST(VCptRecord, TellsTheCodeSetFromItsEntries)
{
    // The last row fills both piece 16 (31) and piece 17 (55). Piece 16 decides, so the entry is a
    // transaction code and no ICD procedure.
    struct Row
    {
        const char *name;
        const char *line;
        bool transaction;
        bool icd;
    } rows[] = {
        {"cpt", "^^^1^^^^^^^7^^^^^^", false, false},
        {"icd procedure", "^^^1^^^^^^^7^^^^^^55", false, true},
        {"transaction code", "^^^1^^^^^^^7^^^^^31^55", true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const VCptRecord r = VCptRecord::fromLine(QString::fromLatin1(row.line));
        EXPECT_EQ(r.isTransactionCode(), row.transaction);
        EXPECT_EQ(r.isIcdProcedure(), row.icd);
    }
}

TEST(VCptRecord, AReplyHoldsTheLinesBeforeTheLastLineEnd)
{
    // C has no line end behind it and is left out.
    const auto records = VCptRecord::fromReply(QStringLiteral("^^^A\r\n^^^B\r\n^^^C"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].columns[0], QStringLiteral("B"));
}

TEST(VCptRecord, AnErrorReplyHoldsNoRecords)
{
    // The well-formed line after the error line is not read either.
    EXPECT_TRUE(VCptRecord::fromReply(QStringLiteral("-1^No such visit\r\n^^^B\r\n")).isEmpty());
    EXPECT_TRUE(VCptRecord::fromReply(QString()).isEmpty());
}
