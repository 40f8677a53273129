/*
 * Sends error text to one replaceable reporter, or to an error box when none is set; an exception
 * is turned into text by rethrowing it.
 */
#include "platform/ui/Guard.h"

#include "platform/Error.h"
#include "platform/ui/Prompts.h"

#include <QMutex>

namespace zv::ui {
namespace {

QMutex g_lock;

ErrorReporter &reporter()
{
    static ErrorReporter r;
    return r;
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter r)
{
    QMutexLocker lock(&g_lock);
    ErrorReporter previous = std::move(reporter());
    reporter() = std::move(r);
    return previous;
}

void reportError(const QString &message)
{
    // Copied under the lock but called after it is released: the mutex is not recursive, and a
    // reporter that called setErrorReporter would otherwise deadlock.
    ErrorReporter r;
    {
        QMutexLocker lock(&g_lock);
        r = reporter();
    }
    if (r)
        r(message);
    else
        messageBox(message, QStringLiteral("Error"), MB_OK | MB_ICONSTOP);
}

void reportCurrentException()
{
    reportError(currentExceptionText());
}

QString currentExceptionText()
{
    try {
        // With no exception being handled, a bare throw ends the program.
        throw;
    } catch (const zv::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

} // namespace zv::ui
