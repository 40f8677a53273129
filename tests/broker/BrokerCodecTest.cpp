/*
 * Checks the byte layouts the broker client sends and the way it takes replies apart. The encoding
 * tests build a payload from length-prefixed texts and compare it byte for byte with one written
 * out by hand. The ReplyReader tests push raw bytes in with append, or with writeArea and commit,
 * then call next until it answers NeedMore; pending bytes and an unfinished skip live in the
 * reader between those calls. The remaining tests cover text parsing: the break split, the connect
 * reply and the poll interval. Two small helpers supply the bytes.
 */
#include "broker/BrokerCodec.h"

#include "broker/EBrokerError.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zv;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Builds a reply as the server sends it: sequence, code, data, then 0xFF as terminator. frame(4,
// 0, "stale") is 04 00, the five letters, FF. Nothing is escaped, so data holding 0xFF would end
// the frame early.
QByteArray frame(quint8 seq, quint8 code, QByteArrayView data)
{
    QByteArray out;
    out.append(char(seq));
    out.append(char(code));
    out.append(data);
    out.append(char(0xFF));
    return out;
}

} // namespace

TEST(BrokerCodec, EncodeLengthFollowsTheSizeTable)
{
    struct Row
    {
        int n;
        // The first byte holds the count of further length bytes in its high half and n mod 16 in
        // its low half; the further bytes are n / 16, high byte first. For 300, or 0x12C, that
        // gives 1C 12; for 5000, or 0x1388, it gives 28 01 38. Below 16 the length is the single
        // byte itself.
        QByteArray header;
    } rows[] = {
        {0, bytes({0x00})},           {5, bytes({0x05})},
        {15, bytes({0x0F})},          {16, bytes({0x10, 0x01})},
        {100, bytes({0x14, 0x06})},   {300, bytes({0x1C, 0x12})},
        {4096, bytes({0x20, 0x01, 0x00})}, {5000, bytes({0x28, 0x01, 0x38})},
        {65536, bytes({0x20, 0x10, 0x00})}, {65537, bytes({0x21, 0x10, 0x00})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.n);
        const QByteArray text(row.n, 'x');
        const QByteArray encoded = EncodeLength(text);
        EXPECT_EQ(encoded.left(row.header.size()), row.header);
        EXPECT_EQ(encoded.mid(row.header.size()), text);
    }
}

TEST(BrokerCodec, RequestCarriesLetterAndNamedTriples)
{
    // Each name goes out as three length-prefixed texts: the name, an empty middle one, and the
    // value. The empty value of EVT is still written, as a zero length, so the triples stay in
    // step.
    const QByteArray payload = EncodeRequest(rtSubscribe, {QStringLiteral("UID"), QStringLiteral("EVT")},
                                             {QStringLiteral("7"), QString()});
    QByteArray expected("S");
    expected += bytes({0x03}) + "UID" + bytes({0x00}) + bytes({0x01}) + "7";
    expected += bytes({0x03}) + "EVT" + bytes({0x00}) + bytes({0x00});
    EXPECT_EQ(payload, expected);

    // Sequence 255 has the same value as the terminator and must go out unescaped.
    const QByteArray frame = EncodeFrame(255, "Q");
    EXPECT_EQ(frame, QByteArray("{XAN}") + bytes({0xFF, 0xFF}) + "Q" + bytes({0xFF}));

    // The request type is an index into this string of letters: 0 gives C, 4 gives R, 6 gives U.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(EncodeRequest(i, {}, {}).at(0), "CDPQRSU"[i]);
}

TEST(BrokerCodec, MismatchedNamesAndValuesAreRefused)
{
    try {
        EncodeRequest(rtQuery, {QStringLiteral("UID")}, {});
        FAIL() << "no error";
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, 20007);
        EXPECT_EQ(e.Action, QStringLiteral("Encode"));
        EXPECT_EQ(e.Error, QStringLiteral("Name/value pair mismatch"));
    }
}

TEST(BrokerCodec, ParameterTextsGoOutAsServerBytes)
{
    QByteArray payload;
    // The length counts encoded bytes: the two characters become E9 and 80, one byte each, so the
    // prefix is 2. In UTF-8 they would take five. The quotes of the middle text are sent too,
    // which makes its length 3.
    AppendParamTriple(payload, 12, QStringLiteral("\"1\""), QString(QChar(0xE9)) + QChar(0x20AC));
    EXPECT_EQ(payload, bytes({0x02}) + "12" + bytes({0x03}) + "\"1\"" + bytes({0x02, 0xE9, 0x80}));
}

TEST(ReplyReader, StaleAndRightReplyInOneReadAreTwoFrames)
{
    ReplyReader reader;
    // The reader does not filter by sequence; it hands out both frames in order, and telling a
    // stale one from the right one is left to its caller.
    reader.append(frame(4, 0, "stale") + frame(5, 0, "right"));
    ReplyFrame f;
    ASSERT_EQ(reader.next(&f), ReplyReader::Status::Frame);
    EXPECT_EQ(f.sequence, 4);
    EXPECT_EQ(f.data, QByteArray("stale"));
    ASSERT_EQ(reader.next(&f), ReplyReader::Status::Frame);
    EXPECT_EQ(f.sequence, 5);
    EXPECT_EQ(f.data, QByteArray("right"));
    EXPECT_EQ(reader.next(&f), ReplyReader::Status::NeedMore);
}

TEST(ReplyReader, TerminatorOnlyCountsAfterSequenceAndCode)
{
    struct Row
    {
        const char *name;
        QByteArray stream;
        quint8 seq;
        quint8 code;
        QByteArray data;
    } rows[] = {
        {"sequence 255", frame(255, 0, "abc"), 255, 0, "abc"},
        {"code 255", frame(3, 255, "x"), 3, 255, "x"},
        {"both 255, empty data", frame(255, 255, ""), 255, 255, ""},
        {"empty data", frame(9, 1, ""), 9, 1, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Fed byte by byte: no prefix may pass for a frame.
        ReplyReader reader;
        ReplyFrame f;
        // Stops one byte short of the end. With both header bytes 255 the stream is FF FF FF, and
        // only the third may end the frame.
        for (qsizetype i = 0; i + 1 < row.stream.size(); ++i) {
            reader.append(row.stream.mid(i, 1));
            ASSERT_EQ(reader.next(&f), ReplyReader::Status::NeedMore) << "after byte " << i;
        }
        reader.append(row.stream.right(1));
        ASSERT_EQ(reader.next(&f), ReplyReader::Status::Frame);
        EXPECT_EQ(f.sequence, row.seq);
        EXPECT_EQ(f.code, row.code);
        EXPECT_EQ(f.data, row.data);
    }
}

TEST(ReplyReader, OversizedReplyIsSkippedAndReadingGoesOn)
{
    ReplyReader reader(100);
    ReplyFrame f;
    // No terminator has come yet, but 150 data bytes already exceed the cap of 100, so the reply
    // is reported at once and the reader starts skipping.
    reader.append(bytes({1, 0}) + QByteArray(150, 'a'));
    EXPECT_EQ(reader.next(&f), ReplyReader::Status::Oversized);
    EXPECT_TRUE(reader.isSkipping());
    // Still the same reply: it must not be reported a second time.
    reader.append(QByteArray(1000, 'b'));
    EXPECT_EQ(reader.next(&f), ReplyReader::Status::NeedMore);
    // The 0xFF ends the skip, and the frame behind it in the same read must survive.
    reader.append(QByteArray("bb") + bytes({0xFF}) + frame(2, 0, "next"));
    ASSERT_EQ(reader.next(&f), ReplyReader::Status::Frame);
    EXPECT_EQ(f.sequence, 2);
    EXPECT_EQ(f.data, QByteArray("next"));
    EXPECT_LE(reader.capacity(), 4096);

    // A complete frame over the cap in one read is reported too.
    ReplyReader whole(16);
    whole.append(frame(1, 0, QByteArray(17, 'c')) + frame(2, 0, "ok"));
    EXPECT_EQ(whole.next(&f), ReplyReader::Status::Oversized);
    ASSERT_EQ(whole.next(&f), ReplyReader::Status::Frame);
    EXPECT_EQ(f.data, QByteArray("ok"));
}

TEST(ReplyReader, AReplyOfExactlyTheCapIsReadAndOneByteMoreIsSkipped)
{
    // The cap counts data bytes only: a reply of 100 is 103 bytes on the wire and is still read.
    constexpr qsizetype cap = 100;
    const struct
    {
        const char *name;
        qsizetype size;
        bool read;
    } sizes[] = {{"one byte under the cap", cap - 1, true}, {"the cap", cap, true}, {"one byte over", cap + 1, false}};
    for (const auto &s : sizes) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (bytewise ? ", byte by byte" : ", in one read"));
            ReplyReader reader(cap);
            const QByteArray stream = frame(1, 0, QByteArray(s.size, 'r')) + frame(2, 0, "next");
            std::vector<ReplyReader::Status> seen;
            QList<QByteArray> frames;
            // Takes everything the reader has ready. NeedMore is not recorded, so both ways of
            // feeding must give the same list.
            const auto drain = [&] {
                for (;;) {
                    ReplyFrame f;
                    const auto status = reader.next(&f);
                    if (status == ReplyReader::Status::NeedMore)
                        return;
                    seen.push_back(status);
                    if (status == ReplyReader::Status::Frame)
                        frames << f.data;
                }
            };
            if (bytewise) {
                for (qsizetype i = 0; i < stream.size(); ++i) {
                    reader.append(stream.mid(i, 1));
                    drain();
                }
            } else {
                reader.append(stream);
                drain();
            }
            if (s.read) {
                EXPECT_EQ(seen, (std::vector{ReplyReader::Status::Frame, ReplyReader::Status::Frame}));
                EXPECT_EQ(frames, (QList<QByteArray>{QByteArray(s.size, 'r'), "next"}));
            } else {
                EXPECT_EQ(seen, (std::vector{ReplyReader::Status::Oversized, ReplyReader::Status::Frame}));
                EXPECT_EQ(frames, QList<QByteArray>{"next"});
            }
        }
    }
}

TEST(ReplyReader, BufferGrowsGeometrically)
{
    ReplyReader reader;
    std::set<qsizetype> capacities;
    const qsizetype chunk = 32 * 1024;
    QByteArray block(chunk, 'x');
    reader.append(bytes({1, 0}));
    for (int i = 0; i < 640; ++i) { // 20 MB
        qsizetype room = 0;
        // Writes straight into the reader's buffer; commit then says how many bytes were filled
        // in.
        char *at = reader.writeArea(chunk, &room);
        memcpy(at, block.constData(), size_t(chunk));
        reader.commit(chunk);
        capacities.insert(reader.capacity());
    }
    // Growing by one chunk at a time would leave hundreds of distinct capacities here, while
    // doubling from 32 KB to 20 MB takes about ten steps.
    EXPECT_LT(capacities.size(), 30u);
    reader.append(bytes({0xFF}));
    ReplyFrame f;
    ASSERT_EQ(reader.next(&f), ReplyReader::Status::Frame);
    EXPECT_EQ(f.data.size(), 640 * chunk);
}

// Only an LF directly after the first CR goes with it. In "EVT\r\r\ndata" a second CR follows, so
// the body keeps "\r\n". Without a break the whole text is the head.
TEST(BrokerCodec, BreakSplitDropsAnLfAfterTheCr)
{
    struct Row
    {
        const char *text;
        const char *head;
        const char *body;
    } rows[] = {
        {"10^3100101\r\nrest\r\nmore", "10^3100101", "rest\r\nmore"},
        {"EVT\rdata", "EVT", "data"},
        {"EVT\r\r\ndata", "EVT", "\r\ndata"},
        {"no break", "no break", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const TextSplit s = SplitAtFirstBreak(QString::fromLatin1(row.text));
        EXPECT_EQ(s.head, QString::fromLatin1(row.head));
        EXPECT_EQ(s.body, QString::fromLatin1(row.body));
    }
}

TEST(BrokerCodec, ConnectReplyPieces)
{
    ConnectInfo a = ParseConnectReply(QStringLiteral("0^1^1.1T6^0"));
    EXPECT_FALSE(a.keepConnection);
    EXPECT_EQ(a.signonMode, 1);
    EXPECT_EQ(VersionToStr(a.serverVersion), QStringLiteral("1.1.6"));
    EXPECT_FALSE(a.caseSensitive);

    // Looser spellings: TRUE in either case counts, a sign-on mode that is no number becomes 0,
    // and letters and blanks separate the version's numbers, so " 2 v 3 " reads as 2.3.
    ConnectInfo b = ParseConnectReply(QStringLiteral("TRUE^x^ 2 v 3 ^true"));
    EXPECT_TRUE(b.keepConnection);
    EXPECT_EQ(b.signonMode, 0);
    EXPECT_EQ(VersionToStr(b.serverVersion), QStringLiteral("2.3"));
    EXPECT_TRUE(b.caseSensitive);

    EXPECT_TRUE(WireBool(u"5"));
    EXPECT_FALSE(WireBool(u"yes"));
    EXPECT_FALSE(WireBool(u""));
}

TEST(BrokerCodec, PollIntervalFromIdleHeader)
{
    // The first ^ piece is in seconds and the result in milliseconds; zero, negative or
    // non-numeric input gives 0.
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("0^3240101")), 0);
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("abc^3240101")), 0);
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("-4")), 0);
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("10^3240101")), 10000);
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("15")), 15000);
    // Far beyond what 32 bits of milliseconds hold: clamped, never wrapped.
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("9999999999")), kMaxPollIntervalMs);
    // The first whole second too large for a signed 32-bit count: 2147484 * 1000 is 353 past
    // 2147483647.
    EXPECT_EQ(PollIntervalFromHeader(QStringLiteral("2147484")), kMaxPollIntervalMs);
}
