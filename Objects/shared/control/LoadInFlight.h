#pragma once

#include <functional>
#include <memory>

namespace modShared {

// A control's load is no user command: one asked for while another runs (an event or a
// context change behind that load's error box) is only marked, and runs once the running load
// has ended, for what the host holds then.
class LoadInFlight
{
public:
    // Runs Load, and again as long as a load was asked for meanwhile, until Ended says the
    // control ended. While a load runs it only marks another. Safe when Load deletes the
    // control that holds this.
    void run(const std::function<void()> &Load, const std::function<bool()> &Ended);
    bool isLoading() const { return m_loading; }
    // A load was asked for while this one runs: what this one read may be stale.
    bool isPending() const { return m_pending; }

private:
    bool m_loading = false;
    bool m_pending = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>(); // its weak copies see this go
};

} // namespace modShared
