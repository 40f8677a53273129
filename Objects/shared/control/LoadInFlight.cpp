/*
 * Folds load requests that arrive during a running load into a single rerun, however many came.
 */
#include "Objects/shared/control/LoadInFlight.h"

namespace modShared {

void LoadInFlight::run(const std::function<void()> &Load, const std::function<bool()> &Ended)
{
    if (m_loading) {
        m_pending = true;
        return;
    }
    const std::weak_ptr<char> alive = m_alive;
    do {
        m_pending = false;
        m_loading = true;
        Load();
        // Load may have deleted this object, so only the local weak pointer is read before
        // returning.
        if (alive.expired())
            return;
        m_loading = false;
    } while (m_pending && !Ended());
}

} // namespace modShared
