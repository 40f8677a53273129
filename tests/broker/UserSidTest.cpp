/*
 * Checks how a binary security identifier is written as S-1-... text and how the running Unix
 * account is turned into a scrambled identity. The table test feeds hand-built byte strings to
 * UserSidText, malformed ones included; the second test decrypts the hash and compares plain text.
 */
#include "broker/UserSid.h"

#include "common/cipher/zvHash.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zv;

namespace {

// Lays out the header bytes as given (revision, sub-authority count, six authority bytes, highest
// first), then each sub-authority as four bytes, lowest first: 1013 = 0x3F5 becomes F5 03 00 00.
// The count is not checked against subs, which is how the rows get mismatched identifiers.
QByteArray sid(std::initializer_list<int> header, std::initializer_list<quint32> subs)
{
    QByteArray bytes;
    for (int b : header)
        bytes.append(char(b));
    for (quint32 s : subs) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((s >> shift) & 0xFF));
    }
    return bytes;
}

} // namespace

TEST(UserSid, TextFormFollowsTheIdentifierNotation)
{
    struct Row
    {
        const char *name;
        QByteArray sid;
        QString text;
    } rows[] = {
        {"local system", sid({1, 1, 0, 0, 0, 0, 0, 5}, {18}), QStringLiteral("S-1-5-18")},
        {"domain user", sid({1, 5, 0, 0, 0, 0, 0, 5}, {21, 3623811015u, 3361044348u, 30300820u, 1013}),
         QStringLiteral("S-1-5-21-3623811015-3361044348-30300820-1013")},
        {"everyone", sid({1, 1, 0, 0, 0, 0, 0, 1}, {0}), QStringLiteral("S-1-1-0")},
        {"no sub-authority", sid({1, 0, 0, 0, 0, 0, 0, 16}, {}), QStringLiteral("S-1-16")},
        {"large authority in hexadecimal", sid({1, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {7}),
         QStringLiteral("S-1-123456789ABC-7")},
        {"authority above 2^31 in decimal", sid({1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {4294967295u}),
         QStringLiteral("S-1-4294967295-4294967295")},
        {"too short", QByteArray("\x01\x01\x00", 3), QString()},
        {"wrong revision", sid({2, 1, 0, 0, 0, 0, 0, 5}, {18}), QString()},
        {"count beyond the bytes", sid({1, 2, 0, 0, 0, 0, 0, 5}, {18}), QString()},
        {"bytes beyond the count", sid({1, 1, 0, 0, 0, 0, 0, 5}, {18, 19}), QString()},
        {"more than fifteen", sid({1, 16, 0, 0, 0, 0, 0, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // QString() equals any empty string, so a refused identifier may come back null or empty.
        EXPECT_EQ(UserSidText(row.sid), row.text);
    }
}

TEST(UserSid, TheAccountIdentityIsTheUnixAccountScrambled)
{
    EXPECT_EQ(UserSidText(UnixAccountSid(1000)), QStringLiteral("S-1-22-1-1000"));
    const QString hash = UserSidHash();
    // Compared after decryption and against getuid(), so the test holds for whichever account runs
    // it.
    EXPECT_EQ(Decrypt(hash), QStringLiteral("S-1-22-1-%1").arg(::getuid()));
}
