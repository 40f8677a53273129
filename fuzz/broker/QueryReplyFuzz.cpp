// Feeds arbitrary server text to the poller's Query reply reader under each result code: the
// idle header's interval, an asynchronous result's "handle^code" line and a server event's
// name line. Every reading must stay within its bounds.

#include "broker/BrokerCodec.h"
#include "platform/text/WireCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int code = data[0] % 5;
    const QString reply = zv::text::fromWire(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const zv::QueryReply q = zv::ParseQueryReply(code, reply);
    using Kind = zv::QueryReply::Kind;
    switch (code) {
    case 0:
        if (q.kind != Kind::Idle)
            abort();
        if (q.intervalMs != 0 && (q.intervalMs < zv::kMinPollIntervalMs || q.intervalMs > zv::kMaxPollIntervalMs))
            abort();
        break;
    case 2: {
        if (q.kind != Kind::AsyncResult)
            abort();
        // The text is what follows the first line; the line never leaks into it.
        const zv::TextSplit split = zv::SplitAtFirstBreak(reply);
        if (q.text != split.body || (!split.hadBreak && !q.text.isEmpty()))
            abort();
        break;
    }
    case 3:
        if (q.kind != Kind::Event || q.name.contains(QLatin1Char('\r')))
            abort();
        // The name is the whole first line.
        if (!reply.startsWith(q.name) || (reply.size() > q.name.size() && reply.at(q.name.size()) != QLatin1Char('\r')))
            abort();
        break;
    default:
        if (q.kind != Kind::Other || !q.text.isEmpty() || !q.name.isEmpty())
            abort();
        break;
    }
    return 0;
}
