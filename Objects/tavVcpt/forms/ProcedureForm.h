#pragma once

#include "Objects/tavVcpt/VCptRecord.h"

#include <QString>

class QWidget;

namespace KepTavVCPT {

// The code sets the framework parameters enable; only a change of an entry consults them.
struct CodeSetFlags
{
    bool TransactionCodesEnabled = false;
    bool IcdProceduresEnabled = false;

    bool cptOnly() const { return !TransactionCodesEnabled && !IcdProceduresEnabled; }
};

// What the entry form left on the visit when it closed: Changed when the list is to be read
// again (a save, or one whose outcome could not be told), Entry the service saved when known.
struct ProcedureSaved
{
    bool Changed = false;
    QString Entry;
};

// Opens the procedure entry form modally for a new service of the current visit and unloads
// it when it closes. VisitHasPrincipal: a service of the visit is already its principal one.
ProcedureSaved AddProcedureForm(QWidget *Owner, bool VisitHasPrincipal);

// Opens it for the service in Row (the grid's columns), in that service's code set.
ProcedureSaved EditProcedureForm(QWidget *Owner, const VCptRecord &Row, const CodeSetFlags &Flags);

} // namespace KepTavVCPT
