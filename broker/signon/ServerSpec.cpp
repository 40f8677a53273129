/*
 * Takes a server specification apart at its separators, and hands over to the server choice when
 * no host remains.
 */
#include "broker/signon/ServerSpec.h"

#include "broker/signon/TfrmSelectServer.h"
#include "common/mstrings/MFunctions.h"

namespace zv {

bool ParseServerSpec(const QString &specification, QString &host, QString &uci, QString &user,
                     QString &password, int &port)
{
    host = specification;
    if (specification.contains(QLatin1Char('@'))) {
        const QString credentials = Piece(specification, QLatin1Char('@'), 1);
        user = Piece(credentials, QLatin1Char(':'), 1);
        password = Piece(credentials, QLatin1Char(':'), 2);
        host = Piece(specification, QLatin1Char('@'), 2);
    } else {
        user.clear();
        password.clear();
    }
    bool ok = false;
    const int number = Piece(host, QLatin1Char(':'), 2).toInt(&ok);
    if (ok && number > 0 && number <= 65535)
        port = number;
    // host still holds the whole host:port:UCI text here, so it is cut down to its first piece
    // last. For "lab:9200:ABC" port becomes 9200, uci "ABC" and host "lab".
    uci = Piece(host, QLatin1Char(':'), 3);
    host = Piece(host, QLatin1Char(':'), 1);
    if (!host.isEmpty())
        return true;
    return SelectServer(host, uci, port);
}

} // namespace zv
