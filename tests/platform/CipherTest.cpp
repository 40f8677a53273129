#include "platform/crypto/Cipher.h"

#include "platform/crypto/Rc4.h"

#include <gtest/gtest.h>

using namespace zv::crypto;

TEST(Cipher, HashesWithMd5)
{
    // RFC 1321 test suite.
    EXPECT_EQ(md5(QByteArray()).toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(md5("message digest").toHex(), QByteArray("f96b697d7cb7938d525a2f31aaf161d0"));
}

TEST(Cipher, DerivesA40BitKeyWithZeroSalt)
{
    const QByteArray key = deriveRc4Key(QStringLiteral("Zovanti pass phrase"));
    EXPECT_EQ(key.toHex(), QByteArray("d6c9e6e0f60000000000000000000000"));
    // The key text is hashed as Windows-1252 bytes: "é" is the one byte E9.
    EXPECT_EQ(deriveRc4Key(QStringLiteral("caf\u00E9")).toHex(), QByteArray("961f50f6280000000000000000000000"));
    EXPECT_EQ(deriveRc4Key(QStringLiteral("caf\u00E9")), deriveRc4Key(QByteArrayView("caf\xE9")));
}

TEST(Cipher, EncryptsWithTheDerivedKeyAndDecryptsBack)
{
    const QString phrase = QStringLiteral("Zovanti pass phrase");
    const QByteArray secret = "ACCESS;VERIFY";
    const QByteArray sealed = encrypt(secret, phrase);
    // The same bytes as RC4 under the 16-byte key md5[0..4] + 11 zeros from another implementation.
    EXPECT_EQ(sealed.toHex(), QByteArray("fa41222144289ce16408116b88"));
    EXPECT_EQ(decrypt(sealed, phrase), secret);
    EXPECT_NE(decrypt(sealed, QStringLiteral("Zovanti pass phrasE")), secret);
    EXPECT_TRUE(encrypt(QByteArray(), phrase).isEmpty());
}
