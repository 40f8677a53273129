/*
 * Carries the outcome of a server call inside exceptions and reads it back from an exception, an
 * exception_ptr or the one being handled.
 */
#include "platform/Error.h"

namespace zv {

// Done is stored as Refused, since a raised error never means success.
Error::Error(const QString &message, int code, CallOutcome outcome)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_outcome(outcome == CallOutcome::Done ? CallOutcome::Refused : outcome)
{
}

Error::~Error() = default;

CallOutcome CallOutcomeOf(const std::exception &failure) noexcept
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return error->outcome();
    return CallOutcome::Refused;
}

CallOutcome CallOutcomeOf(const std::exception_ptr &failure) noexcept
{
    // A null pointer means no exception; CurrentCallOutcome() relies on this outside a catch
    // block.
    if (!failure)
        return CallOutcome::Done;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return CallOutcomeOf(e);
    } catch (...) {
        return CallOutcome::Refused;
    }
}

CallOutcome CurrentCallOutcome() noexcept
{
    return CallOutcomeOf(std::current_exception());
}

} // namespace zv
