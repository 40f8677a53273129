// Feeds arbitrary bytes to the test server's request parser: it must never read out of bounds,
// what it accepts must be stable under truncation, and its scan of a growing buffer agrees.

#include "testkit/broker/BrokerRequest.h"

#include <cstdint>
#include <cstdlib>

using namespace zv::testkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RequestLimits limits;
    limits.maxTextBytes = 4096;
    limits.maxFrameBytes = 65536;
    limits.maxTriples = 512;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ParseOutcome out = parseRequest(bytes, limits);
    // Scanned as the bytes arrive, in two reads, it comes to the same verdict.
    RequestScanner scanner;
    scanner.scan(bytes.first(bytes.size() / 3), limits);
    if (scanner.scan(bytes, limits) != out.status)
        std::abort();
    switch (out.status) {
    case ParseOutcome::Status::Complete: {
        if (out.consumed < 9 || out.consumed > bytes.size())
            std::abort();
        // The frame alone parses the same; one byte less of it is never complete.
        const ParseOutcome alone = parseRequest(bytes.first(out.consumed), limits);
        if (alone.status != ParseOutcome::Status::Complete || alone.consumed != out.consumed)
            std::abort();
        if (parseRequest(bytes.first(out.consumed - 1), limits).status == ParseOutcome::Status::Complete)
            std::abort();
        break;
    }
    case ParseOutcome::Status::ProtocolError:
        if (out.error.isEmpty())
            std::abort();
        break;
    case ParseOutcome::Status::NeedMore:
        break;
    }
    return 0;
}
