#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the health factors control.
namespace KepTavHealthFactors::ids {

inline QUuid tavHFClass() { return QUuid(QStringLiteral("{A4C27E93-1B6D-4F0A-9E58-3D7C2B8F6410}")); }
inline QString tavHFProgId() { return QStringLiteral("KepTavHealthFactors.tavHF"); }

} // namespace KepTavHealthFactors::ids
