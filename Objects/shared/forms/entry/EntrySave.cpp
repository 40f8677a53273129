#include "Objects/shared/forms/entry/EntrySave.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"

#include <QDialog>
#include <QPointer>

#include <exception>

namespace modShared {

bool callSucceeded(const RpcReply &Reply, const QString &ErrorTitle, const QString &Command)
{
    return !Reply.failed && !CheckRPCError(Reply.text, ErrorTitle, Command);
}

namespace {

// The host's words for its way back ("Session > Sign On Again..."), as a bracket; none when
// it names none.
QString signOnAgain()
{
    try {
        const zv::com::Variant way = HostSession ? HostSession->GetProperty(zv::SignOnAgainKey()) : zv::com::Variant();
        return way.isNull() || way.isEmpty() ? QString() : QStringLiteral(" (") + way.toString() + QLatin1Char(')');
    } catch (const std::exception &) {
        return {};
    }
}

bool closeTelling(QDialog &Form, const QString &Text, const QString &Title)
{
    QPointer<QDialog> form(&Form);
    WarningBox(Text, Title);
    // The box is a door: the form may have been closed or let go behind it.
    if (form && form->isVisible())
        form->reject();
    return true;
}

} // namespace

bool closedUnsentWhileGone(QDialog &Form, const QString &What)
{
    if (!SessionGone())
        return false;
    return closeTelling(Form,
                        QStringLiteral("The connection to the server is gone, so ") + What
                            + QStringLiteral(" was not sent: nothing was stored. After you sign on again") + signOnAgain()
                            + QStringLiteral(", add it again."),
                        QStringLiteral("Not Connected"));
}

bool closedWhileGone(QDialog &Form, const QString &What)
{
    if (!SessionGone())
        return false;
    return closeTelling(Form, LostStoreText(ReadBack::Unreadable, What), LostReplyTitle());
}

} // namespace modShared
