#pragma once

#include <QByteArray>
#include <QString>

namespace zv {

// The account identity the sign-on sends: security identifiers in their text form.

// The text form of a security identifier in its binary layout (revision 1, the count of
// sub-authorities, a six-byte identifier authority, then each sub-authority as four bytes,
// least significant first): "S-1-" authority, then "-" and each sub-authority. An authority
// whose first two bytes are not both 0 is written as twelve hexadecimal digits, else in
// decimal. Empty for an identifier that is not valid.
QString UserSidText(const QByteArray &sid);
// The identifier that stands for a Unix account: S-1-22-1-uid.
QByteArray UnixAccountSid(quint32 uid);
// The identity of the account this process runs as, in text form, scrambled by Encrypt.
QString UserSidHash();

} // namespace zv
