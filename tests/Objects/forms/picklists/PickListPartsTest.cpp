/*
 * Checks that looking an item up by its number in column 1 makes the row holding it current, and
 * that a number no item row holds leaves no row current.
 */
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "platform/grid/Grid.h"

#include <gtest/gtest.h>

using namespace modShared;

TEST(PickListParts, SelectItemMakesTheMatchingRowCurrentOrNone)
{
    zv::grid::Grid items;
    items.setFixedRows(1);
    items.setCols(2);
    items.setRows(1);
    items.addRow({"INHALER USE", "102"});
    items.addRow({"PEAK FLOW", "103"});
    const struct
    {
        const char *name;
        QString ien;
        int row; // the current row afterwards
    } rows[] = {
        {"found", QStringLiteral("103"), 2},
        {"not found", QStringLiteral("999"), -1},
        {"empty ien", QString(), -1},
        {"the header's text is no item", QStringLiteral("ITEM"), -1},
    };
    // Row 0 is the fixed header, so its text must not match even in the searched column.
    items.setTextMatrix(0, 1, QStringLiteral("ITEM"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Row 1 starts out selected, so -1 proves a cleared selection.
        items.setRow(1);
        items.setRowSelected(1, true);
        pickLists::SelectItem(&items, row.ien, 1);
        EXPECT_EQ(pickLists::CurrentItemRow(&items), row.row);
        EXPECT_FALSE(items.selectedRows().contains(1)); // the earlier selection is gone
    }
}
