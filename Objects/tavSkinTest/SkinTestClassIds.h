#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the skin test history control.
namespace KepTavSkinTest::ids {

inline QUuid keptavSKClass() { return QUuid(QStringLiteral("{9F9B1E7D-65C1-486B-A9BC-D806240B4ECA}")); }
inline QString keptavSKProgId() { return QStringLiteral("KepTavSkinTest.keptavSK"); }

} // namespace KepTavSkinTest::ids
