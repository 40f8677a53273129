#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The host's current patient.
class ZV_COMMON_EXPORT ILYS_Patient : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{35F143E0-7503-48A8-88B9-B93ED352014D}")
    ~ILYS_Patient() override;

    virtual int DFN() = 0; // 0 = no patient
    virtual QString PatientName() = 0;
    virtual QString SSN() = 0; // with dashes
    virtual double DOB() = 0;  // OLE automation date
    virtual double Age() = 0;  // years, fractional
    virtual QString Sex() = 0; // "F", "M"
    // Runs the host's patient selection.
    virtual void SelectPatient() = 0;
};

} // namespace zv
