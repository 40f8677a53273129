/*
 * Keeps one shutdown request and one login message, and answers the calls that set or clear them.
 * The handlers and the module object share a single State through a shared_ptr, and its mutex
 * guards every field. A shutdown of all sessions flows from the request into the login message,
 * and from there into the sign-on module, which refuses AUTH while logins are disabled. An abort
 * ends the pending request and takes back only a message that the shutdown itself had set.
 */
#include "testkit/broker/ShutdownModule.h"

#include "testkit/broker/ModuleSupport.h"

#include <mutex>

namespace zv::testkit {

namespace {

// Takes the session numbers from the second subscript: "UID",1001 yields 1001. Entries of any
// other shape are skipped, and a null parameter gives an empty list.
QStringList recipientsOf(const RpcParameter *parameter)
{
    QStringList sessions;
    if (!parameter)
        return sessions;
    for (const ParameterEntry &entry : parameter->entries) {
        const QStringList items = subscriptItems(entry.subscript);
        if (items.size() == 2 && items.at(0) == QLatin1String("UID"))
            sessions << items.at(1);
    }
    return sessions;
}

QString targetText(bool all, const QStringList &recipients)
{
    if (all)
        return QStringLiteral("all sessions");
    // A count of 1 gives "1 selected session"; 0 or 2 takes the plural "s".
    return QStringLiteral("%1 selected session%2").arg(recipients.size()).arg(recipients.size() == 1 ? "" : "s");
}

} // namespace

struct ShutdownModule::State
{
    explicit State(const SignonModule &signon) : signon(signon) {}

    SignonModule signon;
    mutable std::mutex mutex;
    QString loginMessage;
    bool blocksSignOn = true;
    // True only while the login message came from SDINIT, so that SDABORT leaves a message set by
    // MSGLOGIN in place.
    bool blockedByShutdown = false;
    ShutdownRequest request;
    int aborts = 0;

    // Called with the lock held.
    void setLoginMessage(const QString &message)
    {
        loginMessage = message;
        // This takes the sign-on module's mutex while ours is held. Code that holds the sign-on
        // lock must therefore never call into this module, or the two could deadlock.
        signon.setLoginsDisabled(blocksSignOn && !message.isEmpty(), message);
    }
};

ShutdownModule::ShutdownModule(const SignonModule &signon) : m_state(std::make_shared<State>(signon)) {}

void ShutdownModule::install(LoopbackBrokerServer &server)
{
    std::shared_ptr<State> s = m_state;
    server.setHandler(QStringLiteral("XANQUTIL MSGLOGIN"), [s](const RpcContext &call) {
        std::lock_guard lock(s->mutex);
        if (const RpcParameter *message = call.request.param(1)) {
            s->setLoginMessage(message->literal());
            // The message now belongs to the caller, so a later abort must not clear it.
            s->blockedByShutdown = false;
            return RpcReply::text(QString());
        }
        return RpcReply::text(s->loginMessage);
    });
    server.setHandler(QStringLiteral("XANQUTIL SDINIT"), [s](const RpcContext &call) {
        const QString first = call.request.paramText(1);
        const qsizetype caret = first.indexOf(QLatin1Char('^'));
        bool ok = false;
        // "30^Going down" gives 30 seconds and the message "Going down". Without a caret the index
        // is -1, and left(-1) returns the whole text.
        const int seconds = first.left(caret).trimmed().toInt(&ok);
        if (!ok || seconds <= 0)
            return RpcReply::error(1, QStringLiteral("The shutdown delay is not a number of seconds."));
        ShutdownRequest request;
        request.pending = true;
        request.seconds = seconds;
        request.message = caret < 0 ? QString() : first.mid(caret + 1);
        request.allSessions = call.request.paramText(2) != QLatin1String("0");
        if (!request.allSessions)
            request.recipients = recipientsOf(call.request.param(3));
        std::lock_guard lock(s->mutex);
        s->request = request;
        // A login message already in force is kept, and so is its owner. The default text matters
        // because an empty message would not block sign-on.
        if (request.allSessions && s->loginMessage.isEmpty()) {
            s->setLoginMessage(request.message.isEmpty() ? QStringLiteral("Application is shutting down.") : request.message);
            s->blockedByShutdown = true;
        }
        return RpcReply::lines({QStringLiteral("Shutdown of %1 starts in %2 seconds.")
                                    .arg(targetText(request.allSessions, request.recipients))
                                    .arg(seconds)});
    });
    server.setHandler(QStringLiteral("XANQUTIL SDABORT"), [s](const RpcContext &call) {
        const bool all = call.request.paramText(1) != QLatin1String("0");
        const QStringList recipients = all ? QStringList() : recipientsOf(call.request.param(2));
        std::lock_guard lock(s->mutex);
        ++s->aborts;
        if (!s->request.pending)
            return RpcReply::lines({QStringLiteral("No shutdown is pending.")});
        // Only the flag is reset; shutdown() still shows the delay, message and recipients of the
        // cancelled request.
        s->request.pending = false;
        if (s->blockedByShutdown) {
            s->setLoginMessage(QString());
            s->blockedByShutdown = false;
        }
        return RpcReply::lines({QStringLiteral("Shutdown cancelled for %1.").arg(targetText(all, recipients))});
    });
}

void ShutdownModule::setMessageBlocksSignOn(bool blocks)
{
    std::lock_guard lock(m_state->mutex);
    m_state->blocksSignOn = blocks;
    // Applying the unchanged message again makes the new setting take effect at once.
    m_state->setLoginMessage(m_state->loginMessage);
}

QString ShutdownModule::loginMessage() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->loginMessage;
}

ShutdownRequest ShutdownModule::shutdown() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->request;
}

int ShutdownModule::abortCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->aborts;
}

} // namespace zv::testkit
