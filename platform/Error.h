#pragma once

#include "platform/Export.h"

#include <QString>

#include <stdexcept>

namespace zv {

// The one exception family: a code and a text that says what went wrong. Routine outcomes
// (not found, cancelled, an empty reply) are return values, not exceptions.
class ZV_PLATFORM_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, int code = 0);
    ~Error() override;

    int code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    int m_code = 0;
};

} // namespace zv
