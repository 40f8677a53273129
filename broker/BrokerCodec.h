#pragma once

#include "common/update/FileVersion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv {

// The broker's bytes on the wire, without sockets: request encoding, the reply reader and the
// splitting of reply texts. Everything here is pure so it can be tested and fuzzed alone.

enum BrokerRequestType : int { rtConnect, rtDisconnect, rtPing, rtQuery, rtRPC, rtSubscribe, rtUnsubscribe };

// Ends the sequence number and the payload of every frame, both ways.
inline constexpr char kFrameTerminator = char(0xFF);

char RequestLetter(int requestIndex);

QByteArray EncodeLength(QByteArrayView text);
QByteArray EncodeTriple(QByteArrayView a, QByteArrayView b, QByteArrayView c);
// The letter, then one (name, "", value) triple per named parameter; names and values must be
// equally many ("Encode", 20007).
QByteArray EncodeRequest(int requestIndex, const QStringList &names, const QStringList &values);
// Appends one procedure-parameter triple (decimal index from 1, subscript, value).
void AppendParamTriple(QByteArray &payload, int index, const QString &subscript, const QString &value);
// "{XAN}" 0xFF sequence payload 0xFF, built in one buffer so it goes out in one send.
QByteArray EncodeFrame(quint8 sequence, QByteArrayView payload);

struct ReplyFrame
{
    quint8 sequence = 0;
    quint8 code = 0;
    QByteArray data; // without the terminator
};

// Cuts the reply stream into frames: sequence byte, result code, data, 0xFF. The terminator
// is the first 0xFF after the sequence byte and the code (either may itself be 0xFF), so a
// stale reply and the right one in one read are two frames. The buffer grows geometrically;
// a frame longer than the cap is reported, and its bytes are then skipped up to its end.
class ReplyReader
{
public:
    enum class Status { NeedMore, Frame, Oversized };

    explicit ReplyReader(qsizetype maxFrameBytes = qsizetype(512) << 20);

    // Room for at least minRoom more bytes; write into it, then commit() what was written.
    char *writeArea(qsizetype minRoom, qsizetype *room);
    void commit(qsizetype bytes);
    void append(QByteArrayView bytes);

    // Takes the next complete frame. After Oversized the reader is in skip mode: bytes are
    // dropped until the oversized frame's terminator, then reading goes on normally.
    Status next(ReplyFrame *frame);
    bool isSkipping() const { return m_skipping; }
    // Drops everything buffered (and skip mode).
    void clear();
    // Reads on into the storage of a buffer an earlier reader released, sparing an allocation;
    // what it held is dropped. releaseBuffer() hands the storage back, with the reader left
    // empty; it is null when a big frame took it over.
    void adoptBuffer(QByteArray buffer);
    QByteArray releaseBuffer();
    qsizetype buffered() const { return m_end - m_begin; }
    qsizetype capacity() const { return m_buffer.size(); }

private:
    void compact();

    QByteArray m_buffer; // bytes [m_begin, m_end) are unread
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qsizetype m_scanned = 0; // offset from m_begin already searched for a terminator
    qsizetype m_max;
    bool m_skipping = false;
};

// Splits at the first CR; an LF right after it is dropped. Used for Query replies and for
// server errors.
struct TextSplit
{
    QString head;
    QString body;
    bool hadBreak = false;
};
TextSplit SplitAtFirstBreak(const QString &text);

// "1", "0", other numbers, "True"/"False" in any case; anything else is false.
bool WireBool(QStringView text);

struct ConnectInfo
{
    bool keepConnection = false;
    quint8 signonMode = 0;
    TVersion serverVersion;
    bool caseSensitive = false;
};
ConnectInfo ParseConnectReply(const QString &reply);

// A Query reply, by its result code: 0 idle (a new interval, 0 to keep it), 2 an asynchronous
// result ("handle^code" CR text; handle and code 0 when not numbers), 3 a server event (name
// CR data). Any other code is nothing to deliver.
struct QueryReply
{
    enum class Kind { Idle, AsyncResult, Event, Other };
    Kind kind = Kind::Other;
    qint64 intervalMs = 0;
    int handle = 0;
    int errorCode = 0;
    QString name; // the event's name
    QString text; // the result text or the event data
};
QueryReply ParseQueryReply(int code, const QString &reply);

// The idle Query header: piece 1 a new polling interval in seconds (taken when above 0),
// clamped; returns 0 when the header does not change the interval.
qint64 PollIntervalFromHeader(const QString &header);
inline constexpr qint64 kMinPollIntervalMs = 1000;
inline constexpr qint64 kMaxPollIntervalMs = 24LL * 3600 * 1000;

} // namespace zv
