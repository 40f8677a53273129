/*
 * Checks, mostly by tables of cases, the helpers that turn a problem's record into what the list
 * shows. The status text merges two fields of the record into one of four texts, and the filter
 * then decides on that text, so the filter table uses the same four.
 */
#include "Objects/tavProblem/ProblemRecord.h"

#include <gtest/gtest.h>

using namespace KepTavProblem;

// A history class of P or F wins over the status, while another class such as X is ignored.
// Without one of those two, only an exact capital A is active; the rest, the empty status
// included, is inactive.
TEST(ProblemRecord, StatusTextFromStatusAndClass)
{
    struct Row
    {
        const char *name;
        const char16_t *status;
        const char16_t *cls;
        const char *expected;
    } rows[] = {
        {"active", u"A", u"", "Active"},
        {"lower-case a is not active", u"a", u"", "Inactive"},
        {"inactive", u"I", u"", "Inactive"},
        {"empty status", u"", u"", "Inactive"},
        {"personal history over active", u"A", u"P", "Personal History"},
        {"family history over inactive", u"I", u"F", "Family History"},
        {"other class", u"A", u"X", "Active"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProblemStatusText(QStringView(row.status), QStringView(row.cls)), QString::fromLatin1(row.expected));
    }
}

TEST(ProblemRecord, FilterRulesWithAndWithoutPersonalHistory)
{
    const QString statuses[] = {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("Personal History"),
                                QStringLiteral("Family History")};
    struct Row
    {
        int filter;
        bool inclPersHist;
        // Read with the same index as statuses, so the two orders have to match. In these rows the
        // personal history flag adds a text only to ActiveOnly; InactiveOnly with the flag set
        // still leaves personal history out.
        bool shows[4]; // Active, Inactive, Personal, Family
    } rows[] = {
        {AllProblems, false, {true, true, true, true}},
        {ActiveOnly, false, {true, false, false, false}},
        {ActiveOnly, true, {true, false, true, false}},
        {InactiveOnly, true, {false, true, false, false}},
        {PersonalHistoryOnly, false, {false, false, true, false}},
        {FamilyHistoryOnly, true, {false, false, false, true}},
    };
    for (const Row &row : rows) {
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(testing::Message() << "filter " << row.filter << " incl " << row.inclPersHist << " " << statuses[s].toStdString());
            EXPECT_EQ(ProblemFilterShows(row.filter, statuses[s], row.inclPersHist), row.shows[s]);
        }
    }
}

// Pieces are counted from 1 between carets: in B-1^^401.9 the second is empty and the third is
// 401.9. Piece 0 and a piece past the end give an empty text, so a short record needs no length
// check by the caller. An unknown status text gives option 0.
TEST(ProblemRecord, ShortRecordsGiveEmptyPiecesTheProviderIsProperCaseAndNotesAsTyped)
{
    EXPECT_EQ(RecordPiece(u"B-1^^401.9", 3), u"401.9");
    EXPECT_TRUE(RecordPiece(u"B-1^^401.9", 16).isEmpty());
    EXPECT_TRUE(RecordPiece(u"B-1", 0).isEmpty());
    EXPECT_EQ(ProblemProviderText(u"SMITH,JOHN Q"), QStringLiteral("Smith, John Q"));
    EXPECT_EQ(ProblemNotesText(u"Left knee since fall, no NSAIDs"), QStringLiteral("Left knee since fall, no NSAIDs"));
    EXPECT_EQ(ProblemStatusOption(u"Family History"), 4);
    EXPECT_EQ(ProblemStatusOption(u"Unknown"), 0);
}
