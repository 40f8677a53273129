#pragma once

#include "platform/Export.h"

namespace zv::ui {

// Hourglass while busy; calls nest, so an inner "not busy" does not end an outer wait.
ZV_PLATFORM_EXPORT void showBusy(bool busy);
ZV_PLATFORM_EXPORT bool isBusy();

// Shows the busy cursor for the lifetime of the object.
class ZV_PLATFORM_EXPORT BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace zv::ui
