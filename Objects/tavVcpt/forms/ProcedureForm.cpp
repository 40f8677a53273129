#include "Objects/tavVcpt/forms/ProcedureForm.h"

namespace KepTavVCPT {

void AddProcedureForm(QWidget *, bool)
{
}

void EditProcedureForm(QWidget *, const VCptRecord &, const CodeSetFlags &)
{
}

} // namespace KepTavVCPT
