#pragma once

#include "platform/com/Unknown.h"

namespace KepTavPovHistory {

// The diagnosis history control's own interface: it has no members.
class _tavPovHistory : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{61A56C38-F73B-40AC-AD5D-BA7ED12C9447}")
    ~_tavPovHistory() override = default;
};

} // namespace KepTavPovHistory
