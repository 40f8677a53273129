#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the diagnosis history control.
namespace KepTavPovHistory::ids {

inline QUuid tavPovHistoryClass() { return QUuid(QStringLiteral("{AE82C827-D8CE-4B89-A1B7-6D93A2B5137D}")); }
inline QString tavPovHistoryProgId() { return QStringLiteral("KepTavPovHistory.tavPovHistory"); }

} // namespace KepTavPovHistory::ids
