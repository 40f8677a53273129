#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zv::crypto {

// MD5 digest (16 bytes).
ZV_PLATFORM_EXPORT QByteArray md5(QByteArrayView data);

// The RC4 key the Windows default crypto provider derives from the MD5 hash of a key text:
// 40 bits (the first 5 bytes of the digest) followed by 11 zero bytes of salt, 16 bytes in
// all. Data enciphered by the original programs can be read only with exactly this key.
// The key text is taken as its Windows-1252 bytes, as those programs hashed it.
ZV_PLATFORM_EXPORT QByteArray deriveRc4Key(QStringView keyText);
ZV_PLATFORM_EXPORT QByteArray deriveRc4Key(QByteArrayView keyBytes);

// RC4 under the derived key; the output has the length of the input. The two are the same
// operation, named apart for readability at the call site.
ZV_PLATFORM_EXPORT QByteArray encrypt(QByteArrayView data, QStringView keyText);
ZV_PLATFORM_EXPORT QByteArray decrypt(QByteArrayView data, QStringView keyText);

} // namespace zv::crypto
