#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The remote procedures that carry secrets, in one list for everything that logs or traces
// calls: their parameters (sign-on codes, the enciphered electronic signature code) or their
// replies (the image share's credentials) are never written down.
namespace zv::secretrpcs {

inline const QStringList &secretParameterRpcs()
{
    static const QStringList names{QStringLiteral("XANNBRPC AUTH"), QStringLiteral("XANNBRPC CVC"),
                                   QStringLiteral("JOVOUSCX VALIDSIG")};
    return names;
}

inline const QStringList &secretReplyRpcs()
{
    static const QStringList names{QStringLiteral("QUNTMAG SHARE")};
    return names;
}

inline bool hasSecretParameters(QStringView rpc)
{
    return secretParameterRpcs().contains(rpc);
}

inline bool hasSecretReply(QStringView rpc)
{
    return secretReplyRpcs().contains(rpc);
}

} // namespace zv::secretrpcs
