#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the visit services control.
namespace KepTavVCPT::ids {

inline QUuid tavVCPTClass() { return QUuid(QStringLiteral("{5B7E1C93-2D48-4A6F-8E03-C91F4D6A7B10}")); }
inline QString tavVCPTProgId() { return QStringLiteral("KepTavVCPT.tavVCPT"); }

} // namespace KepTavVCPT::ids
