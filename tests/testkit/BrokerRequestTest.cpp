/*
 * Feeds hand-made and encoded byte strings to the broker frame parser and checks the status, the
 * request read and the bytes consumed. Lowered limits make refusals cheap to provoke. The
 * incremental scanner must agree with a whole parse at every buffer length; it reports only a
 * status, so the parser is still needed to read the request and learn how much to remove before
 * the scanner is reset.
 */
#include "testkit/broker/BrokerRequest.h"

#include "RawBrokerClient.h"
#include "platform/text/WireCodec.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

ParseOutcome::Status statusOf(const QByteArray &bytes, const RequestLimits &limits = {})
{
    return parseRequest(bytes, limits).status;
}

// Low enough for a few bytes to cross each limit. The three are separate: two 95-byte texts each
// fit under 100 and make only two triples, yet their frame goes over 200.
RequestLimits smallLimits()
{
    RequestLimits small;
    small.maxTextBytes = 100;
    small.maxTriples = 3;
    small.maxFrameBytes = 200;
    return small;
}

struct Refused
{
    const char *name;
    QByteArray bytes;
};

// Bytes that can never become a frame under smallLimits().
std::vector<Refused> refusedFrames()
{
    // Magic, 0xFF, sequence 1 and type R. The type is already here, so a payload appended to it
    // drops its own first byte with mid(1).
    const QByteArray start = QByteArray("{XAN}\xff\x01R", 8);
    return {
        {"garbage first", "GET / HTTP/1.0\r\n"},
        {"garbage after a partial magic", "{XA!"},
        {"no 0xFF after the magic", "{XAN}x"},
        // A header announcing five size bytes is refused before they arrive.
        {"five size bytes", start + hex("50")},
        {"text over the limit, announced only", start + hex("1007")},
        {"four triples", start + raw::payload('R', {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}}).mid(1)},
        {"frame over the limit", start + encodeTriple("A", "", QByteArray(95, 'x')) + encodeTriple("B", "", QByteArray(95, 'x'))},
    };
}

} // namespace

TEST(BrokerRequest, EncodeLengthWritesHeaderAndSizeBytes)
{
    struct Row
    {
        int length;
        QByteArray prefix;
    };
    // The header's low four bits hold length % 16 and its high four bits the number of size bytes,
    // which hold length / 16, high byte first. 300 is 18 * 16 + 12, giving 1c 12; 5000 is 312 * 16
    // + 8, giving 28 01 38. Up to 15 no size byte is needed.
    const Row rows[] = {
        {0, hex("00")},        {5, hex("05")},          {15, hex("0f")},         {16, hex("1001")},
        {100, hex("1406")},    {300, hex("1c12")},      {4096, hex("200100")},   {5000, hex("280138")},
        {65536, hex("201000")}, {65537, hex("211000")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.length);
        const QByteArray text(row.length, 'x');
        EXPECT_EQ(encodeLength(text), row.prefix + text);
    }
}

TEST(BrokerRequest, ParsesNamedAndProcedureParameters)
{
    // Parameter 1 literal, no parameter 2, parameter 3 a list of two lines.
    const QByteArray bytes = encodeFrame(
        7, raw::rpcPayload("XUS HELLO", {{1, "", "one"}, {3, "\"1\"", "a"}, {3, "\"2\"", QByteArray(300, 'b')}}));
    // The extra bytes stand for the start of another frame: they must neither spoil this one nor
    // be counted as consumed.
    const ParseOutcome out = parseRequest(bytes + "next");
    ASSERT_EQ(out.status, ParseOutcome::Status::Complete) << out.error.toStdString();
    EXPECT_EQ(out.consumed, bytes.size());
    const BrokerRequest &r = out.request;
    EXPECT_EQ(r.type, 'R');
    EXPECT_EQ(r.sequence, 7);
    EXPECT_EQ(r.uid(), "0");
    EXPECT_EQ(r.rpcName(), "XUS HELLO");
    EXPECT_FALSE(r.isAsync());
    ASSERT_EQ(r.named.size(), 5u);
    EXPECT_EQ(r.named[1].name, "CTX");

    ASSERT_NE(r.param(1), nullptr);
    EXPECT_FALSE(r.param(1)->isList());
    EXPECT_EQ(r.param(1)->literal(), "one");
    // A skipped parameter is null, not an empty one, so callers must check before using it.
    EXPECT_EQ(r.param(2), nullptr);
    ASSERT_NE(r.param(3), nullptr);
    EXPECT_TRUE(r.param(3)->isList());
    EXPECT_EQ(r.param(3)->values(), QStringList({"a", QString(300, 'b')}));
    EXPECT_EQ(r.param(3)->value("\"2\""), QString(300, 'b'));
    EXPECT_EQ(r.paramText(3), "a\r\n" + QString(300, 'b'));
}

TEST(BrokerRequest, EveryByteOfWireTextSurvives)
{
    // This includes 0xFF, which also ends a frame: inside a text the length decides, not the
    // marker.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const ParseOutcome out = parseRequest(encodeFrame(1, raw::payload('S', {{"UID", "0"}, {"EVT", all}})));
    ASSERT_EQ(out.status, ParseOutcome::Status::Complete);
    EXPECT_EQ(zv::text::toWire(out.request.event()), all);
}

TEST(BrokerRequest, EveryPrefixOfAFrameNeedsMore)
{
    const QByteArray bytes = encodeFrame(200, raw::rpcPayload("A", {{1, "\"1\"", QByteArray(20, 'z')}}));
    // Starts at zero, so an empty buffer too asks for more instead of being an error.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(statusOf(bytes.first(n)), ParseOutcome::Status::NeedMore);
    }
    EXPECT_EQ(statusOf(bytes), ParseOutcome::Status::Complete);
}

TEST(BrokerRequest, RefusesWhatCanNeverBecomeAFrame)
{
    const RequestLimits small = smallLimits();
    for (const Refused &row : refusedFrames()) {
        SCOPED_TRACE(row.name);
        const ParseOutcome out = parseRequest(row.bytes, small);
        EXPECT_EQ(out.status, ParseOutcome::Status::ProtocolError);
        EXPECT_FALSE(out.error.isEmpty());
    }
    // Four size bytes and a text at the limit are still fine.
    const QByteArray start = QByteArray("{XAN}\xff\x01R", 8);
    // 0x40 announces four size bytes and only three follow, so the length is not known yet and
    // nothing can be refused.
    EXPECT_EQ(statusOf(start + hex("40000000"), small), ParseOutcome::Status::NeedMore);
    EXPECT_EQ(statusOf(start + encodeTriple("A", "", QByteArray(100, 'x')) + "\xff", small),
              ParseOutcome::Status::Complete);
}

TEST(BrokerRequest, AScanOfAGrowingBufferComesToTheVerdictOfAWholeParse)
{
    const RequestLimits small = smallLimits();
    std::vector<Refused> rows = refusedFrames();
    rows.push_back({"a request", encodeFrame(3, raw::rpcPayload("A", {{1, "\"1\"", QByteArray(20, 'z')}, {1, "\"2\"", "y"}}))});
    // Refused after a whole text, so the scan resumes past it first.
    rows.push_back({"five size bytes after a text", QByteArray("{XAN}\xff\x01R", 8) + hex("0100") + hex("50")});
    for (const Refused &row : rows) {
        SCOPED_TRACE(row.name);
        // One byte at a time, and in two pieces split anywhere.
        RequestScanner bytewise;
        for (qsizetype n = 0; n <= row.bytes.size(); ++n) {
            const ParseOutcome::Status whole = parseRequest(row.bytes.first(n), small).status;
            // The scanner is given the whole buffer so far, not just the new byte, and keeps its
            // place between calls.
            ASSERT_EQ(bytewise.scan(row.bytes.first(n), small), whole) << n;
            RequestScanner split;
            // The status is ignored here; this call only gives the scanner a place to resume from.
            split.scan(row.bytes.first(n / 2), small);
            ASSERT_EQ(split.scan(row.bytes.first(n), small), whole) << n;
        }
    }
    // Reset for the next frame once one is taken from the buffer.
    const QByteArray two = encodeFrame(1, raw::payload('P', {})) + encodeFrame(2, raw::payload('Q', {{"UID", "0"}}));
    RequestScanner scanner;
    ASSERT_EQ(scanner.scan(two, small), ParseOutcome::Status::Complete);
    // The scan finds that a frame is complete, but its size comes from the parse.
    const ParseOutcome first = parseRequest(two, small);
    scanner.reset();
    EXPECT_EQ(scanner.scan(two.mid(first.consumed), small), ParseOutcome::Status::Complete);
    EXPECT_EQ(parseRequest(two.mid(first.consumed), small).request.sequence, 2);
}

TEST(BrokerRequest, EncodeReplyPutsSequenceAndCodeBytesFirst)
{
    // The literal is split after the code byte, since \x02 would otherwise take the 5 as a hex
    // digit.
    EXPECT_EQ(encodeReply(9, 2, "5^0\rok"), QByteArray("\x09\x02" "5^0\rok\xff", 9));
}
