#include "broker/TPoll.h"

#include "broker/BrokerCodec.h"
#include "broker/EBrokerError.h"
#include "broker/TzvRPCBroker.h"
#include "common/mstrings/CanonicNumber.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/HandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace zv {

// State the thread and the queued deliveries share; it outlives the poller object while a
// delivery is still queued.
struct TPoll::Shared
{
    std::mutex mutex;
    std::condition_variable cv;
    bool terminated = false;
    bool wake = false;
    quint64 delivered = 0; // deliveries that ran (or were dropped)
};

namespace {

constexpr int kQueryTimeLimitSeconds = 5;
constexpr int kTimeoutsCountingAsLost = 3;

QString currentExceptionText()
{
    try {
        throw;
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred while polling the server.");
    }
}

} // namespace

TPoll::TPoll(TzvRPCBroker &broker)
    : m_broker(broker)
    , m_shared(std::make_shared<Shared>())
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("zvBrokerPoll"));
    // The thread's first cycle polls at once; waking it as well would send a second Query
    // right behind the first.
    m_active.store(m_broker.GetConnected());
    m_thread->start();
}

TPoll::~TPoll()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->terminated = true;
        m_shared->wake = true;
    }
    m_shared->cv.notify_all();
    m_active.store(false);
    // The thread uses this poller and the broker to its last step, so it is never left behind.
    // The wait stays short: a handler that disconnects destroys the poller from inside one of
    // its deliveries, and the thread waiting for that delivery sees terminated and ends; a
    // Query it is in ends within the Query's time limit (the broker, taking its lock before it
    // drops the poller, mostly finds none).
    m_thread->wait();
    delete m_thread;
}

void TPoll::SetActive(bool active)
{
    if (m_active.exchange(active) == active)
        return;
    if (active)
        Wake();
}

void TPoll::UpdateActive()
{
    SetActive(m_broker.GetConnected());
}

void TPoll::Wake()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wake = true;
    }
    m_shared->cv.notify_all();
}

void TPoll::run()
{
    const std::shared_ptr<Shared> shared = m_shared;
    for (;;) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->terminated)
                return;
        }
        const bool looked = m_active.load();
        if (looked) {
            try {
                pollOnce();
                UpdateActive();
                m_lastReported.clear();
            } catch (const EBrokerError &e) {
                const bool timeout = e.Code == XWB_NO_HEAP;
                const bool lost = IsConnectionLoss(e.Code)
                    || (timeout && ++m_timeoutsInARow >= kTimeoutsCountingAsLost);
                // One slow Query does not end the events: the input was drained, so the next
                // cycle starts at a frame boundary.
                if (!timeout || lost) {
                    m_active.store(false);
                    m_timeoutsInARow = 0;
                    const EBrokerError copy = e;
                    TzvRPCBroker *broker = &m_broker;
                    QPointer<TPoll> self(this);
                    ui::postTo(QCoreApplication::instance(), [self, broker, copy, lost] {
                        if (self)
                            ui::guard([&] { broker->HandlePollError(copy, lost); });
                    });
                }
            } catch (...) {
                // A fault of this program, not of the connection: said once, and the results
                // and events keep coming.
                reportOnce(currentExceptionText());
            }
        }
        std::unique_lock lock(shared->mutex);
        const qint64 due = ui::deadlineAfter(ui::clock().monotonicMs(), m_interval.load());
        // Counted once the pause is set, so time moved on after the count ends this pause.
        if (looked)
            ++m_cycles;
        // The pause runs on the clock in force: short real waits until its time has come.
        while (!shared->terminated && !shared->wake) {
            const qint64 remaining = due - ui::clock().monotonicMs();
            if (remaining <= 0)
                break;
            shared->cv.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(remaining, 20)));
        }
        shared->wake = false;
    }
}

void TPoll::reportOnce(const QString &message)
{
    // The same fault cycle after cycle is one report, not a box every few seconds.
    if (message == m_lastReported)
        return;
    m_lastReported = message;
    ui::postTo(QCoreApplication::instance(), [message] { ui::reportError(message); });
}

void TPoll::pollOnce()
{
    for (;;) {
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->terminated)
                return;
        }
        if (!m_broker.GetConnected() || !m_broker.Lock(false))
            return;
        BrokerReply reply;
        try {
            const QByteArray payload = EncodeRequest(rtQuery, {QStringLiteral("UID")}, {CanonicNumber(m_broker.SessionID)});
            reply = m_broker.Transact(payload, kQueryTimeLimitSeconds, false);
        } catch (...) {
            m_broker.Unlock();
            throw;
        }
        m_broker.Unlock();
        m_timeoutsInARow = 0;

        const QueryReply q = ParseQueryReply(reply.code, reply.text());
        switch (q.kind) {
        case QueryReply::Kind::Idle:
            if (q.intervalMs)
                m_interval.store(q.intervalMs);
            return;
        case QueryReply::Kind::AsyncResult:
            if (q.handle > 0) {
                TzvRPCBroker *broker = &m_broker;
                onMainThread([broker, handle = q.handle, code = q.errorCode, text = q.text] {
                    broker->SaveState();
                    ui::guard([&] {
                        if (code != 0) {
                            if (broker->OnAsyncError)
                                broker->OnAsyncError(broker, handle, code, text);
                        } else if (broker->OnAsync) {
                            broker->OnAsync(broker, handle, text);
                        }
                    });
                    broker->RestoreState();
                });
            }
            break;
        case QueryReply::Kind::Event: {
            TzvRPCBroker *broker = &m_broker;
            onMainThread([broker, name = q.name, data = q.text] {
                if (!broker->OnEvent || name.isEmpty())
                    return;
                broker->SaveState();
                ui::guard([&] { broker->OnEvent(broker, name, data); });
                broker->RestoreState();
            });
            break;
        }
        case QueryReply::Kind::Other:
            break;
        }
    }
}

void TPoll::onMainThread(std::function<void()> f)
{
    const std::shared_ptr<Shared> shared = m_shared;
    quint64 target;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->terminated)
            return;
        target = shared->delivered + 1;
    }
    // Dropped when the poller is gone before the main thread gets to it. The application is
    // the context: a delivery may destroy the poller.
    ui::postTo(QCoreApplication::instance(), [shared, f = std::move(f)] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->terminated) {
                ++shared->delivered;
                shared->cv.notify_all();
                return;
            }
        }
        f();
        std::lock_guard lock(shared->mutex);
        ++shared->delivered;
        shared->cv.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->cv.wait(lock, [&] { return shared->terminated || shared->delivered >= target; });
}

} // namespace zv
