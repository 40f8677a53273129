#include "Objects/shared/forms/entry/EntrySave.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"

#include <QDialog>
#include <QPointer>

namespace modShared {

bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle, const QString &Command)
{
    return !Reply.failed && !CheckRPCError(Reply.text, ErrorTitle, Command);
}

bool closedWhileGone(QDialog &Form, const QString &What)
{
    if (!SessionGone())
        return false;
    QPointer<QDialog> form(&Form);
    WarningBox(LostStoreText(ReadBack::Unreadable, What), LostReplyTitle());
    // The box is a door: the form may have been closed or let go behind it.
    if (form && form->isVisible())
        form->reject();
    return true;
}

} // namespace modShared
