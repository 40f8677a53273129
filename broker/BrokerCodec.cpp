/*
 * Builds the broker's request bytes and turns its reply bytes back into values, with no socket of
 * its own. Requests are nested: length-prefixed texts form triples, triples follow a request
 * letter, and EncodeFrame wraps the finished payload. Replies flow the other way: received bytes
 * enter ReplyReader through append, or writeArea followed by commit, and next is called until it
 * returns NeedMore. The parsers below then work on reply text that has already been decoded,
 * cutting it at the first CR and at carets. Only ReplyReader keeps state between calls; the rest
 * are plain functions.
 */
#include "broker/BrokerCodec.h"

#include "broker/EBrokerError.h"
#include "common/mstrings/CanonicNumber.h"
#include "platform/text/WireCodec.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zv {
namespace {

// Pieces count from 1. A piece past the last delimiter is a null string, so callers' number
// parsing fails and their defaults apply.
QString piece(const QString &text, QChar delimiter, int n)
{
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0)
            return {};
        from = at + 1;
    }
    const qsizetype to = text.indexOf(delimiter, from);
    return text.mid(from, to < 0 ? -1 : to - from);
}

} // namespace

char RequestLetter(int requestIndex)
{
    // Indexed by BrokerRequestType, so both must keep the same order; an index outside 0 to 6
    // falls back to the connect letter.
    static constexpr char kLetters[] = {'C', 'D', 'P', 'Q', 'R', 'S', 'U'};
    if (requestIndex < 0 || requestIndex > 6)
        return 'C';
    return kLetters[requestIndex];
}

QByteArray EncodeLength(QByteArrayView text)
{
    // The first byte holds the count of further length bytes in its high nibble and the length's
    // low four bits in its low nibble. The other length bits follow, highest byte first. 300 is
    // 0x12C: high is 0x12, k is 1, giving 0x1C 0x12. An empty text is one zero byte.
    const quint64 n = quint64(text.size());
    quint64 high = n >> 4;
    // Eight bytes suffice: a 64-bit length shifted right by four leaves at most 60 bits.
    char size[8];
    int k = 0;
    while (high) {
        size[k++] = char(high & 0xFF);
        high >>= 8;
    }
    QByteArray out;
    out.reserve(1 + k + text.size());
    out.append(char((k << 4) | int(n & 15)));
    for (int i = k - 1; i >= 0; --i)
        out.append(size[i]);
    out.append(text);
    return out;
}

QByteArray EncodeTriple(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    return EncodeLength(a) + EncodeLength(b) + EncodeLength(c);
}

QByteArray EncodeRequest(int requestIndex, const QStringList &names, const QStringList &values)
{
    if (names.size() != values.size())
        RaiseBrokerError(QStringLiteral("Encode"), ErrorText(XWB_NameMismatch), XWB_NameMismatch);
    QByteArray payload(1, RequestLetter(requestIndex));
    for (qsizetype i = 0; i < names.size(); ++i)
        payload += EncodeTriple(text::toWire(names.at(i)), {}, text::toWire(values.at(i)));
    return payload;
}

void AppendParamTriple(QByteArray &payload, int index, const QString &subscript, const QString &value)
{
    payload += EncodeTriple(text::toWire(CanonicNumber(index)), text::toWire(subscript), text::toWire(value));
}

QByteArray EncodeFrame(quint8 sequence, QByteArrayView payload)
{
    QByteArray frame;
    // Eight is the fixed overhead: five prefix bytes, two terminators and the sequence byte.
    frame.reserve(8 + payload.size());
    frame.append("{XAN}", 5);
    frame.append(kFrameTerminator);
    frame.append(char(sequence));
    frame.append(payload);
    frame.append(kFrameTerminator);
    return frame;
}

ReplyReader::ReplyReader(qsizetype maxFrameBytes)
    : m_max(std::max<qsizetype>(maxFrameBytes, 16))
{
}

// m_scanned needs no change here because it is relative to m_begin, which moves together with the
// bytes.
void ReplyReader::compact()
{
    if (m_begin == 0)
        return;
    const qsizetype n = m_end - m_begin;
    if (n)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(n));
    m_begin = 0;
    m_end = n;
}

// The buffer's size serves as its capacity and m_end marks where the received bytes stop. The
// returned pointer holds only until the buffer is next moved or resized, and room may exceed
// minRoom.
char *ReplyReader::writeArea(qsizetype minRoom, qsizetype *room)
{
    minRoom = std::max<qsizetype>(minRoom, 1);
    if (m_buffer.size() - m_end < minRoom) {
        // Moving unread bytes to the front is cheap next to growing; grow only when that
        // does not free enough, and then geometrically so a long reply costs few copies.
        if (m_begin > 0 && m_buffer.size() - (m_end - m_begin) >= minRoom)
            compact();
        else {
            compact();
            const qsizetype need = m_end + minRoom;
            // With size 100, 80 unread bytes and minRoom 30, compacting frees only 20, so need is
            // 110 and the buffer grows to 150.
            qsizetype grown = std::max(need, m_buffer.size() + m_buffer.size() / 2);
            m_buffer.resize(grown);
        }
    }
    *room = m_buffer.size() - m_end;
    return m_buffer.data() + m_end;
}

void ReplyReader::commit(qsizetype bytes)
{
    // A negative count, such as a failed read's -1, adds nothing, and m_end can't pass the
    // storage.
    m_end = std::min(m_end + std::max<qsizetype>(bytes, 0), m_buffer.size());
}

void ReplyReader::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    qsizetype room = 0;
    char *at = writeArea(bytes.size(), &room);
    std::memcpy(at, bytes.data(), size_t(bytes.size()));
    commit(bytes.size());
}

ReplyReader::Status ReplyReader::next(ReplyFrame *frame)
{
    for (;;) {
        const char *base = m_buffer.constData() + m_begin;
        const qsizetype avail = m_end - m_begin;
        // While skipping, nothing is kept: without a terminator the whole buffer is dropped,
        // otherwise reading resumes just after it.
        if (m_skipping) {
            const void *t = avail ? std::memchr(base, kFrameTerminator, size_t(avail)) : nullptr;
            if (!t) {
                m_begin = m_end = 0;
                m_scanned = 0;
                return Status::NeedMore;
            }
            m_begin += (static_cast<const char *>(t) - base) + 1;
            m_skipping = false;
            m_scanned = 0;
            continue;
        }
        // The terminator can only come after the sequence byte and the result code.
        const qsizetype from = std::max<qsizetype>(m_scanned, 2);
        const void *t = avail > from ? std::memchr(base + from, kFrameTerminator, size_t(avail - from)) : nullptr;
        if (!t) {
            // Remembering the searched length keeps a long reply arriving in small reads from
            // being rescanned each time.
            m_scanned = std::max<qsizetype>(avail, 2);
            // A frame with the largest allowed data takes m_max + 3 bytes: sequence, code, data
            // and terminator. More than that with no terminator can't fit the cap.
            if (avail > m_max + 3) {
                m_skipping = true;
                m_begin = m_end = 0;
                m_scanned = 0;
                return Status::Oversized;
            }
            if (m_begin == m_end)
                m_begin = m_end = 0;
            return Status::NeedMore;
        }
        const qsizetype end = static_cast<const char *>(t) - base;
        // Here the oversized frame's end has already arrived, so it is dropped whole and skip mode
        // is not entered.
        if (end - 2 > m_max) {
            m_begin += end + 1;
            m_scanned = 0;
            return Status::Oversized;
        }
        frame->sequence = quint8(base[0]);
        frame->code = quint8(base[1]);
        if (m_begin == 0 && end + 1 == avail && end > (qsizetype(1) << 20)) {
            // A big reply alone in the buffer: hand the buffer over instead of copying it.
            QByteArray data = std::move(m_buffer);
            // Shifts the data over the sequence and code bytes, which were read above before the
            // buffer was given away.
            std::memmove(data.data(), data.constData() + 2, size_t(end - 2));
            data.truncate(end - 2);
            frame->data = std::move(data);
            m_buffer = QByteArray();
            m_begin = m_end = 0;
        } else {
            // A copy is needed because the reader goes on reusing its buffer.
            frame->data = QByteArray(base + 2, end - 2);
            m_begin += end + 1;
            if (m_begin == m_end)
                m_begin = m_end = 0;
        }
        m_scanned = 0;
        return Status::Frame;
    }
}

void ReplyReader::clear()
{
    // The storage stays allocated; only the positions are reset.
    m_begin = m_end = 0;
    m_scanned = 0;
    m_skipping = false;
}

void ReplyReader::adoptBuffer(QByteArray buffer)
{
    clear();
    m_buffer = std::move(buffer);
}

QByteArray ReplyReader::releaseBuffer()
{
    clear();
    return std::exchange(m_buffer, QByteArray());
}

TextSplit SplitAtFirstBreak(const QString &text)
{
    // A lone LF is no break, and only one LF is dropped: "a\r\n\r\nb" gives head "a" and body
    // "\r\nb".
    TextSplit s;
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        s.head = text;
        return s;
    }
    s.hadBreak = true;
    s.head = text.left(cr);
    qsizetype from = cr + 1;
    if (from < text.size() && text.at(from) == QLatin1Char('\n'))
        ++from;
    s.body = text.mid(from);
    return s;
}

bool WireBool(QStringView text)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    // Any non-zero number counts as true, "-1" included; one too large for 64 bits fails to parse
    // and ends up false.
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return t.compare(u"true", Qt::CaseInsensitive) == 0;
}

ConnectInfo ParseConnectReply(const QString &reply)
{
    ConnectInfo info;
    const QChar caret(u'^');
    info.keepConnection = WireBool(piece(reply, caret, 1));
    bool ok = false;
    const int mode = piece(reply, caret, 2).trimmed().toInt(&ok);
    info.signonMode = ok ? quint8(mode) : 0;
    // T and V in either case become dots and spaces vanish, so "10T5 V2" is read as "10.5.2".
    QString version;
    for (QChar c : piece(reply, caret, 3)) {
        if (c == u'T' || c == u't' || c == u'V' || c == u'v')
            version += QLatin1Char('.');
        else if (c != u' ')
            version += c;
    }
    info.serverVersion = StrToVersion(version);
    info.caseSensitive = WireBool(piece(reply, caret, 4));
    return info;
}

QueryReply ParseQueryReply(int code, const QString &reply)
{
    QueryReply q;
    const TextSplit split = SplitAtFirstBreak(reply);
    switch (code) {
    case 0:
        q.kind = QueryReply::Kind::Idle;
        q.intervalMs = PollIntervalFromHeader(split.head);
        break;
    case 2: {
        q.kind = QueryReply::Kind::AsyncResult;
        bool ok = false;
        q.handle = piece(split.head, QLatin1Char('^'), 1).trimmed().toInt(&ok);
        if (!ok)
            q.handle = 0;
        q.errorCode = piece(split.head, QLatin1Char('^'), 2).trimmed().toInt(&ok);
        if (!ok)
            q.errorCode = 0;
        q.text = split.body;
        break;
    }
    case 3:
        q.kind = QueryReply::Kind::Event;
        // The whole first line is the event's name, carets included.
        q.name = split.head;
        q.text = split.body;
        break;
    default:
        break;
    }
    return q;
}

qint64 PollIntervalFromHeader(const QString &header)
{
    bool ok = false;
    const qlonglong seconds = piece(header, QLatin1Char('^'), 1).trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return 0;
    // Capping in seconds before multiplying keeps a huge number from overflowing: 100000 becomes
    // 86400 seconds, while 5 gives 5000 ms.
    const qint64 capped = std::min<qlonglong>(seconds, kMaxPollIntervalMs / 1000);
    return std::clamp<qint64>(capped * 1000, kMinPollIntervalMs, kMaxPollIntervalMs);
}

} // namespace zv
