/*
 * Builds broker requests byte by byte, exchanges them over a blocking TCP socket and takes the
 * replies apart. The payload functions encode triples, Socket adds the frame and gathers the
 * answer, and split() cuts it into its parts. The reading methods all go through readSome(), which
 * keeps each within its deadline and records how the connection ended; once an end is recorded,
 * later reads return nothing.
 */
#pragma once

// A bare socket client for testing the loopback server without the real broker client.

#include "testkit/broker/BrokerRequest.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

namespace zv::testkit::raw {

// Entries with the same index and different subscripts make up one list parameter; a plain value
// has an empty subscript.
struct Entry
{
    int index;
    QByteArray subscript;
    QByteArray value;
};

// Letter, named triples (name, "", value), then procedure triples (index, subscript, value).
inline QByteArray payload(char letter, const std::vector<std::pair<QByteArray, QByteArray>> &named,
                          const std::vector<Entry> &params = {})
{
    QByteArray out(1, letter);
    for (const auto &[name, value] : named)
        out += encodeTriple(name, QByteArray(), value);
    for (const auto &e : params)
        out += encodeTriple(QByteArray::number(e.index), e.subscript, e.value);
    return out;
}

inline QByteArray rpcPayload(const QByteArray &rpc, const std::vector<Entry> &params = {},
                             const QByteArray &uid = "0", bool async = false)
{
    return payload('R', {{"UID", uid}, {"CTX", "CTX"}, {"VER", "0"}, {"RPC", rpc}, {"ASY", async ? "1" : "0"}},
                   params);
}

// Open also covers a read that merely timed out. Closed covers an orderly close and any receive
// error other than a connection reset.
enum class Ending { Open, Closed, Reset };

// Owns its descriptor, with -1 meaning none. It can be moved but not copied, so two objects never
// close the same descriptor.
class Socket
{
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(Socket &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Socket &operator=(Socket &&) = delete;

    // Connects to 127.0.0.1:port; isOpen() tells whether it worked, error() why not.
    static Socket connectTo(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        Socket s(fd);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            // Saved before close(), which may overwrite errno.
            s.m_error = errno;
            ::close(fd);
            // The descriptor is already closed, so the destructor must not close that number
            // again; it may have been reused by then.
            s.m_fd = -1;
        }
        return s;
    }

    // A listener on 127.0.0.1 with a system-chosen port, as the client's call-back listener.
    static Socket listenAny(quint16 *port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 here, which makes bind() pick a free one; getsockname() then reads back
        // which it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        *port = ntohs(addr.sin_port);
        return Socket(fd);
    }

    Socket accept(int timeoutMs = 3000)
    {
        // Polling first bounds the wait: if nobody connects in time, the caller gets a socket that
        // is not open instead of hanging in accept().
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return Socket();
        return Socket(::accept(m_fd, nullptr, nullptr));
    }

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }

    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process.
    void send(const QByteArray &bytes) { ::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL); }
    void sendFrame(quint8 sequence, const QByteArray &payload) { send(encodeFrame(sequence, payload)); }

    // Reads until the last byte received is 0xFF, the peer closes, or timeoutMs passes.
    QByteArray readReply(int timeoutMs = 3000)
    {
        QByteArray out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The cast is needed where char is signed, as 0xFF would then compare as -1. Only the last
        // byte is looked at, so two replies that arrive in one chunk are returned together.
        while (out.isEmpty() || static_cast<unsigned char>(out.back()) != 0xFF) {
            if (!readSome(&out, until))
                break;
        }
        return out;
    }

    // Reads everything until the peer closes or timeoutMs passes.
    QByteArray readAll(int timeoutMs = 3000)
    {
        QByteArray out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(&out, until)) {
        }
        return out;
    }

    // Reads until at least n bytes arrived, the peer closes, or timeoutMs passes.
    QByteArray readAtLeast(qsizetype n, int timeoutMs = 3000)
    {
        QByteArray out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The result can be longer than n, since each receive takes whatever has arrived, up to
        // the buffer size.
        while (out.size() < n && readSome(&out, until)) {
        }
        return out;
    }

    QByteArray request(quint8 sequence, const QByteArray &payload)
    {
        sendFrame(sequence, payload);
        return readReply();
    }

    // Changes only when a read meets the end, so read before asking.
    Ending ending() const { return m_ending; }
    // Counts receives that brought data, not replies: one reply arriving in two pieces can count
    // as 2.
    int reads() const { return m_reads; }

private:
    // Appends one chunk. The deadline is a fixed point in time, so a peer that trickles bytes
    // cannot extend it. A timeout returns false but leaves m_ending at Open, and a later read can
    // carry on.
    bool readSome(QByteArray *out, std::chrono::steady_clock::time_point until)
    {
        if (m_ending != Ending::Open)
            return false;
        // Rounds down to whole milliseconds, so less than 1 ms left counts as time up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1)
            return false;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n > 0) {
            ++m_reads;
            out->append(buf, n);
            return true;
        }
        m_ending = (n < 0 && errno == ECONNRESET) ? Ending::Reset : Ending::Closed;
        return false;
    }

    int m_fd = -1;
    int m_error = 0;
    int m_reads = 0;
    Ending m_ending = Ending::Open;
};

// The reply parts: sequence byte, code byte and data, without the final 0xFF.
struct Reply
{
    // Real values are single bytes, 0 to 255, so -1 marks a reply that could not be split.
    int sequence = -1;
    int code = -1;
    QByteArray data;
};

inline Reply split(const QByteArray &bytes)
{
    Reply r;
    // The shortest reply is sequence, code and 0xFF with no data. For example, bytes 01 00 31 FF
    // give sequence 1, code 0 and data "1", as mid(2, 4 - 3) drops the end mark.
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes.back()) != 0xFF)
        return r;
    r.sequence = static_cast<unsigned char>(bytes[0]);
    r.code = static_cast<unsigned char>(bytes[1]);
    r.data = bytes.mid(2, bytes.size() - 3);
    return r;
}

} // namespace zv::testkit::raw
