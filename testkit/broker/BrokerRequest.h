#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv::testkit {

// One request frame as the broker client sends it, decoded from the server's side.
//
// Frame: "{XAN}" 0xFF <sequence byte> <letter> <triples...> 0xFF
// Triple: three length-prefixed texts; a length header byte is (k << 4) | (n & 15) followed
// by k size bytes holding n / 16, most significant first.
// Named parameters are the triples (name, "", value); procedure parameters of R are the
// triples (decimal index from 1, subscript, value), one per entry.

struct NamedParameter
{
    QString name;
    QString middle; // always empty from a well-behaved client; kept so a test can check it
    QString value;
};

struct ParameterEntry
{
    QString subscript; // empty for a plain value; "\"1\"", "\"2\"", ... for list lines
    QString value;
};

struct RpcParameter
{
    int index = 0; // as sent: the first parameter is 1
    std::vector<ParameterEntry> entries;

    bool isList() const;          // any entry with a non-empty subscript
    QString literal() const;      // value under the empty subscript (empty when none)
    QStringList values() const;   // every entry's value in the order sent
    // Value stored under an exact subscript text; empty when absent.
    QString value(const QString &subscript) const;
    bool hasSubscript(const QString &subscript) const;
};

struct BrokerRequest
{
    char type = 0;          // 'C', 'D', 'P', 'Q', 'R', 'S', 'U', or whatever the client sent
    quint8 sequence = 0;    // the frame's sequence byte
    std::vector<NamedParameter> named;
    std::vector<RpcParameter> params; // in the order first seen

    bool hasNamed(QStringView name) const;
    QString namedValue(QStringView name) const; // empty when absent

    // Shorthands for the named parameters the client sends.
    QString uid() const { return namedValue(u"UID"); }
    QString rpcName() const { return namedValue(u"RPC"); }
    QString context() const { return namedValue(u"CTX"); }
    QString event() const { return namedValue(u"EVT"); }
    bool isAsync() const { return namedValue(u"ASY") == u"1"; }

    // Procedure parameter by its sent index (from 1); nullptr when the client sent none.
    const RpcParameter *param(int index) const;
    // Literal of parameter index, or its lines joined by CR LF when it is a list; empty when absent.
    QString paramText(int index) const;
};

// Bounds that keep a hostile or broken client from making the server buffer without end.
struct RequestLimits
{
    int maxSizeBytes = 4;                    // size bytes after a length header
    qsizetype maxTextBytes = 1 << 20;        // one length-prefixed text
    qsizetype maxFrameBytes = 16 << 20;      // a whole frame
    int maxTriples = 100000;
};

struct ParseOutcome
{
    enum class Status { NeedMore, Complete, ProtocolError };

    Status status = Status::NeedMore;
    BrokerRequest request;  // when Complete
    qsizetype consumed = 0; // bytes of the frame when Complete
    QString error;          // when ProtocolError
};

// Pure: looks at the start of buffer and reports a complete request, that more bytes are
// needed, or that the bytes can never become a valid frame. Never reads past buffer.
ParseOutcome parseRequest(QByteArrayView buffer, const RequestLimits &limits = {});

// Finds where the request frame at the start of a buffer that grows at its end is complete,
// without decoding it and without looking again at the bytes it looked at before: a request of
// 16 MiB arriving in 64 KiB reads is scanned once, then decoded once by parseRequest. Its
// verdict is parseRequest's for the same bytes and limits.
class RequestScanner
{
public:
    // The state of the frame after looking at the bytes added since the last call.
    ParseOutcome::Status scan(QByteArrayView buffer, const RequestLimits &limits);
    // For the next frame, once this one has been taken from the buffer's start.
    void reset();

private:
    ParseOutcome::Status m_status = ParseOutcome::Status::NeedMore;
    qsizetype m_pos = 0; // a triple boundary, or 0 before the header has arrived
    int m_triples = 0;
};

// Encoders for the client's side, used by tests that speak the protocol by hand.
QByteArray encodeLength(QByteArrayView text);
QByteArray encodeTriple(QByteArrayView a, QByteArrayView b, QByteArrayView c);
QByteArray encodeFrame(quint8 sequence, QByteArrayView payload);

// The server's reply: <sequence> <code byte 0..3> <data> 0xFF. The code is sent as the raw
// byte value, like the sequence byte.
QByteArray encodeReply(quint8 sequence, quint8 code, QByteArrayView data);

} // namespace zv::testkit
