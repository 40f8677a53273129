/*
 * Keeps the reset callbacks and runs them in registration order; they stay registered, so a reset
 * can be repeated.
 */
#include "controls/lists/ControlSingletons.h"

#include <vector>

namespace zv {

namespace {

std::vector<std::function<void()>> &resets()
{
    // Built on first use.
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void RegisterControlSingleton(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void ResetControlSingletons()
{
    for (const auto &reset : resets())
        reset();
}

} // namespace zv
