#pragma once

#include <atomic>

namespace zvActiveForms {

// The objects of this library still alive; the library may be unloaded only when none is.
std::atomic<int> &liveObjects();

// Counts an object for as long as it lives.
class LiveObject
{
public:
    LiveObject() { ++liveObjects(); }
    LiveObject(const LiveObject &) { ++liveObjects(); }
    LiveObject &operator=(const LiveObject &) = default;
    ~LiveObject() { --liveObjects(); }
};

} // namespace zvActiveForms

// The library's answer to "can it be unloaded": 0 (yes) when no object of it lives, 1 (no)
// otherwise. Written once in each library's entry file.
#define ZV_COM_CAN_UNLOAD_ENTRY \
    extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow() \
    { \
        return zvActiveForms::liveObjects() == 0 ? 0 : 1; \
    }
