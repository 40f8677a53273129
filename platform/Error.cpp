#include "platform/Error.h"

namespace zv {

Error::Error(const QString &message, int code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

Error::~Error() = default;

} // namespace zv
