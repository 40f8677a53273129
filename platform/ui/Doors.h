#pragma once

#include "platform/Export.h"

#include <functional>

namespace zv::ui {

// A question or modal form put to the user is a door: while it is open the event loop runs
// under the code that asked, so timers, server events and the host may act meanwhile. Every
// prompt counts itself open for as long as it runs.
class ZV_PLATFORM_EXPORT DoorScope
{
public:
    DoorScope();
    ~DoorScope();
    DoorScope(const DoorScope &) = delete;
    DoorScope &operator=(const DoorScope &) = delete;
};

// How many doors are open now (nested questions count each).
ZV_PLATFORM_EXPORT int openDoors();

// Runs release from the event loop once no door is open: the code that opened a door is
// still on the stack under it, so what it uses is freed only after it has returned.
ZV_PLATFORM_EXPORT void afterDoors(std::function<void()> release);

} // namespace zv::ui
