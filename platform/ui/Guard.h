#pragma once

#include "platform/Export.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace zv::ui {

// Reports an error that reached the event loop. The default shows it in an error box;
// a library installs its own (the data-entry controls show "System Error").
using ErrorReporter = std::function<void(const QString &message)>;
ZV_PLATFORM_EXPORT ErrorReporter setErrorReporter(ErrorReporter reporter);
ZV_PLATFORM_EXPORT void reportError(const QString &message);
ZV_PLATFORM_EXPORT void reportCurrentException();
// The text of the exception being handled, as reportCurrentException reports it. Call it
// inside a catch.
ZV_PLATFORM_EXPORT QString currentExceptionText();

// Runs f; an exception is reported and stops there. Returns false when f threw.
template <class F>
bool guard(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// Wraps a member slot so that nothing it throws crosses the event loop:
//   connect(button, &QPushButton::clicked, this, guarded(this, &Form::onClicked));
template <class C, class R, class... Args>
auto guarded(C *object, R (C::*slot)(Args...))
{
    return [object, slot](Args... args) { guard([&] { (object->*slot)(std::forward<Args>(args)...); }); };
}

template <class F>
auto guarded(F f)
{
    return [f = std::move(f)](auto &&...args) { guard([&] { f(std::forward<decltype(args)>(args)...); }); };
}

} // namespace zv::ui
