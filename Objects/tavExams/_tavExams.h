#pragma once

#include "platform/com/Unknown.h"

namespace KepTavExams {

// The exams control's own property, as its host sets it at run time.
class _tavExams : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{5D8E3A71-2C4B-4F96-B1E0-7A9C3D2E5F21}")
    ~_tavExams() override = default;

    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
};

} // namespace KepTavExams
