/*
 * Checks that a stored date is read as the same day in each of its stored forms, and that text
 * naming no day gives an empty result.
 */
#include "Objects/tavRepHist/FormDates.h"

#include <QLocale>

#include <gtest/gtest.h>

using KEPtavRepHist::StoredDay;
using KEPtavRepHist::StoredDayText;

// The registry, the treatment contract and the refusal read their stored dates alike.
TEST(FormDates, AStoredDatePieceReadsAsItsDayWhateverItsForm)
{
    // Fixes the month names, so "Nov 1, 2024" reads alike on any machine.
    QLocale::setDefault(QLocale::c());
    // 3241101 is year 1700 + 324 = 2024, month 11, day 01; 3241300 has a month 13 and so is no
    // day.
    const struct
    {
        const char *piece;
        const char *shown; // "" when it reads as no day
    } rows[] = {
        {"3241101", "11/01/2024"},
        {"3241101.1430", "11/01/2024"},
        {"3241101|NOV 01, 2024", "11/01/2024"},
        {"11/01/2024", "11/01/2024"},
        {"11/01/2024@14:30", "11/01/2024"},
        {" 3241101 ", "11/01/2024"},
        {"Nov 1, 2024", "11/01/2024"},
        {"", ""},
        {"|3241101", ""},
        {"SOON", ""},
        {"3241300", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.piece);
        const QString piece = QString::fromLatin1(row.piece);
        EXPECT_EQ(StoredDayText(piece), QString::fromLatin1(row.shown));
        EXPECT_EQ(StoredDay(piece).has_value(), *row.shown != 0);
    }
}
