/*
 * Tests how the personal health list is built from the server's replies and which kinds of record
 * a patient and user are offered. A caret-separated line goes through
 * PersonalHealthRow::fromLine(), which picks the pieces by record kind and yields the shown text,
 * two keys, the visit and the lock; fromReply() does so for a whole reply. The other tests cover
 * offeredTypes(), which goes by sex and age, and TypeRights, which reads one right from each piece
 * of a reply.
 */
#include "Objects/tavRepHist/PersonalHealthRow.h"
#include "Objects/tavRepHist/RecordTypes.h"

#include <gtest/gtest.h>

using namespace KEPtavRepHist;

TEST(PersonalHealthRow, EachKindReadsAsItsLabelsAndValues)
{
    const struct
    {
        const char *name;
        int type;
        const char *line;
        // A dated record starts with its day: 3050314 is 1700 + 305 = 2005, so "03/14/2005: ".
        // Capitals become word case, but a refusal's comment and type stay as stored. Units follow
        // the number, "1 lb" but "7 lbs", and the blank after a birth weight is part of the
        // expected text.
        const char *text;
        // The kind's prefix with the record's number, which keeps record 41 of one kind apart from
        // 41 of another. REPR and BMSR carry no number.
        const char *rowKey;
        // REPR and BMSR lines hold no number of their own, so theirs is the 42 handed to
        // fromLine().
        const char *recordKey;
        // Stands behind the bar of the date piece: "3241201|123" is 12/01/2024 and visit 123.
        const char *visit;
        // Kept as stored, so "0" and empty stay apart. Its place depends on the kind: the second
        // piece for infant feeding and asthma, the tenth for a refusal.
        const char *lock;
    } rows[] = {
        {"reproductive history, formula upper-cased", ReproductiveHistory,
         "g2p1lc1sa1ta0^03/01/2024^ORAL CONTRACEPTIVES^^SONOGRAM^07/01/2025", 
         "G2P1LC1SA1TA0; LMP=03/01/2024; Contraceptive Method=Oral Contraceptives; Pregnant: Est. Delivery=07/01/2025; "
         "Determined by=Sonogram",
         "REPR", "42", "", ""},
        {"birth weight in pounds, ounces and kilograms", BirthMeasurements, "7^8^3.4^^^^^^^2^3M^6M^4M^SMITH,MARY",
         "Birth Weight=7 lbs 8 ozs (3.4 kgs) ; Birth Order=2; Formula Started=3M; Breast Stopped=6M; Solids Started=4M; "
         "Mother=Smith,Mary",
         "BMSR", "42", "", ""},
        {"one of each unit", BirthMeasurements, "1^1^1", "Birth Weight=1 lb 1 oz (1 kg) ", "BMSR", "42", "", ""},
        {"pounds alone", BirthMeasurements, "6", "Birth Weight=6 lbs ", "BMSR", "42", "", ""},
        {"infant feeding, unlabelled", InfantFeeding, "31^0^3241201|123^BREAST ONLY", "12/01/2024: Breast Only", "IF^31",
         "31", "123", "0"},
        {"functional status, bathing alone", FunctionalStatus, "41^^3241101|99^^NEEDS HELP",
         "11/01/2024: Bathing=Needs Help", "FS^41", "41", "99", ""},
        {"asthma", AsthmaStatus, "3050314^1^3050314|88^MILD^^^350", "03/14/2005: Severity=Mild; PEF=350", "AS^3050314",
         "3050314", "88", "1"},
        {"contract provider before its bar, commas part words", TreatmentContract,
         "61^^3241115|77^PAIN MGT^11/15/2024^SMITH,JOHN|77",
         "11/15/2024: Initiated=11/15/2024; Type=Pain Mgt; Provider=Smith,John", "TXC^61", "61", "77", ""},
        {"refusal of an item of another name", Refusal, "^71^^LAB^9^CBC^^^3241201^1^^Not TODAY",
         "12/01/2024: CBC (Lab); Comment=Not TODAY", "REF^71", "71", "", "1"},
        {"refusal whose item is its type", Refusal, "^72^^MAMMOGRAM^9^MAMMOGRAM", "MAMMOGRAM", "REF^72", "72", "", ""},
        {"refusal without an item keeps its type as stored", Refusal, "^73^^RADIOLOGY EXAM", "RADIOLOGY EXAM", "REF^73", "73",
         "", ""},
        {"a short record gives empty pieces", AsthmaStatus, "55", "", "AS^55", "55", "", ""},
        {"an undated record has no prefix", InfantFeeding, "32^^|123^MIXED", "Mixed", "IF^32", "32", "123", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const PersonalHealthRow r = PersonalHealthRow::fromLine(row.type, QString::fromLatin1(row.line), 42);
        EXPECT_EQ(r.text, QString::fromLatin1(row.text));
        EXPECT_EQ(r.rowKey, QString::fromLatin1(row.rowKey));
        EXPECT_EQ(r.recordKey, QString::fromLatin1(row.recordKey));
        EXPECT_EQ(r.visit, QString::fromLatin1(row.visit));
        EXPECT_EQ(r.lock, QString::fromLatin1(row.lock));
        EXPECT_EQ(r.type, row.type);
    }
}

TEST(PersonalHealthRow, AListReplyGivesARowPerEndedLineAndAnErrorNone)
{
    EXPECT_EQ(PersonalHealthRow::fromReply(AsthmaStatus, QStringLiteral("51^^^MILD\r\n52^^^SEVERE\r\n"), 42).size(), 2);
    // The second line has no line end and is dropped, so a reply cut short gives no half-filled
    // row.
    EXPECT_EQ(PersonalHealthRow::fromReply(AsthmaStatus, QStringLiteral("51^^^MILD\r\n52^^^SEVERE"), 42).size(), 1);
    // The negative number in front marks the whole reply as an error, although its line is
    // properly ended.
    EXPECT_TRUE(PersonalHealthRow::fromReply(AsthmaStatus, QStringLiteral("-1^Locked\r\n"), 42).isEmpty());
}

TEST(RecordTypes, KindsAreOfferedBySexAndAge)
{
    // The ages sit on both sides of each limit. Kind 1 needs "F" and more than 8.0, kind 2 less
    // than 5.0 and kind 3 less than 7.0; kinds 4 to 7 are offered to everyone here.
    const struct
    {
        const char *name;
        const char *sex;
        double age;
        QList<int> offered;
    } rows[] = {
        {"a woman of 8.1", "F", 8.1, {1, 4, 5, 6, 7}},
        {"a girl of 8.0", "F", 8.0, {4, 5, 6, 7}},
        {"a man of 40", "M", 40, {4, 5, 6, 7}},
        {"a child of 7.0", "M", 7.0, {4, 5, 6, 7}},
        {"a child of 6.9", "F", 6.9, {3, 4, 5, 6, 7}},
        {"a child of 5.0", "F", 5.0, {3, 4, 5, 6, 7}},
        {"an infant of 4.9", "M", 4.9, {2, 3, 4, 5, 6, 7}},
        {"sex compared exactly", "f", 30, {4, 5, 6, 7}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The order of the kinds is compared as well, not just which ones are there.
        EXPECT_EQ(offeredTypes(QString::fromLatin1(row.sex), row.age), row.offered);
    }
}

TEST(RecordTypes, EachRightIsItsPieceExactlyOne)
{
    const TypeRights all = TypeRights::fromReply(QStringLiteral("1^1^1^1^1^1"));
    EXPECT_TRUE(all.elder && all.pediatric && all.emergency && all.asthma && all.txContract && all.registry);
    // Compared as text, not as a number: " 1" and "1x" both refuse the right, though a lenient
    // number reading would take them for 1.
    const TypeRights some = TypeRights::fromReply(QStringLiteral("0^1^^ 1^1x^1"));
    EXPECT_FALSE(some.elder);
    EXPECT_TRUE(some.pediatric);
    EXPECT_FALSE(some.emergency || some.asthma || some.txContract);
    EXPECT_TRUE(some.registry);
    // An empty reply grants nothing, so a missing answer never opens a form for editing.
    const TypeRights none = TypeRights::fromReply(QString());
    EXPECT_FALSE(none.elder || none.pediatric || none.asthma || none.txContract || none.registry);
    // The message names both keys, either of which would be enough.
    EXPECT_EQ(deniedMessage(FunctionalStatus),
              QStringLiteral("Editing not permitted, you do not hold either the PROVIDER key or the TAVZ ELDER CASE EDIT key."));
}
