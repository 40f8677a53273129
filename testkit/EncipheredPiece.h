#pragma once

#include "common/cipher/zvHash.h"

#include <QString>

namespace zv::testkit {

// A secret as a server keeps it in one piece of a "^"-delimited line: enciphered with
// alphabets that turn none of its characters into a "^" (the cipher picks them at random).
inline QString encipheredPiece(const QString &secret)
{
    QString text = Encrypt(secret);
    for (int tries = 0; tries < 1000 && text.contains(QLatin1Char('^')); ++tries)
        text = Encrypt(secret);
    return text;
}

} // namespace zv::testkit
