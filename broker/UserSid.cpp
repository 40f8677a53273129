/*
 * Builds a binary identifier from the process's user id, renders it as text and passes that text
 * through Encrypt. UnixAccountSid and UserSidText must agree on one layout: an eight-byte header,
 * then four bytes for each sub-authority.
 */
#include "broker/UserSid.h"

#include "common/cipher/zvHash.h"

#include <unistd.h>

namespace zv {
namespace {

constexpr int kHeaderBytes = 8;
constexpr int kMaxSubAuthorities = 15;

} // namespace

QString UserSidText(const QByteArray &sid)
{
    if (sid.size() < kHeaderBytes)
        return {};
    const auto byte = [&](int i) { return quint8(sid.at(i)); };
    const int count = byte(1);
    // The size must match the count exactly: a count of 2 needs 16 bytes. This keeps the reads
    // below inside the array and refuses trailing bytes.
    if (byte(0) != 1 || count > kMaxSubAuthorities || sid.size() != kHeaderBytes + 4 * count)
        return {};
    QString text = QStringLiteral("S-1-");
    if (byte(2) != 0 || byte(3) != 0) {
        for (int i = 2; i < kHeaderBytes; ++i)
            text += QStringLiteral("%1").arg(byte(i), 2, 16, QLatin1Char('0')).toUpper();
    } else {
        const quint32 authority = (quint32(byte(4)) << 24) | (quint32(byte(5)) << 16) | (quint32(byte(6)) << 8) | byte(7);
        text += QString::number(authority);
    }
    for (int k = 0; k < count; ++k) {
        const int at = kHeaderBytes + 4 * k;
        const quint32 sub = quint32(byte(at)) | (quint32(byte(at + 1)) << 8) | (quint32(byte(at + 2)) << 16)
                            | (quint32(byte(at + 3)) << 24);
        text += QLatin1Char('-') + QString::number(sub);
    }
    return text;
}

QByteArray UnixAccountSid(quint32 uid)
{
    QByteArray sid(kHeaderBytes, '\0');
    sid[0] = 1;
    sid[1] = 2;
    sid[7] = 22;
    for (quint32 sub : {quint32(1), uid}) {
        // Least significant byte first, as UserSidText reads it back: uid 1000 (0x3E8) is appended
        // as E8 03 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            sid.append(char((sub >> shift) & 0xFF));
    }
    return sid;
}

QString UserSidHash()
{
    const QString text = UserSidText(UnixAccountSid(quint32(::getuid())));
    return text.isEmpty() ? QString() : Encrypt(text);
}

} // namespace zv
