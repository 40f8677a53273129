#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the immunization record control.
namespace KepTavImmunization::ids {

inline QUuid tavImmClass() { return QUuid(QStringLiteral("{3C6E21B4-7A0D-4F5E-9B18-6D2A4E8C1F01}")); }
inline QString tavImmProgId() { return QStringLiteral("KepTavImmunization.tavImm"); }

} // namespace KepTavImmunization::ids
