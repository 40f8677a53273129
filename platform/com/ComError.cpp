/*
 * Hands message, result code and call outcome on to zv::Error, which holds them.
 */
#include "platform/com/ComError.h"

namespace zv::com {

ComError::ComError(const QString &message, int hresult, CallOutcome outcome)
    : zv::Error(message, hresult, outcome)
{
}

ComError::~ComError() = default;

} // namespace zv::com
