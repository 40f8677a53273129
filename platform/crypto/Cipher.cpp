#include "platform/crypto/Cipher.h"

#include "platform/crypto/Rc4.h"
#include "platform/text/WireCodec.h"

#include <QCryptographicHash>

namespace zv::crypto {
namespace {

constexpr qsizetype kKeyBytes = 5;   // 40 bits, the default provider's RC4 key length
constexpr qsizetype kSaltBytes = 11; // zero salt that fills the key to 128 bits

} // namespace

QByteArray md5(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray deriveRc4Key(QByteArrayView keyBytes)
{
    QByteArray key = md5(keyBytes).left(kKeyBytes);
    key.append(kSaltBytes, '\0');
    return key;
}

QByteArray deriveRc4Key(QStringView keyText)
{
    return deriveRc4Key(QByteArrayView(zv::text::toWire(keyText)));
}

QByteArray encrypt(QByteArrayView data, QStringView keyText)
{
    Rc4 cipher(deriveRc4Key(keyText));
    return cipher.process(data);
}

QByteArray decrypt(QByteArrayView data, QStringView keyText)
{
    return encrypt(data, keyText);
}

} // namespace zv::crypto
