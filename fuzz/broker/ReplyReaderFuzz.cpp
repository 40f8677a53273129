// Feeds arbitrary server bytes to the client's reply reader in arbitrary chunk sizes and
// runs the reply-text splitters on every frame, as the broker does with what it reads.

#include "broker/BrokerCodec.h"
#include "broker/EBrokerError.h"
#include "platform/text/WireCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the chunk size and the second the cap, so both vary.
    const size_t chunk = size_t(data[0]) + 1;
    const qsizetype cap = 16 + qsizetype(data[1]) * 64;
    data += 2;
    size -= 2;

    zv::ReplyReader reader(cap);
    qsizetype framed = 0;
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        qsizetype room = 0;
        char *into = reader.writeArea(qsizetype(n), &room);
        if (room < qsizetype(n))
            abort();
        memcpy(into, data + at, n);
        reader.commit(qsizetype(n));
        for (;;) {
            zv::ReplyFrame frame;
            const auto status = reader.next(&frame);
            if (status == zv::ReplyReader::Status::NeedMore)
                break;
            if (status == zv::ReplyReader::Status::Oversized)
                continue;
            if (frame.data.size() > cap || frame.data.contains(char(0xFF)))
                abort();
            framed += frame.data.size() + 3;
            const QString text = zv::text::fromWire(frame.data);
            (void)zv::SplitAtFirstBreak(text);
            (void)zv::ParseConnectReply(text);
            (void)zv::PollIntervalFromHeader(text);
            try {
                zv::RaiseServerError(char(frame.code), text);
            } catch (const zv::EBrokerError &) {
            }
        }
        if (reader.buffered() > cap + 3 + qsizetype(chunk))
            abort();
    }
    if (framed > qsizetype(size))
        abort();
    return 0;
}
