/*
 * Marks the grid rows of the open visit and works out which commands the current row and the user
 * allow. HighlightActiveVisitRows decides row by row and leaves the drawing to ShowVisitRow. The
 * command functions only answer; enabling buttons is left to the caller.
 */
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/control/VisitRows.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_User.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/PaletteColours.h"

#include <QColor>

namespace modShared {

void ShowVisitRow(zv::grid::Grid &Grid, int Row, bool OpenVisit, int Col)
{
    // Rows outside the visit are written too, so that one marked for an earlier visit loses its
    // colour and bold.
    Grid.setCellForeColor(Row, Col, OpenVisit ? zv::ui::openVisitColour() : QColor());
    Grid.setCellBold(Row, Col, OpenVisit);
    Grid.setOpenVisitRow(Row, OpenVisit);
}

void HighlightActiveVisitRows(zv::grid::Grid &Grid, int VisitIenCol, int VisitDateCol)
{
    const int visitIen = HostEncounter ? HostEncounter->VisitIEN() : 0;
    // No visit: an entry of visit "0" is not its.
    const QString visit = visitIen > 0 ? QString::number(visitIen) : QString();
    const double visitDate = HostEncounter ? HostEncounter->VisitDate() : -1;
    const bool hasVisit = visitIen > 0 && visitDate > 0;
    const qint64 visitDay = hasVisit ? zv::com::fromOleDate(visitDate).date().toJulianDay() : 0;
    for (int row = 1; row < Grid.rows(); ++row) {
        const QString entryVisit = Grid.textMatrix(row, VisitIenCol);
        bool active = false;
        if (!entryVisit.isEmpty()) {
            active = entryVisit == visit;
        } else if (hasVisit) {
            // A row without a visit number is matched by day. The key counts seconds, 86400 to a
            // day, so a key of 2460000 * 86400 + 3600 gives Julian day 2460000 whatever its time.
            // A date text without a key leaves the row unmarked.
            const auto key = DateTextKey(Grid.textMatrix(row, VisitDateCol));
            active = key && *key / 86400 == visitDay;
        }
        ShowVisitRow(Grid, row, active);
    }
}

VisitRowCommands CurrentVisitRowCommands(const zv::grid::Grid &Grid, int VisitLockedCol, int VisitIenCol)
{
    VisitRowCommands commands;
    const bool editAllowed = HostPatient && HostPatient->DFN() > 0 && CanEdit(true);
    // PrepareEncounter is called only when editing is allowed, as && stops at the first false.
    commands.add = editAllowed && modShared::PrepareEncounter(12);
    const int row = Grid.row();
    // Without a current data row, edit and detail keep their initial values.
    if (row > 0) {
        commands.edit = editAllowed && Grid.textMatrix(row, VisitLockedCol) != QLatin1String("1");
        commands.detail = !Grid.textMatrix(row, VisitIenCol).isEmpty();
    }
    return commands;
}

bool MayDeleteEntry(const QString &AdministeredByIen, const QString &PrimaryProviderReply)
{
    const QString user = QString::number(HostUser ? HostUser->Handle() : 0);
    // An entry naming no administering user passes for any user. Otherwise the user must be that
    // person or the first caret piece of the reply: pieces 57 and a name let user 57 delete.
    return AdministeredByIen.isEmpty() || AdministeredByIen == user
           || GetPiece(PrimaryProviderReply, zv::caret, 1) == user;
}

} // namespace modShared
