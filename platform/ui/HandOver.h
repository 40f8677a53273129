#pragma once

#include "platform/Export.h"

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace zv::ui {

// Qt hands a queued call or a pool task to the other thread under locks of its own, which
// ThreadSanitizer cannot see (Qt is not built with it), so it would take the receiver reading
// what the sender wrote for a race. The sender holds this lock while it hands the call over,
// and the call takes it before it reads anything it carries, or frees it: an order the
// sanitizer sees too. Recursive: the sender's own copies of the call end under it.
ZV_PLATFORM_EXPORT std::recursive_mutex &handOverLock();

// A call made on one thread to be run (or dropped) on another.
template <class F>
class HandedOver
{
public:
    explicit HandedOver(F f)
        : m_f(std::move(f))
    {
    }
    HandedOver(const HandedOver &) = default;
    HandedOver(HandedOver &&) = default;
    HandedOver &operator=(const HandedOver &) = delete;
    HandedOver &operator=(HandedOver &&) = delete;
    ~HandedOver() { std::lock_guard lock(handOverLock()); }

    void operator()()
    {
        {
            std::lock_guard lock(handOverLock());
        }
        m_f();
    }

private:
    F m_f;
};

// Queues f to run in context's thread (dropped when context is gone first).
template <class F>
void postTo(QObject *context, F f)
{
    std::lock_guard lock(handOverLock());
    QMetaObject::invokeMethod(context, HandedOver<F>(std::move(f)), Qt::QueuedConnection);
}

// Hands f to start(task) (a thread pool's start, say), which runs it on another thread.
template <class Start, class F>
void startHandedOver(Start &&start, F f)
{
    std::lock_guard lock(handOverLock());
    std::forward<Start>(start)(HandedOver<F>(std::move(f)));
}

} // namespace zv::ui
