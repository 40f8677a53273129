/*
 * Keeps one atomic count, created at zero on the first call, for every LiveObject to share.
 */
#include "components/zvActiveForms/LiveObjects.h"

namespace zvActiveForms {

std::atomic<int> &liveObjects()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace zvActiveForms
