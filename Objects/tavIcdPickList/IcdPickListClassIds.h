#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the ICD pick list control.
namespace KepTavIcdPickList::ids {

inline QUuid IcdPickListClass() { return QUuid(QStringLiteral("{3E10EFB2-4731-4BC1-A88B-F09FA2FB2432}")); }
inline QString IcdPickListProgId() { return QStringLiteral("KepTavIcdPickList.IcdPickList"); }

} // namespace KepTavIcdPickList::ids
