#pragma once

#include <QByteArray>

#include <curl/curl.h>

namespace zvImaging70 {

// A libcurl handle kept between the downloads of one pool thread: the connection to a share
// stays open and a challenge answered once is not asked again for the next file of the same
// share and user. A download for another share, user or CA file, or one after a transfer that
// failed or was redirected, starts on a fresh handle, so nothing learnt from one share is
// offered to another.
class TWebDavConnection
{
public:
    TWebDavConnection() = default;
    ~TWebDavConnection();
    TWebDavConnection(const TWebDavConnection &) = delete;
    TWebDavConnection &operator=(const TWebDavConnection &) = delete;

    // The handle for a transfer under Key (scheme, host, port, user, password, CA file): the
    // kept one when the key is the same, else a fresh one; null when libcurl cannot make one.
    CURL *Acquire(const QByteArray &Key, long ConnectTimeoutMs, long StallSeconds);
    // After the transfer; a handle that may not serve the next one is freed.
    void Release(bool Reusable);
    // Whether the last Acquire gave the kept handle rather than a fresh one.
    bool WasKept() const { return m_kept; }

private:
    void drop();

    CURL *m_curl = nullptr;
    QByteArray m_key;
    bool m_kept = false;
};

} // namespace zvImaging70
