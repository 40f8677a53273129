#pragma once

#include <QString>

namespace zv {

// Splits a server specification, [user[:password]@]host[:port[:UCI]]. A port that is not a
// number from 1 to 65535 leaves port as it was. Without a host the server is chosen from the
// Servers list (SelectServer), which decides the result.
bool ParseServerSpec(const QString &specification, QString &host, QString &uci, QString &user,
                     QString &password, int &port);

} // namespace zv
