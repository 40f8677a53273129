/*
 * Parses broker request frames and builds the matching wire bytes. A frame is the magic, 0xFF, a
 * sequence byte, a request letter, then triples of length-prefixed texts up to a closing 0xFF.
 * walkFrame() does the reading for both users: parseRequest() starts at the front and collects the
 * parameters, while RequestScanner keeps its position between calls and only tells whether a whole
 * frame has arrived. Limits are checked as soon as a length is known, so an oversized frame is
 * refused before its content comes in. The encode functions write the same length format that
 * readText() reads.
 */
#include "testkit/broker/BrokerRequest.h"

#include "platform/text/WireCodec.h"

#include <algorithm>

namespace zv::testkit {

namespace {

constexpr char kMagic[] = "{XAN}";
constexpr qsizetype kMagicSize = 5;
constexpr unsigned char kEnd = 0xFF;

// Nine digits at most keep the later toInt() in range, as 999999999 fits a 32-bit int. A longer
// run of digits is treated as a name.
bool isDecimal(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 9
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one length-prefixed text at pos. Returns NeedMore / ProtocolError through status.
struct TextRead
{
    ParseOutcome::Status status = ParseOutcome::Status::NeedMore;
    QByteArrayView text;
    QString error;
};

// The high four bits of the header count the size bytes, and the low four are the length modulo
// 16. Header 0x1C followed by 0x12 gives 18 * 16 + 12 = 300 bytes. pos moves only when the whole
// text is there, so after NeedMore or an error it still points at the header.
TextRead readText(QByteArrayView buffer, qsizetype &pos, const RequestLimits &limits)
{
    TextRead out;
    if (pos >= buffer.size())
        return out;
    const auto header = static_cast<unsigned char>(buffer[pos]);
    const int sizeBytes = header >> 4;
    if (sizeBytes > limits.maxSizeBytes) {
        out.status = ParseOutcome::Status::ProtocolError;
        out.error = QStringLiteral("length header with %1 size bytes").arg(sizeBytes);
        return out;
    }
    if (pos + 1 + sizeBytes > buffer.size())
        return out;
    quint64 sixteens = 0;
    for (int i = 0; i < sizeBytes; ++i)
        sixteens = (sixteens << 8) | static_cast<unsigned char>(buffer[pos + 1 + i]);
    const quint64 length = sixteens * 16 + (header & 15);
    if (length > static_cast<quint64>(limits.maxTextBytes)) {
        out.status = ParseOutcome::Status::ProtocolError;
        out.error = QStringLiteral("text of %1 bytes over the limit").arg(length);
        return out;
    }
    const qsizetype start = pos + 1 + sizeBytes;
    // The extra 1 leaves room for the closing 0xFF, which has to fit within the frame limit too.
    if (start + length + 1 > static_cast<quint64>(limits.maxFrameBytes)) {
        out.status = ParseOutcome::Status::ProtocolError;
        out.error = QStringLiteral("frame over %1 bytes").arg(limits.maxFrameBytes);
        return out;
    }
    if (start + static_cast<qsizetype>(length) > buffer.size())
        return out;
    out.status = ParseOutcome::Status::Complete;
    out.text = buffer.sliced(start, static_cast<qsizetype>(length));
    pos = start + static_cast<qsizetype>(length);
    return out;
}

ParseOutcome failure(const QString &error)
{
    ParseOutcome out;
    out.status = ParseOutcome::Status::ProtocolError;
    out.error = error;
    return out;
}

} // namespace

// One entry with a subscript is enough to make the parameter a list.
bool RpcParameter::isList() const
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const ParameterEntry &e) { return !e.subscript.isEmpty(); });
}

QString RpcParameter::literal() const
{
    return value(QString());
}

QStringList RpcParameter::values() const
{
    QStringList out;
    for (const auto &e : entries)
        out << e.value;
    return out;
}

// With a repeated subscript the first entry wins, while values() keeps them all. An absent
// subscript and an empty value both give an empty string; hasSubscript() tells them apart.
QString RpcParameter::value(const QString &subscript) const
{
    for (const auto &e : entries) {
        if (e.subscript == subscript)
            return e.value;
    }
    return {};
}

bool RpcParameter::hasSubscript(const QString &subscript) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ParameterEntry &e) { return e.subscript == subscript; });
}

bool BrokerRequest::hasNamed(QStringView name) const
{
    return std::any_of(named.begin(), named.end(),
                       [&](const NamedParameter &p) { return p.name == name; });
}

QString BrokerRequest::namedValue(QStringView name) const
{
    for (const auto &p : named) {
        if (p.name == name)
            return p.value;
    }
    return {};
}

// Looks up the index the request carried, not a position in params. The pointer leads into params,
// so it must not be kept across a change to that container.
const RpcParameter *BrokerRequest::param(int index) const
{
    for (const auto &p : params) {
        if (p.index == index)
            return &p;
    }
    return nullptr;
}

QString BrokerRequest::paramText(int index) const
{
    const RpcParameter *p = param(index);
    if (!p)
        return {};
    // A list gives the values of all its entries in arrival order, joined by CRLF, so the values
    // "a" and "b" become two lines.
    return p->isList() ? p->values().join(QStringLiteral("\r\n")) : p->literal();
}

namespace {

// Walks the frame at the start of buffer from pos, a triple boundary reached before (0: the
// very start), handing each whole triple to visit; pos and triples stay at the last boundary
// reached, so a walk resumed there looks at no byte twice.
template <class Visit>
ParseOutcome walkFrame(QByteArrayView frame, const RequestLimits &limits, qsizetype &pos, int &triples, Visit visit)
{
    ParseOutcome needMore;
    if (pos == 0) {
        // Check the magic as far as it has arrived, so garbage is refused without waiting.
        const qsizetype magicSeen = std::min(frame.size(), kMagicSize);
        if (frame.first(magicSeen) != QByteArrayView(kMagic, magicSeen))
            return failure(QStringLiteral("frame does not start with {XAN}"));
        if (frame.size() > kMagicSize && static_cast<unsigned char>(frame[kMagicSize]) != kEnd)
            return failure(QStringLiteral("no 0xFF after {XAN}"));
        // Magic, 0xFF, sequence byte and request letter.
        if (frame.size() < kMagicSize + 3)
            return needMore;
        // The first triple, or the closing 0xFF of a frame without parameters, is at offset 8.
        // Until those eight bytes are in, pos stays 0 and the next walk checks the magic again.
        pos = kMagicSize + 3;
    }
    for (;;) {
        if (pos >= frame.size())
            return needMore;
        if (pos >= limits.maxFrameBytes)
            return failure(QStringLiteral("frame over %1 bytes").arg(limits.maxFrameBytes));
        // Tested only at a triple boundary, since 0xFF may also occur inside a text. It cannot be
        // mistaken for a header that encodeLength() writes: 0xFF would mean 15 size bytes, and a
        // 64-bit length needs at most 8.
        if (static_cast<unsigned char>(frame[pos]) == kEnd)
            break;
        if (triples + 1 > limits.maxTriples)
            return failure(QStringLiteral("more than %1 parameters").arg(limits.maxTriples));

        // A scratch position: pos advances only after all three texts were read, so a triple cut
        // off in its second text is read again from its first.
        qsizetype at = pos;
        QByteArrayView parts[3];
        for (auto &part : parts) {
            TextRead r = readText(frame, at, limits);
            if (r.status == ParseOutcome::Status::ProtocolError)
                return failure(r.error);
            if (r.status == ParseOutcome::Status::NeedMore)
                return needMore;
            part = r.text;
        }
        visit(parts);
        ++triples;
        pos = at;
    }
    ParseOutcome out;
    out.status = ParseOutcome::Status::Complete;
    // Counts the closing 0xFF, so a frame without triples consumes 9 bytes, and whatever follows
    // in the buffer belongs to the next frame.
    out.consumed = pos + 1;
    return out;
}

} // namespace

// Each call parses from the start of buffer, and the request is handed over only when the frame is
// complete; otherwise the parameters gathered so far are dropped.
ParseOutcome parseRequest(QByteArrayView buffer, const RequestLimits &limits)
{
    BrokerRequest request;
    qsizetype pos = 0;
    int triples = 0;
    ParseOutcome out = walkFrame(buffer, limits, pos, triples, [&](const QByteArrayView(&parts)[3]) {
        if (isDecimal(parts[0])) {
            const int index = parts[0].toInt();
            // Triples with the same index are gathered into one parameter, in arrival order and
            // even when others come between them. Indexes compare as numbers, so "01" and "1" meet
            // in the same one.
            auto it = std::find_if(request.params.begin(), request.params.end(),
                                   [&](const RpcParameter &p) { return p.index == index; });
            if (it == request.params.end()) {
                request.params.push_back(RpcParameter{index, {}});
                it = request.params.end() - 1;
            }
            it->entries.push_back({text::fromWire(parts[1]), text::fromWire(parts[2])});
        } else {
            request.named.push_back({text::fromWire(parts[0]), text::fromWire(parts[1]), text::fromWire(parts[2])});
        }
    });
    if (out.status == ParseOutcome::Status::Complete) {
        request.sequence = static_cast<quint8>(buffer[kMagicSize + 1]);
        request.type = buffer[kMagicSize + 2];
        out.request = std::move(request);
    }
    return out;
}

// Between calls the buffer must keep the same frame at its start and only grow, because m_pos is
// an offset into it. Complete and ProtocolError stick until reset(), so further calls do no work,
// and reset() is due before the next frame is scanned.
ParseOutcome::Status RequestScanner::scan(QByteArrayView buffer, const RequestLimits &limits)
{
    if (m_status == ParseOutcome::Status::NeedMore)
        m_status = walkFrame(buffer, limits, m_pos, m_triples, [](const QByteArrayView(&)[3]) {}).status;
    return m_status;
}

void RequestScanner::reset()
{
    *this = RequestScanner();
}

QByteArray encodeLength(QByteArrayView text)
{
    const auto n = static_cast<quint64>(text.size());
    QByteArray sizeBytes;
    // Collects the bytes of n / 16, highest first. For 300 that is the single byte 0x12 under
    // header 0x1C; below 16 the loop does not run and the header alone holds the length.
    for (quint64 rest = n / 16; rest > 0; rest >>= 8)
        sizeBytes.prepend(static_cast<char>(rest & 0xFF));
    QByteArray out;
    out.reserve(1 + sizeBytes.size() + text.size());
    out.append(static_cast<char>((sizeBytes.size() << 4) | (n & 15)));
    out.append(sizeBytes);
    out.append(text);
    return out;
}

QByteArray encodeTriple(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    return encodeLength(a) + encodeLength(b) + encodeLength(c);
}

// The payload must begin with the request letter, which walkFrame() expects right after the
// sequence byte, followed by the encoded triples.
QByteArray encodeFrame(quint8 sequence, QByteArrayView payload)
{
    QByteArray out(kMagic, kMagicSize);
    out.append(static_cast<char>(kEnd));
    out.append(static_cast<char>(sequence));
    out.append(payload);
    out.append(static_cast<char>(kEnd));
    return out;
}

// Replies carry neither magic nor length, just the sequence, the code, the data and 0xFF. The data
// goes in unescaped, so a 0xFF inside it would look like the end to a reader that stops at the
// first one.
QByteArray encodeReply(quint8 sequence, quint8 code, QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size() + 3);
    out.append(static_cast<char>(sequence));
    out.append(static_cast<char>(code));
    out.append(data);
    out.append(static_cast<char>(kEnd));
    return out;
}

} // namespace zv::testkit
