#pragma once

#include "Objects/tavVcpt/VCptRecord.h"

class QWidget;

namespace KepTavVCPT {

// The code sets the framework parameters enable; only a change of an entry consults them.
struct CodeSetFlags
{
    bool TransactionCodesEnabled = false;
    bool IcdProceduresEnabled = false;

    bool cptOnly() const { return !TransactionCodesEnabled && !IcdProceduresEnabled; }
};

// Opens the procedure entry form modally for a new service of the current visit and unloads
// it when it closes. VisitHasPrincipal: a service of the visit is already its principal one.
void AddProcedureForm(QWidget *Owner, bool VisitHasPrincipal);

// Opens it for the service in Row (the grid's columns), in that service's code set.
void EditProcedureForm(QWidget *Owner, const VCptRecord &Row, const CodeSetFlags &Flags);

} // namespace KepTavVCPT
