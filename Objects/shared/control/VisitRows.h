#pragma once

#include <QString>

namespace zv::grid {
class Grid;
}

namespace modShared {

// What the rows of a visit grid say about the host's visit.

// Shows a row (Col -1) or one cell of it as an entry of the host's open visit or not: the
// visit's in blue (kept readable on the palette) and in bold, so that it stands out by more
// than its colour; the others in the grid's own text colour and weight. The row is marked as
// the visit's or not for a screen reader too (Grid::setOpenVisitRow), one cell shown or all.
void ShowVisitRow(zv::grid::Grid &Grid, int Row, bool OpenVisit, int Col = -1);

// Shows each data row as the visit's when it is an entry of the host's visit (ShowVisitRow). An
// entry with a visit IEN is the visit's when the IEN is the visit's; one without (a refusal)
// when its date falls on the visit's day. With no visit, or a date that cannot be read, it is
// not.
void HighlightActiveVisitRows(zv::grid::Grid &Grid, int VisitIenCol, int VisitDateCol);

// The commands a visit grid offers at its current row.
struct VisitRowCommands
{
    bool add = false;    // a patient, the right to edit, and a visit ready for lists
    bool edit = false;   // edit and delete: a row of an unlocked visit, and the right to edit
    bool detail = false; // the visit detail: a row that names its visit
};
VisitRowCommands CurrentVisitRowCommands(const zv::grid::Grid &Grid, int VisitLockedCol, int VisitIenCol);

// Whether the user may delete an entry: nobody is named as having given it, the user gave it,
// or the user is the visit's primary provider ("IEN^name", the reply of the primary-provider
// call).
bool MayDeleteEntry(const QString &AdministeredByIen, const QString &PrimaryProviderReply);

} // namespace modShared
