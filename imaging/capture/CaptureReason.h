#pragma once

#include <QString>

namespace zvImaging70 {

// A server's or a share's reason inside a sentence of the capture pages: its lines joined, no
// full stop of its own; "no reason was given" for an empty one.
QString ReasonClause(const QString &Text);

} // namespace zvImaging70
