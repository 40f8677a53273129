#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the visit diagnosis control.
namespace KepTavVPOV::ids {

inline QUuid tavVPOVClass() { return QUuid(QStringLiteral("{8E2D4A17-3C5B-4F90-A6E1-7B94C0D3F200}")); }
inline QString tavVPOVProgId() { return QStringLiteral("KepTavVPOV.tavVPOV"); }

} // namespace KepTavVPOV::ids
