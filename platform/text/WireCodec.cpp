/*
 * Converts between UTF-16 text and Windows-1252 bytes, one unit to one byte, so both sides have
 * equal length. Only 0x80 to 0x9F goes through the table; other bytes equal their code points.
 */
#include "platform/text/WireCodec.h"

#include <array>

namespace zv::text {
namespace {

// 0x80..0x9F of Windows-1252; the undefined slots keep their C1 code points.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t byteToChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighTable[byte - 0x80];
    return char16_t(byte);
}

bool charToByte(char16_t ch, unsigned char *byte)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        *byte = static_cast<unsigned char>(ch);
        return true;
    }
    // Searches the table backwards from character to byte: 0x20AC sits at index 0 and gives 0x80.
    // On failure the output byte is left unset.
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == ch) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QByteArray toWire(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        dst[i] = charToByte(text[i].unicode(), &b) ? char(b) : '?';
    }
    return out;
}

QString fromWire(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    // Read as unsigned, because a signed char would make bytes from 0x80 up negative.
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(byteToChar(src[i]));
    return out;
}

} // namespace zv::text
