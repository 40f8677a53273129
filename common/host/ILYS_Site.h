/*
 * Declares the abstract interface through which callers ask the host for its facility's domain
 * name, display name and internal number.
 */
#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The host's site (facility).
class ZV_COMMON_EXPORT ILYS_Site : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{69940168-BF6A-4547-8B44-1F952966D68B}")
    ~ILYS_Site() override;

    virtual QString DomainName() = 0;
    virtual QString FacilityName() = 0;
    virtual int FacilityIEN() = 0;
};

} // namespace zv
