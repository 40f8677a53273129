#pragma once

#include "platform/Export.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace zv {

// What a call to the server came to. A store or a delete that fails is either Refused (the
// server's own error reply, or a request that never left: nothing happened) or Unknown (the
// request reached the server and no reply came back: it may well have been done).
enum class CallOutcome {
    Done,
    Refused,
    Unknown,
};

// The one exception family: a code and a text that says what went wrong. Routine outcomes
// (not found, cancelled, an empty reply) are return values, not exceptions. An error raised
// for a call to the server also says whether the server may have run it; every layer that
// turns one error into another keeps that (CallOutcomeOf).
class ZV_PLATFORM_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, int code = 0, CallOutcome outcome = CallOutcome::Refused);
    ~Error() override;

    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    // Refused unless the error says the request was sent and its reply lost.
    CallOutcome outcome() const { return m_outcome; }
    void setOutcome(CallOutcome outcome) { m_outcome = outcome; }
    bool replyLost() const { return m_outcome == CallOutcome::Unknown; }

private:
    QString m_message;
    int m_code = 0;
    CallOutcome m_outcome = CallOutcome::Refused;
};

// The one way to tell a failed call's outcome: Unknown only for an Error that says its reply
// was lost; any other failure did nothing on the server. Never read from a message's text.
ZV_PLATFORM_EXPORT CallOutcome CallOutcomeOf(const std::exception &failure) noexcept;
ZV_PLATFORM_EXPORT CallOutcome CallOutcomeOf(const std::exception_ptr &failure) noexcept;
// The outcome of the exception being handled (Done outside a catch block).
ZV_PLATFORM_EXPORT CallOutcome CurrentCallOutcome() noexcept;

} // namespace zv
