#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>

#include <atomic>
#include <functional>

namespace zvImaging70 {

// Requests to the image share run on a thread of their own while the main thread's events go
// on: the windows repaint, and a share that does not answer can be stopped from the transfer
// window's Cancel (or by closing the window it serves) instead of being waited out. The one way
// the program waits on the share.
class ZV_IMAGING_EXPORT ShareTransfer
{
public:
    // Not shown for a transfer that ends sooner, so quick requests flash nothing.
    static constexpr int WindowDelayMs = 400;

    // Runs Work(Stop) off the main thread and returns once it has returned; false when the
    // transfer was stopped (Work saw Stop set, and hands it to its clients). What names the
    // transfer in its window. Work touches nothing of the main thread's. While it runs, input
    // reaches only the transfer window; a close asked of another window still arrives. Stopper,
    // when given, holds while the transfer runs a call that stops it as its Cancel does (for
    // the window the transfer serves, when it is closed), and is emptied as Run returns.
    static bool Run(const QString &What, const std::function<void(const std::atomic<bool> &Stop)> &Work,
                    std::function<void()> *Stopper = nullptr);
    // A transfer is under way (its Run waits on the main thread).
    static bool Running();
    // Stops the transfers under way, as their Cancel does.
    static void StopAll();
};

} // namespace zvImaging70
