#include "platform/com/ComError.h"

namespace zv::com {

ComError::ComError(const QString &message, int hresult)
    : zv::Error(message, hresult)
{
}

ComError::~ComError() = default;

} // namespace zv::com
