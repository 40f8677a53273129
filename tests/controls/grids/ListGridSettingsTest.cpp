/*
 * Checks the one-line text in which a grid's layout is kept and the place where it is stored. The
 * text starts with the grid's width, followed by a width and a visible flag for each column.
 * Reading it scales the widths to the present grid and skips pieces it cannot use.
 */
#include "controls/grids/ListGridSettings.h"

#include "platform/settings/RegistryStore.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zv;
using listgrid::ColumnLayout;

TEST(ListGridSettings, TextHoldsTheGridWidthAndEachColumn)
{
    // Each column adds its width and then 1 for visible or 0 for hidden.
    EXPECT_EQ(listgrid::SettingsText(400, {{120, true}, {200, true}, {80, false}}), QStringLiteral("400;120,1;200,1;80,0"));
    EXPECT_EQ(listgrid::SettingsText(0, {}), QStringLiteral("0"));
}

TEST(ListGridSettings, SavedWidthsScaleAndMalformedPiecesChangeNothing)
{
    // Widths are multiplied by the present grid width and divided by the saved one. From 300 to
    // 200, a width of 100 becomes 66.7 and 101 becomes 67.3, both rounded to 67, and 1 becomes
    // 0.67 and is kept as 1. If either grid width is 0 or the saved one is no number, the column
    // widths are taken as they are.
    struct Case
    {
        const char *name;
        const char *text;
        int gridWidth;
        QList<ColumnLayout> expected; // from three columns 50 wide, visible, the last hidable
    } cases[] = {
        {"twice as wide", "400;120,1;200,1;80,0", 800, {{240, true}, {400, true}, {160, false, true}}},
        {"a column that may not be hidden keeps showing", "400;120,0;200,1;80,1", 400, {{120, true}, {200, true}, {80, true, true}}},
        {"saved width 0 does not divide", "0;120,1;200,1;80,0", 800, {{120, true}, {200, true}, {80, false, true}}},
        {"saved width not a number", "wide;120,1", 800, {{120, true}, {50, true}, {50, true, true}}},
        {"a grid not laid out yet keeps the saved widths", "400;120,1", 0, {{120, true}, {50, true}, {50, true, true}}},
        {"rounded to the nearest", "300;100,1;101,1;1,1", 200, {{67, true}, {67, true}, {1, true, true}}},
        {"bad pieces", "400;x,1;-5,0;;", 400, {{50, true}, {50, true}, {50, true, true}}},
        {"visibility not a number", "400;10,1;20,1;30,x", 400, {{10, true}, {20, true}, {30, true, true}}},
        {"fewer pieces than columns", "400;10,1", 400, {{10, true}, {50, true}, {50, true, true}}},
        {"blanks around numbers", "400; 10 , 1;20,1;30, 0 ", 400, {{10, true}, {20, true}, {30, false, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The third value says whether the user may hide the column. Only the last one allows it,
        // so a saved 0 for the first is ignored.
        QList<ColumnLayout> columns{{50, true, false}, {50, true, false}, {50, true, true}};
        EXPECT_TRUE(listgrid::ApplySettingsText(QString::fromLatin1(c.text), c.gridWidth, columns));
        ASSERT_EQ(columns.size(), c.expected.size());
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].width, c.expected[i].width) << "column " << i;
            EXPECT_EQ(columns[i].visible, c.expected[i].visible) << "column " << i;
        }
    }
    QList<ColumnLayout> untouched{{50, true, true}};
    EXPECT_FALSE(listgrid::ApplySettingsText(u"", 400, untouched));
    EXPECT_EQ(untouched[0].width, 50);
}

TEST(ListGridSettings, LayoutsAreKeptUnderTheUsersListGridKey)
{
    // Values left by an earlier run would spoil the first read, so the folder is emptied here and
    // again at the end.
    QDir(settings::RegistryStore::registryFolder()).removeRecursively();
    EXPECT_EQ(listgrid::ReadSettings(QStringLiteral("frmOrders.grdOrders")), QString());
    listgrid::WriteSettings(QStringLiteral("frmOrders.grdOrders"), QStringLiteral("400;120,1"));
    EXPECT_EQ(listgrid::ReadSettings(QStringLiteral("frmOrders.grdOrders")), QStringLiteral("400;120,1"));
    // Reads the store directly, which shows that each layout is one value named after the grid's
    // ID.
    const settings::RegistryStore key(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvListGrid"));
    EXPECT_EQ(key.valueNames(), QStringList{QStringLiteral("frmOrders.grdOrders")});
    QDir(settings::RegistryStore::registryFolder()).removeRecursively();
}
