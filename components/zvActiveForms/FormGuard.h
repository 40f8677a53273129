#pragma once

#include "common/utility/Utility.h"
#include "platform/Error.h"
#include "platform/ui/Guard.h"

#include <exception>
#include <utility>

namespace zvActiveForms {

// The text of the exception being handled, as ShowErrors shows it. Call it inside a catch.
inline QString CurrentErrorText()
{
    return zv::ui::currentExceptionText();
}

// Runs a handler of a click, paint, list click or form creation: a failure is shown through
// ShowError and stops there, since an exception leaving a Qt handler would end the host.
// False when the handler failed.
template <class F>
bool ShowErrors(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        zv::ShowError(CurrentErrorText());
    }
    return false;
}

} // namespace zvActiveForms
