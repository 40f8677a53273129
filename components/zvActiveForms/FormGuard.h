#pragma once

#include "common/utility/Utility.h"
#include "platform/Error.h"

#include <exception>
#include <utility>

namespace zvActiveForms {

// Runs a handler of a click, paint, list click or form creation: a failure is shown through
// ShowError and stops there, since an exception leaving a Qt handler would end the host.
// False when the handler failed.
template <class F>
bool ShowErrors(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const zv::Error &e) {
        zv::ShowError(e.message());
    } catch (const std::exception &e) {
        zv::ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        zv::ShowError(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

} // namespace zvActiveForms
