#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the patient education control.
namespace KepTavPatientED::ids {

inline QUuid tavPatEdClass() { return QUuid(QStringLiteral("{5B0E7C1A-94D2-4E6B-8F3A-2C71D9E4A801}")); }
inline QString tavPatEdProgId() { return QStringLiteral("KepTavPatientEd.tavPatEd"); }

} // namespace KepTavPatientED::ids
