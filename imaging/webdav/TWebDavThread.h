#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace zvImaging70 {

class TWebDavThread;
using TWebDavEvent = std::function<void(TWebDavThread *Sender)>;
// Work on the downloaded bytes done on the pool thread, so that the main thread gets a ready
// picture (decoding and scaling never run there). Data is empty when the download failed.
// Runs with no lock held and touches nothing of the main thread's.
using TWebDavPrepare = std::function<QImage(bool Success, const QByteArray &Data)>;

// The background download of one image record's full image (pieces 3 and 26) or abstract
// (pieces 4 and 27). Downloads share a bounded pool of threads and start in the order they
// were made; each pool thread keeps its connection to a share between downloads, and waits a
// while for the next download before it ends. Completions
// reach OnComplete on the main thread, those finished meanwhile in one go; a download made
// with a handler frees itself after it, one made without is freed by its owner (which waits
// for it), and Abort detaches the caller: a download not yet started is dropped, one under way
// is ended and frees itself without calling anybody. Made, aborted and completed on the main
// thread.
class ZV_IMAGING_EXPORT TWebDavThread
{
public:
    TWebDavThread(const QString &ImageRecord, bool Abstract, TWebDavEvent OnComplete, TWebDavPrepare Prepare = {});
    ~TWebDavThread();
    TWebDavThread(const TWebDavThread &) = delete;
    TWebDavThread &operator=(const TWebDavThread &) = delete;

    void Abort();
    // Why the download cannot be made, known at once (the server gave no credentials for the
    // share); empty when it runs. A refused download still ends, failed, with this as Message.
    const QString &Refused() const;
    // Valid inside the completion handler (and, without one, once Finished).
    bool Success() const;
    const QString &Message() const;
    // The download failed with no answer at all (no connection, a time-out, a share that
    // stopped sending): a network fault, not the share's refusal.
    bool NoAnswer() const;
    const QByteArray &GetBuffer() const;
    // What Prepare made of the bytes; null without a Prepare, or when it made nothing.
    const QImage &Prepared() const;
    const QString &Address() const;
    bool Finished() const;

    // Downloads waiting for a thread and downloads under way, for tests.
    static int QueuedDownloads();
    static int RunningDownloads();
    // The pool's size from now on (the DownloadThreads setting when never set).
    static void SetPoolSize(int Threads);

private:
    struct State;
    class Pool;
    void Complete();

    std::shared_ptr<State> m_state;
    TWebDavEvent m_onComplete;
    bool m_freeOnTerminate = false;
};

} // namespace zvImaging70
