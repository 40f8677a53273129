/*
 * Checks two vaccine readers. VaccineDefaults takes a whole reply, in which the first CR LF-ended
 * record holds the defaults and later ones a contraindication in their second piece;
 * VaccineLotRecord takes a single line.
 */
#include "Objects/shared/records/VaccineDefaults.h"
#include "Objects/shared/records/VaccineLotRecord.h"

#include <gtest/gtest.h>

using modShared::VaccineDefaults;
using modShared::VaccineLotRecord;

TEST(VaccineDefaults, ReadsTheFirstRecordAndEveryContraindicationAfterIt)
{
    // Record "3" has no second piece and yields an empty entry, not a skipped one, while record
    // "4" lacks its CR LF and is left out.
    const auto d = VaccineDefaults::fromReply(
        QStringLiteral("12^0.5^3240105\r\n1^EGG ALLERGY^x\r\n2^PREGNANCY\r\n3\r\n4^not ended by CR LF"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lotIen, "12");
    EXPECT_EQ(d->volume, "0.5");
    EXPECT_EQ(d->sheetDate, "3240105");
    EXPECT_EQ(d->contraindications, (QStringList{"EGG ALLERGY", "PREGNANCY", ""}));
}

TEST(VaccineDefaults, AShortFirstRecordLeavesTheDefaultsEmpty)
{
    const auto d = VaccineDefaults::fromReply(QStringLiteral("^0.5\r\n"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->lotIen.isEmpty());
    EXPECT_EQ(d->volume, "0.5");
    EXPECT_TRUE(d->sheetDate.isEmpty());
    EXPECT_TRUE(d->contraindications.isEmpty());
    // An empty record that is properly ended still counts as a first record.
    ASSERT_TRUE(VaccineDefaults::fromReply(QStringLiteral("\r\n")));
}

TEST(VaccineDefaults, NoneWithoutAFirstRecordOrForAnErrorReply)
{
    // The second reply has good pieces but no CR LF, so it holds no record; the last two open with
    // a negative number, which rejects the whole reply.
    for (const char *reply : {"", "12^0.5^3240105", "-1^No such vaccine\r\n", "-3^Refused\r\n1^x\r\n"}) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(VaccineDefaults::fromReply(QString::fromLatin1(reply)));
    }
}

TEST(VaccineLotRecord, ReadsTheLotsPieces)
{
    const VaccineLotRecord full = VaccineLotRecord::fromLine(QStringLiteral("7^LOT-A1^EXP 12/2025^x"));
    EXPECT_EQ(full.lotIen, "7");
    EXPECT_EQ(full.lotNumber, "LOT-A1");
    EXPECT_EQ(full.detail, "EXP 12/2025");
    const VaccineLotRecord shortLine = VaccineLotRecord::fromLine(QStringLiteral("7^LOT-A1"));
    EXPECT_EQ(shortLine.lotNumber, "LOT-A1");
    EXPECT_TRUE(shortLine.detail.isEmpty());
}
