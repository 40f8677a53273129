/*
 * Defines the IUnknown destructor and the one place that raises NoInterface.
 */
#include "platform/com/Unknown.h"

namespace zv::com {

IUnknown::~IUnknown() = default;

void IUnknown::throwNoInterface()
{
    throw ComError(QStringLiteral("Interface not supported"), hresult::NoInterface);
}

} // namespace zv::com
