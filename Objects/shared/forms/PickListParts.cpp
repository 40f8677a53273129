/*
 * Supplies the user number, the edit-rights argument and the strict number parsing that pick-list
 * forms build their calls from.
 */
#include "Objects/shared/forms/PickListParts.h"

#include "Objects/shared/SharedState.h"

namespace modShared::pickLists {

QString UserNumber()
{
    return QString::number(HostUser ? HostUser->Handle() : 0);
}

QString EditableArgument()
{
    return QStringLiteral("^^^") + UserNumber() + QLatin1Char('^') + (HasCACKey ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool ReadIen(const QString &Text, int &Ien)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    // Ien is written only on success, so "12a", empty text or a number too large for an int leaves
    // the caller's value as it was.
    if (ok)
        Ien = value;
    return ok;
}

} // namespace modShared::pickLists
