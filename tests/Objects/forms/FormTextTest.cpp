/*
 * Checks ProperCase on names mostly in capitals: words keep a first capital, while certain
 * abbreviations and Roman numerals stay in capitals as whole words.
 */
#include "Objects/shared/forms/FormText.h"

#include <gtest/gtest.h>

using modShared::ProperCase;

TEST(FormText, ProperCaseReadsTheServersNamesAsMeant)
{
    struct Row
    {
        const char *in;
        const char *out;
    } rows[] = {
        {"DIABETES MELLITUS TYPE II WITHOUT COMPLICATION", "Diabetes Mellitus Type II Without Complication"},
        {"SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE", "Significant, Separately Identifiable E/M Service"},
        {"EKG 12 LEAD (EKG)", "EKG 12 Lead (EKG)"},
        {"PNEUMOCOCCAL (ADULT)", "Pneumococcal (Adult)"}, // a word begins after "("
        {"IV FLUIDS, DOSE XIV", "IV Fluids, Dose XIV"},
        {"MIX OF LIVER CELLS", "Mix Of Liver Cells"},     // letters of numerals that make none
        {"IIA EKGS", "Iia Ekgs"},                         // whole words only
        {"X-RAY CHEST", "X-ray Chest"},                   // a hyphen parts no words
        {"2ND VISIT", "2nd Visit"},
        {"hearing/vision", "Hearing/Vision"},
    };
    // The slash parts words, as E/M and Hearing/Vision show; the last row also proves that small
    // first letters are raised, not just the rest lowered.
    for (const Row &row : rows)
        EXPECT_EQ(ProperCase(QString::fromLatin1(row.in)), QString::fromLatin1(row.out)) << row.in;
    // The second argument names the separators: the comma makes the J begin a word.
    EXPECT_EQ(ProperCase(QStringLiteral("SMITH,JOHN"), u","), QStringLiteral("Smith,John"));
}
