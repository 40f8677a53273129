#pragma once

#include "common/zvCommonExport.h"

#include <QString>

#include <optional>

// The string cipher that scrambles credentials and codes for the server and stored settings:
// a substitution between two of the cipher table's alphabets, chosen at random each time,
// whose indexes travel as the first and last character.
namespace zv {

// Returns the enciphered text, two characters longer than text.
ZV_COMMON_EXPORT QString Encrypt(const QString &text);
// Returns the plain text; empty for an empty text and for one that is not enciphered
// (first or last character not an index character).
ZV_COMMON_EXPORT QString Decrypt(const QString &text);
// As Decrypt, but tells a rejected text (nullopt) from an empty one.
ZV_COMMON_EXPORT std::optional<QString> tryDecrypt(const QString &text);

} // namespace zv
