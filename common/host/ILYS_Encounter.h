#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The host's current encounter (visit).
class ZV_COMMON_EXPORT ILYS_Encounter : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{34B70871-AA05-4B23-8499-AF39F3D836BF}")
    ~ILYS_Encounter() override;

    virtual double VisitDate() = 0;      // OLE automation date
    virtual int LocationIEN() = 0;       // 0 = no encounter
    virtual QString VisitCategory() = 0; // "E" historical, "T" telephone, "C" chart review
    // Readies the visit for an action; false when no usable visit is set. Modes: 1 choose an
    // encounter, 8, 12 before lists or editing that need a visit, 40 before storing a new
    // current vaccination, 44 before storing data on the active visit (40 and 44 may ask).
    virtual bool Prepare(int Mode) = 0;
    virtual int VisitIEN() = 0; // 0 = none
    virtual void SetVisitIEN(int VisitIEN) = 0;
    virtual bool Inpatient() = 0;
    // The integer sent as the last piece of a stored visit diagnosis; its meaning is the host's.
    virtual int DiagnosisSaveValue() = 0;
};

} // namespace zv
