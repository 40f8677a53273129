/*
 * Lends out one curl handle again and again while the key matches and Release allows it.
 */
#include "imaging/webdav/TWebDavConnection.h"

#include "common/update/CurlHandle.h"

namespace zvImaging70 {

TWebDavConnection::~TWebDavConnection()
{
    drop();
}

CURL *TWebDavConnection::Acquire(const QByteArray &Key, long ConnectTimeoutMs, long StallSeconds)
{
    m_kept = m_curl && m_key == Key;
    // The timeouts passed in go unused here; they count only for a fresh handle.
    if (m_kept)
        return m_curl;
    drop();
    m_curl = zv::NewCurlHandle("http,https", ConnectTimeoutMs, StallSeconds);
    if (m_curl)
        m_key = Key;
    return m_curl;
}

void TWebDavConnection::Release(bool Reusable)
{
    if (!Reusable)
        drop();
}

// Leaves m_kept alone, because perform reads WasKept after Release.
void TWebDavConnection::drop()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    m_key.clear();
}

} // namespace zvImaging70
