/*
 * Checks the RC4 stream cipher against published key streams, then its behaviour over several
 * calls and its key lengths. A cipher object carries its place in the key stream from one process
 * call to the next, so each comparison starts from a new object. Encrypting and decrypting are the
 * same operation.
 */
#include "platform/crypto/Rc4.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <vector>

using zv::crypto::Rc4;

// Key stream samples of RFC 6229 (encrypting zero bytes yields the key stream).
TEST(Rc4, MatchesThePublishedKeyStreams)
{
    struct Sample
    {
        // Counts bytes from the start of the key stream; each sample covers 16 bytes, written as
        // 32 lower-case hex digits.
        int offset;
        const char *stream;
    };
    struct Row
    {
        const char *key;
        std::vector<Sample> samples;
    };
    const Row rows[] = {
        {"0102030405",
         {{0, "b2396305f03dc027ccc3524a0a1118a8"},
          {16, "6982944f18fc82d589c403a47a0d0919"},
          {240, "28cb1132c96ce286421dcaadb8b69eae"},
          {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
          {4096, "ff25b58995996707e51fbdf08b34d875"}}},
        {"833222772a",
         {{0, "80ad97bdc973df8a2e879e92a497efda"},
          {16, "20f060c2f2e5126501d3d4fea10d5fc0"},
          {240, "faa148e99046181fec6b2085f3b20ed9"},
          {256, "f0daf5bab3d596839857846f73fbfe5a"},
          {4096, "bf42c3018c2f7c66bfde524975768115"}}},
        {"0102030405060708090a0b0c0d0e0f10",
         {{0, "9ac7cc9a609d1ef7b2932899cde41b97"},
          {16, "5248c4959014126a6e8a84f11d1a9e1c"},
          {4096, "a36a4c301ae8ac13610ccbc12256cacc"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        Rc4 cipher(QByteArray::fromHex(row.key));
        // 4112 is 4096 + 16, just enough to reach the end of the farthest sample.
        const QByteArray stream = cipher.process(QByteArray(4112, '\0'));
        for (const Sample &sample : row.samples) {
            SCOPED_TRACE(sample.offset);
            EXPECT_EQ(stream.mid(sample.offset, 16).toHex(), QByteArray(sample.stream));
        }
    }
}

TEST(Rc4, StreamsAcrossCallsAndUndoesItself)
{
    const QByteArray key = QByteArray::fromHex("0102030405");
    QByteArray message(1000, '\0');
    for (int i = 0; i < message.size(); ++i)
        message[i] = char(i * 7);

    Rc4 whole(key);
    const QByteArray once = whole.process(message);

    Rc4 pieces(key);
    // The pieces are 1, 600 and 399 bytes, 1000 in all. Uneven cuts would show a key stream that
    // started again or skipped bytes between calls.
    QByteArray split = pieces.process(QByteArrayView(message).first(1));
    split += pieces.process(QByteArrayView(message).sliced(1, 600));
    split += pieces.process(QByteArrayView(message).sliced(601));
    EXPECT_EQ(split, once);

    // A new cipher with the same key repeats the key stream, and a second XOR with it restores the
    // message.
    EXPECT_EQ(Rc4(key).process(once), message);
}

TEST(Rc4, RefusesKeysOfNoOrTooManyBytes)
{
    EXPECT_THROW(Rc4{QByteArray()}, zv::Error);
    // The limit is tested on both sides: 257 bytes are refused and 256 accepted.
    EXPECT_THROW(Rc4{QByteArray(257, 'k')}, zv::Error);
    EXPECT_NO_THROW(Rc4{QByteArray(256, 'k')});
}
