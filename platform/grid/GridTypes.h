#pragma once

#include <QtCore/qnamespace.h>

// The values a grid's columns and cells take, apart from the grid, so that its storage can
// use them.
namespace zv::grid {

// The item data role (a bool) of the cells of a row that belongs to the host's open visit:
// what marks such a row on screen and tells a screen reader so, not its colour alone.
inline constexpr int OpenVisitRole = Qt::UserRole + 1;
// True for a check the user cannot change (Grayed): it is drawn checked and dimmed.
inline constexpr int FixedCheckRole = Qt::UserRole + 2;

// How a column's cells compare and show: text, numbers, dates, or Boolean check cells.
enum class DataType { Text, Number, Date, Boolean };

// Sort orders; the values are the order codes the grid reports after a sort (0 = none).
enum class SortOrder {
    None = 0,
    GenericAscending = 1,
    GenericDescending = 2,
    NumericAscending = 3,
    NumericDescending = 4,
    NoCaseAscending = 5,
    NoCaseDescending = 6,
    StringAscending = 7,
    StringDescending = 8,
    Custom = 9,
    UseColSort = 10,
};

// State of a check cell. Grayed shows a dimmed check that counts as checked and that the
// user cannot change.
enum class CheckState { None, Unchecked, Checked, Grayed };

} // namespace zv::grid
