/*
 * Decides how a refused delete is told to the user, by reading the list again, and words the
 * message for a delete that was never sent.
 */
#include "Objects/vaccination/RefusedDelete.h"

#include "Objects/shared/SharedRpc.h"

namespace zvVaccination {

bool TellRefusedDelete(const QString &Reply, const QString &Title, const QString &What,
                       const std::function<modShared::ReadBack()> &Read)
{
    const QString refused = modShared::RPCErrorText(Reply, QStringLiteral("The delete of ") + What);
    // Unreadable is treated like Found: the delete counts as done only when the list was read and
    // the entry is missing.
    if (Read() != modShared::ReadBack::Missing) {
        modShared::ErrorBox(refused, Title);
        return false;
    }
    // What is written for mid-sentence and must not be empty, since its first letter is raised
    // here to open one.
    QString gone = What;
    gone[0] = gone[0].toUpper();
    modShared::InfoBox(refused + QStringLiteral("\r\n\r\n") + gone + QStringLiteral(" is not on file any more: it counts as deleted."),
                       QStringLiteral("Already Deleted"));
    return true;
}

QString UnsentDeleteText(const QString &What)
{
    return QStringLiteral("The server was not reached; ") + What
        + QStringLiteral(" was not deleted. Try again when the connection is back.");
}

} // namespace zvVaccination
