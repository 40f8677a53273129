/*
 * Gives a broker refusal that came without text a sentence of its own, while every other failure
 * keeps its own exception. Each function fetches the failure by a bare throw, directly or through
 * NamedRefusal, so it needs an exception being handled; without one the program terminates.
 */
#include "manager/Refusal.h"

#include "broker/EBrokerError.h"
#include "platform/ui/Guard.h"

namespace zvManager {

std::exception_ptr NamedRefusal(const QString &Refused, const QString &Procedure)
{
    try {
        throw;
    } catch (const zv::EBrokerError &e) {
        if (e.outcome() != zv::CallOutcome::Refused || !e.Error.trimmed().isEmpty())
            return std::current_exception();
        // The number the server sent, when it sent one, is all it said (the code is its negation).
        const QString call = e.Code == 0 ? Procedure : QStringLiteral("%1, error %2").arg(Procedure).arg(-qint64(e.Code));
        // Code and outcome are carried over for handlers that test them. A code of -5 with
        // "XANQMRPC SETPAR" reads "XANQMRPC SETPAR, error 5".
        return std::make_exception_ptr(zv::Error(
            QStringLiteral("The server refused to %1 (%2) and gave no reason.").arg(Refused, call), e.Code, e.outcome()));
    } catch (...) {
        return std::current_exception();
    }
}

void RethrowNamed(const QString &Refused, const QString &Procedure)
{
    std::rethrow_exception(NamedRefusal(Refused, Procedure));
}

QString RefusalText(const QString &Refused, const QString &Procedure)
{
    try {
        RethrowNamed(Refused, Procedure);
    } catch (...) {
        return zv::ui::currentExceptionText();
    }
}

QString RefusalReason(const QString &Refused, const QString &Procedure)
{
    try {
        throw;
    } catch (const zv::EBrokerError &e) {
        if (!e.Error.trimmed().isEmpty())
            return e.Error.trimmed();
    } catch (...) {
    }
    // The inner handler has ended here, so the caller's exception is current again for RefusalText
    // to rethrow.
    return RefusalText(Refused, Procedure).simplified();
}

} // namespace zvManager
