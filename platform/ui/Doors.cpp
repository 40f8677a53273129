#include "platform/ui/Doors.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace zv::ui {
namespace {

int g_open = 0;
// Never destroyed: what still waits at exit (an object of a library already unloaded) must
// not run its destructor then; the pointer keeps it reachable for a leak checker.
std::vector<std::function<void()>> &waitingReleases()
{
    static auto *waiting = new std::vector<std::function<void()>>;
    return *waiting;
}
bool g_posted = false;

void runWaiting()
{
    g_posted = false;
    if (g_open > 0)
        return; // a door opened before the loop turned; its closing posts again
    auto waiting = std::exchange(waitingReleases(), {});
    for (auto &release : waiting) {
        try {
            release();
        } catch (...) {
        }
    }
}

void post()
{
    if (g_posted || waitingReleases().empty() || !QCoreApplication::instance())
        return;
    g_posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), runWaiting);
}

} // namespace

DoorScope::DoorScope()
{
    ++g_open;
}

DoorScope::~DoorScope()
{
    if (--g_open == 0)
        post();
}

int openDoors()
{
    return g_open;
}

void afterDoors(std::function<void()> release)
{
    if (!release)
        return;
    waitingReleases().push_back(std::move(release));
    if (g_open == 0)
        post();
}

} // namespace zv::ui
