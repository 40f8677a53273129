#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zv::text {

// The server speaks 8-bit Windows-1252. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same-numbered C1 controls, so every byte
// value survives a round trip. Characters the code page cannot hold become "?".
ZV_PLATFORM_EXPORT QByteArray toWire(QStringView text);
ZV_PLATFORM_EXPORT QString fromWire(QByteArrayView bytes);

// One byte / one character, for code that walks a wire buffer itself.
ZV_PLATFORM_EXPORT char16_t byteToChar(unsigned char byte);
// Returns false when the character has no byte in the code page.
ZV_PLATFORM_EXPORT bool charToByte(char16_t ch, unsigned char *byte);

} // namespace zv::text
