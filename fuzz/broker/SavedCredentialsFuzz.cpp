// Feeds arbitrary stored Passwords entries and pass phrases to the reading of saved
// credentials; codes saved under a phrase read back under it, and nothing else crashes.

#include "broker/signon/SavedCredentials.h"
#include "platform/crypto/Cipher.h"
#include "platform/text/WireCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString stored = zv::text::fromWire(cut < 0 ? bytes : bytes.left(cut));
    const QString phrase = cut < 0 ? QStringLiteral("{00000000-0000-0000-0000-000000000000}")
                                   : zv::text::fromWire(bytes.mid(cut + 1));
    const QString codes = zv::DecodeCredentials(stored, phrase);
    if (!codes.isEmpty() && !codes.contains(QLatin1Char(';')))
        abort();

    // The input as codes, saved the way SaveCredentials saves them, reads back whole.
    if (!phrase.isEmpty() && stored.contains(QLatin1Char(';'))) {
        const QString saved = QString::fromLatin1(zv::crypto::encrypt(zv::text::toWire(stored), phrase).toHex().toUpper());
        if (zv::DecodeCredentials(saved, phrase) != stored)
            abort();
    }
    return 0;
}
