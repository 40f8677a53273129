/*
 * Builds the RC4 state from the key, then XORs the key stream onto the data. The state moves on
 * with each byte processed, so decrypting needs a new object with the same key, starting from the
 * first byte.
 */
#include "platform/crypto/Rc4.h"

#include "platform/Error.h"

#include <utility>

namespace zv::crypto {

Rc4::Rc4(QByteArrayView key)
{
    if (key.isEmpty() || key.size() > 256)
        throw Error(QStringLiteral("An RC4 key must hold 1 to 256 bytes."));
    for (int k = 0; k < 256; ++k)
        m_state[k] = std::uint8_t(k);
    std::uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        // A shorter key repeats: with 16 bytes, k = 17 reads key[1].
        j = std::uint8_t(j + m_state[k] + std::uint8_t(key[k % key.size()]));
        std::swap(m_state[k], m_state[j]);
    }
}

void Rc4::process(char *data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        m_i = std::uint8_t(m_i + 1);
        m_j = std::uint8_t(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        data[n] = char(std::uint8_t(data[n]) ^ m_state[std::uint8_t(m_state[m_i] + m_state[m_j])]);
    }
}

QByteArray Rc4::process(QByteArrayView data)
{
    QByteArray out = data.toByteArray();
    process(out.data(), out.size());
    return out;
}

} // namespace zv::crypto
