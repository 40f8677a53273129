#include "broker/signon/SavedCredentials.h"

#include "broker/BrokerSettings.h"
#include "broker/TzvRPCB.h"
#include "platform/crypto/Cipher.h"
#include "platform/text/WireCodec.h"

#include <QByteArray>

namespace zv {

QString CredentialPassPhrase()
{
    return ReadSetting(ssSettings, QStringLiteral("CredentialPassPhrase")).trimmed();
}

// The RC4 bytes are kept as hexadecimal digits: a settings value is text, and raw cipher
// bytes would not survive a line-oriented file.
QString LoadCredentials(TzvRPCB &broker)
{
    try {
        const QString phrase = CredentialPassPhrase();
        if (phrase.isEmpty())
            return {};
        return DecodeCredentials(ReadSetting(ssPasswords, broker.ServerKey()), phrase);
    } catch (...) {
        return {};
    }
}

QString DecodeCredentials(const QString &stored, const QString &passPhrase)
{
    if (stored.isEmpty() || passPhrase.isEmpty())
        return {};
    // Only hexadecimal digits, two per byte: fromHex would skip anything else quietly.
    for (QChar c : stored) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return {};
    }
    const QByteArray bytes = QByteArray::fromHex(stored.toLatin1());
    if (bytes.size() * 2 != stored.size())
        return {};
    const QString codes = text::fromWire(crypto::decrypt(bytes, passPhrase));
    return codes.contains(QLatin1Char(';')) ? codes : QString();
}

void SaveCredentials(TzvRPCB &broker, const QString &codes)
{
    try {
        const QString phrase = CredentialPassPhrase();
        if (phrase.isEmpty())
            return;
        const QByteArray bytes = crypto::encrypt(text::toWire(codes), phrase);
        WriteSetting(ssPasswords, broker.ServerKey(), QString::fromLatin1(bytes.toHex().toUpper()));
    } catch (...) {
    }
}

} // namespace zv
