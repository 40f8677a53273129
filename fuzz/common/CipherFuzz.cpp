// Feeds arbitrary texts to the string cipher and arbitrary bytes to the cipher-table parser:
// Decrypt never fails on outside text, every enciphered text deciphers back, and a table the
// parser accepts is twenty arrangements of the same characters.

#include "common/cipher/CipherTable.h"
#include "common/cipher/zvHash.h"
#include "platform/text/WireCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        QString error;
        const QStringList table = zv::cipher::parseTable(bytes.toByteArray(), &error);
        if (table.isEmpty() == error.isEmpty())
            abort();
        if (!table.isEmpty() && !zv::cipher::isValidTable(table))
            abort();
        return 0;
    }
    const QString text = zv::text::fromWire(bytes);
    const std::optional<QString> plain = zv::tryDecrypt(text);
    if (plain && plain->size() != std::max<qsizetype>(text.size() - 2, 0))
        abort();
    if (zv::Decrypt(text) != plain.value_or(QString()))
        abort();
    const QString enciphered = zv::Encrypt(text);
    if (enciphered.size() != text.size() + 2 || zv::Decrypt(enciphered) != text)
        abort();
    return 0;
}
