#include "imaging/webdav/TWebDavThread.h"

#include "common/mstrings/MFunctions.h"
#include "common/mstrings/RecordPieces.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "imaging/webdav/TWebDavConnection.h"
#include "platform/ui/Guard.h"
#include "platform/ui/HandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zvImaging70 {

struct TWebDavThread::State
{
    std::unique_ptr<TWebDavClient> client;
    // Why no transfer can be made (the share's credentials could not be had); set once, before
    // the pool sees the download.
    QString refused;
    TWebDavPrepare prepare; // run on the pool thread
    QImage prepared;
    TWebDavThread *owner = nullptr; // main thread only
    bool success = false;
    QString message;
    bool noAnswer = false; // nothing answered: no connection, or the share stopped sending
    std::mutex lock;
    std::condition_variable ended;
    bool started = false;
    bool done = false;
};

namespace {

constexpr int kPoolExitWaitMs = 5000;
// How long a pool thread with nothing to do waits for the next download before it ends: the
// images of one patient are opened in turns (the list, then a group's window), and a thread
// and its connection made anew cost the first pictures of each.
constexpr auto kIdleThreadLife = std::chrono::seconds(30);

} // namespace

// The threads the downloads share: made on demand up to the pool size, each ending when no
// download has come for a while. The connections outlive their threads, up to the pool size,
// so the next list reaches the share on them too. Completions go to the main thread in
// batches: the first download to finish while none waits for delivery posts one call, which
// delivers all that have finished by the time it runs, in the order they finished.
class TWebDavThread::Pool
{
public:
    static Pool &instance()
    {
        static Pool *pool = [] {
            auto *p = new Pool;
            qAddPostRoutine(&Pool::stopAtExit);
            return p;
        }();
        return *pool;
    }

    void setSize(int size)
    {
        std::lock_guard lock(m_lock);
        m_size = std::max(size, 1);
        m_wake.notify_all(); // threads over the size end
    }

    // Main thread.
    void add(std::shared_ptr<TWebDavThread::State> state, QObject *context)
    {
        // Read once for each run of downloads, not by each transfer: a settings read looks
        // through folders, and a list of previews is hundreds of transfers.
        if (idle())
            m_certificateFile = TWebDavClient::CertificateFile();
        state->client->UseCertificateFile(m_certificateFile);
        std::lock_guard lock(m_lock);
        if (m_size == 0)
            m_size = TWebDavClient::DownloadThreads();
        m_context = context;
        m_queue.push_back(std::move(state));
        if (m_waiting > 0) {
            m_wake.notify_one();
        } else if (m_running < m_size) {
            ++m_running;
            std::thread([this] { work(); }).detach();
        }
    }

    bool remove(const std::shared_ptr<TWebDavThread::State> &state)
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (*it == state) {
                m_queue.erase(it);
                return true;
            }
        }
        return false;
    }

    int queued()
    {
        std::lock_guard lock(m_lock);
        return int(m_queue.size());
    }

    // No download waits or runs: the next one begins a run of downloads.
    bool idle()
    {
        std::lock_guard lock(m_lock);
        return m_queue.empty() && m_active.empty();
    }

    // Downloads under way.
    int working()
    {
        std::lock_guard lock(m_lock);
        return int(m_active.size());
    }

private:
    static void stopAtExit()
    {
        Pool &p = instance();
        {
            std::lock_guard lock(p.m_lock);
            p.m_closing = true;
            p.m_queue.clear();
            p.m_finished.clear();
            for (const auto &state : p.m_active)
                state->client->Cancel();
            p.m_wake.notify_all();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPoolExitWaitMs);
        while (p.threads() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::unique_ptr<TWebDavConnection>> idle;
        {
            std::lock_guard lock(p.m_lock);
            idle.swap(p.m_idle);
        }
    }

    int threads()
    {
        std::lock_guard lock(m_lock);
        return m_running;
    }

    // The next download for a pool thread, which waits for one a while; null when the thread
    // is to end (nothing came, the pool got smaller, or it closes). Called with the lock held.
    std::shared_ptr<TWebDavThread::State> next(std::unique_lock<std::mutex> &lock)
    {
        const auto giveUp = std::chrono::steady_clock::now() + kIdleThreadLife;
        for (;;) {
            if (m_closing || m_running > m_size)
                return nullptr;
            if (!m_queue.empty()) {
                std::shared_ptr<TWebDavThread::State> state = m_queue.front();
                m_queue.pop_front();
                m_active.push_back(state);
                return state;
            }
            ++m_waiting;
            const bool timedOut = m_wake.wait_until(lock, giveUp) == std::cv_status::timeout;
            --m_waiting;
            if (timedOut && m_queue.empty())
                return nullptr;
        }
    }

    void work()
    {
        std::unique_ptr<TWebDavConnection> connection;
        for (;;) {
            std::shared_ptr<TWebDavThread::State> state;
            {
                std::unique_lock lock(m_lock);
                state = next(lock);
                if (!state) {
                    // Kept for the next downloads unless the pool is full of them or closing.
                    if (connection && !m_closing && int(m_idle.size()) < m_size)
                        m_idle.push_back(std::move(connection));
                    --m_running;
                    lock.unlock();
                    connection.reset(); // closed outside the lock
                    return;
                }
                if (!connection && !m_idle.empty()) {
                    connection = std::move(m_idle.back());
                    m_idle.pop_back();
                }
            }
            if (!connection)
                connection = std::make_unique<TWebDavConnection>();
            {
                std::lock_guard lock(state->lock);
                state->started = true;
            }
            bool success = false;
            QString message;
            bool noAnswer = false;
            QImage prepared;
            if (!state->refused.isEmpty()) {
                message = state->refused;
            } else {
                try {
                    success = state->client->GetResource(connection.get());
                    message = state->client->ResponseText();
                    noAnswer = !success && state->client->NoAnswer();
                } catch (const std::exception &e) {
                    success = false;
                    message = QString::fromLocal8Bit(e.what());
                }
            }
            if (state->prepare) {
                try {
                    prepared = state->prepare(success, success ? state->client->Buffer() : QByteArray());
                } catch (...) {
                    prepared = QImage(); // the owner makes its picture the slow way
                }
            }
            {
                std::lock_guard lock(state->lock);
                state->success = success;
                state->message = message;
                state->noAnswer = noAnswer;
                state->prepared = prepared;
                state->done = true;
            }
            state->ended.notify_all();
            {
                std::lock_guard lock(m_lock);
                m_active.erase(std::find(m_active.begin(), m_active.end(), state));
                if (!m_closing && m_context) {
                    m_finished.push_back(state);
                    if (m_finished.size() == 1)
                        zv::ui::postTo(m_context, [this] { deliver(); });
                }
            }
        }
    }

    // Main thread. A handler may abort or make other downloads meanwhile: each finished one is
    // held here, and reaches only an owner still attached when its turn comes.
    void deliver()
    {
        std::vector<std::shared_ptr<TWebDavThread::State>> batch;
        {
            std::lock_guard lock(m_lock);
            batch.swap(m_finished);
        }
        for (const auto &state : batch) {
            if (state->owner)
                state->owner->Complete();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake; // a download is queued, the size changed or the pool closes
    std::deque<std::shared_ptr<TWebDavThread::State>> m_queue;
    std::vector<std::shared_ptr<TWebDavThread::State>> m_active;
    std::vector<std::shared_ptr<TWebDavThread::State>> m_finished;
    std::vector<std::unique_ptr<TWebDavConnection>> m_idle;
    int m_size = 0;
    int m_running = 0; // threads
    int m_waiting = 0; // threads waiting for a download
    bool m_closing = false;
    QObject *m_context = nullptr;
    QString m_certificateFile; // main thread only
};

TWebDavThread::TWebDavThread(const QString &ImageRecord, bool Abstract, TWebDavEvent OnComplete, TWebDavPrepare Prepare)
    : m_state(std::make_shared<State>())
    , m_onComplete(std::move(OnComplete))
    , m_freeOnTerminate(bool(m_onComplete))
{
    const zv::RecordPieces pieces(ImageRecord); // a list starts hundreds of these
    const QString address = pieces[Abstract ? 4 : 3];
    const QString location = pieces[Abstract ? 27 : 26];
    // The caches of the server calls belong to the main thread, where this runs. Without the
    // credentials the download fails as any other does, and the next one asks the server again.
    QString credentials;
    try {
        credentials = GetUserPass(location);
    } catch (...) {
        m_state->refused = QStringLiteral("The server did not give the image share's credentials: ")
                           + zv::ui::currentExceptionText();
    }
    m_state->client = std::make_unique<TWebDavClient>(address, zv::Piece(credentials, u'^', 1),
                                                      zv::Piece(credentials, u'^', 2));
    m_state->prepare = std::move(Prepare);
    m_state->owner = this;
    Pool::instance().add(m_state, QCoreApplication::instance());
}

TWebDavThread::~TWebDavThread()
{
    m_state->owner = nullptr;
    if (Pool::instance().remove(m_state))
        return;
    // An owner frees a download made without a handler once it has ended; wait for that.
    std::unique_lock lock(m_state->lock);
    if (m_state->started)
        m_state->ended.wait(lock, [this] { return m_state->done; });
}

void TWebDavThread::Abort()
{
    m_onComplete = nullptr;
    m_freeOnTerminate = true;
    if (Pool::instance().remove(m_state)) {
        delete this;
        return;
    }
    m_state->client->Cancel();
}

void TWebDavThread::Complete()
{
    if (m_onComplete)
        m_onComplete(this);
    if (m_freeOnTerminate)
        delete this;
}

bool TWebDavThread::Success() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->success;
}

const QString &TWebDavThread::Refused() const
{
    return m_state->refused;
}

const QString &TWebDavThread::Message() const
{
    return m_state->message;
}

bool TWebDavThread::NoAnswer() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->noAnswer;
}

const QByteArray &TWebDavThread::GetBuffer() const
{
    return m_state->client->Buffer();
}

const QImage &TWebDavThread::Prepared() const
{
    return m_state->prepared;
}

const QString &TWebDavThread::Address() const
{
    return m_state->client->Address();
}

bool TWebDavThread::Finished() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->done;
}

int TWebDavThread::QueuedDownloads()
{
    return Pool::instance().queued();
}

int TWebDavThread::RunningDownloads()
{
    return Pool::instance().working();
}

void TWebDavThread::SetPoolSize(int Threads)
{
    Pool::instance().setSize(Threads);
}

} // namespace zvImaging70
