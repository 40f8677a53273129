#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// Notice of a change of the host's current encounter: Pending before it (a text refuses the
// change, empty agrees), then Committed or Canceled.
class ZV_COMMON_EXPORT ILYS_EncounterEvents : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{996FEDA0-C758-47DF-819B-11E7CB71BAFA}")
    ~ILYS_EncounterEvents() override;

    virtual QString Pending(bool Silent) = 0;
    virtual void Committed() = 0;
    virtual void Canceled() = 0;
};

} // namespace zv
