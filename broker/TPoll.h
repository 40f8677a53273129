#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace zv {

class TzvRPCBroker;

// The broker's polling thread: asks the server for asynchronous results and server events
// with a Query every Interval and hands them to the main thread, one at a time and in order.
// Created and destroyed on the main thread only.
class TPoll : public QObject
{
    Q_OBJECT

public:
    explicit TPoll(TzvRPCBroker &broker);
    ~TPoll() override;

    bool Active() const { return m_active.load(); }
    void SetActive(bool active);
    void UpdateActive();
    qint64 Interval() const { return m_interval.load(); }
    // Ends the current wait between cycles early.
    void Wake();
    // Cycles run so far (for callers that wait for the poller to have looked). A cycle counts
    // once the pause after it is set, so time moved on from then on ends that pause.
    int Cycles() const { return m_cycles.load(); }

private:
    struct Shared;

    void run();
    void pollOnce();
    // Hands an error that is not the broker's to the main thread's error report, once in a row.
    void reportOnce(const QString &message);
    // Runs f on the main thread and waits until it ran (or the poller is being destroyed).
    void onMainThread(std::function<void()> f);

    TzvRPCBroker &m_broker; // not owned: the broker owns the poller
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_active{false};
    std::atomic<qint64> m_interval{3000};
    std::atomic<int> m_cycles{0};
    int m_timeoutsInARow = 0;
    QString m_lastReported; // poll thread only

};

} // namespace zv
