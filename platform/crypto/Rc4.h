#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace zv::crypto {

// The RC4 stream cipher. Encryption and decryption are the same operation; the stream goes
// on across calls, so a message may be processed in pieces.
class ZV_PLATFORM_EXPORT Rc4
{
public:
    // Keys of 1 to 256 bytes; an empty key throws zv::Error.
    explicit Rc4(QByteArrayView key);

    void process(char *data, qsizetype size);
    QByteArray process(QByteArrayView data);

private:
    std::array<std::uint8_t, 256> m_state{};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};

} // namespace zv::crypto
