#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the E&M control.
namespace KepTavEM::ids {

inline QUuid tavEMCtrlClass() { return QUuid(QStringLiteral("{46F491B5-4E6D-4EB5-8055-44A4F0B9B930}")); }
inline QString tavEMCtrlProgId() { return QStringLiteral("KepTavEM.tavEMCtrl"); }

} // namespace KepTavEM::ids
