#pragma once

#include "../ControlLibrary.h"

// The built control library, its class registered by name as the host finds it.
inline void registerVisitServicesControl()
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVCPT_FILE));
}
