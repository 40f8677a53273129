#pragma once

#include "platform/text/WireCodec.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Cuts a fuzzer's bytes into a few small numbers and texts (texts separated by 0x00 bytes),
// decoded the way the server's replies are.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    int smallInt(int lo, int hi)
    {
        if (m_pos >= m_size)
            return lo;
        const int span = hi - lo + 1;
        return lo + int(m_data[m_pos++] % span);
    }

    QString text()
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0)
            ++m_pos;
        const QString out = zv::text::fromWire(
            QByteArrayView(reinterpret_cast<const char *>(m_data + start), qsizetype(m_pos - start)));
        if (m_pos < m_size)
            ++m_pos;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
