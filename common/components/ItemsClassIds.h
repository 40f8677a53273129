#pragma once

#include <QString>
#include <QUuid>

// Class identifier and ProgID of the super-bill control, chosen once and kept for every
// build: hosts create the control by them.
namespace zv::itemsids {

inline QUuid tavItemsClass() { return QUuid(QStringLiteral("{AC0D3DA7-A602-48B5-B2E2-90165BE8622C}")); }
inline QString tavItemsProgId() { return QStringLiteral("KepTavItems.tavItems"); }

} // namespace zv::itemsids
