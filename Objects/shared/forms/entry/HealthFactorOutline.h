#pragma once

#include <QString>

namespace zv::grid {
class Grid;
}

// The health factor types of "TAVVHF GETTYPES" as a two-level outline: bold category rows that
// open and close, each followed by its types in name order. Both health factor forms show it.
namespace modShared {

enum HealthFactorColumn { ColCategory, ColShow, ColGroup, ColItems, ColIen, HealthFactorColumnCount };

// The grid as the forms make it: whole rows, one at a time, never edited.
void setUpHealthFactorGrid(zv::grid::Grid &Grid);
// Fills the outline from the reply's lines (piece 4 "C" a category, any other a type, empty
// skipped), shown collapsed with no row current.
void loadHealthFactorTypes(zv::grid::Grid &Grid, const QString &Reply);
// Opens the category of the first type named Name (any letter case) and makes its row current
// and seen; false when there is none.
bool selectHealthFactorType(zv::grid::Grid &Grid, const QString &Name);
// Right, Left and Space open or close a current category row: true when the key did.
bool toggleHealthFactorCategory(zv::grid::Grid &Grid, int Key);

} // namespace modShared
