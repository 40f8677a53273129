#pragma once

#include <QString>

// The separators of the server's texts: "^" between the pieces of a record, CR LF between
// the lines of a multi-line reply or argument.
namespace zv {

inline const QString caret = QStringLiteral("^");
inline const QString crlf = QStringLiteral("\r\n");

} // namespace zv
