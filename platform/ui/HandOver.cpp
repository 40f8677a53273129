#include "platform/ui/HandOver.h"

namespace zv::ui {

std::recursive_mutex &handOverLock()
{
    // One for the process: every library's calls take the same.
    static std::recursive_mutex lock;
    return lock;
}

} // namespace zv::ui
