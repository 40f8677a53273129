/*
 * Checks that the first caret piece of a super-bill line becomes its name and the second its
 * number.
 */
#include "Objects/shared/records/SuperBillRecord.h"

#include <gtest/gtest.h>

using modShared::SuperBillRecord;

TEST(SuperBillRecord, ReadsTheNameAndNumber)
{
    // Pieces past the second are ignored, and a line without a caret is all name.
    const struct
    {
        const char *line;
        const char *name;
        const char *ien;
    } cases[] = {
        {"PRIMARY CARE^12", "PRIMARY CARE", "12"},
        {"PRIMARY CARE^12^further^pieces", "PRIMARY CARE", "12"},
        {"NO NUMBER", "NO NUMBER", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const SuperBillRecord r = SuperBillRecord::fromLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.ien, c.ien);
    }
}
