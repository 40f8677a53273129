/*
 * Merges the sign-on module's sessions with scripted workstations, answers queries about both and
 * posts events when they come, go or subscribe. Events for a workstation enter through a sink on
 * the server and reach State::deliver, which updates the script's state and collects the answers.
 * One mutex guards the workstations, the tracing flags and the logs. Methods that change these
 * gather their events as Posts under the lock and send them after releasing it, because std::mutex
 * is not recursive and a sink may lead back into deliver. A server is known only after install;
 * until then workstations are just stored.
 */
#include "testkit/broker/SessionModule.h"

#include "testkit/broker/SignonModule.h"

#include <QDateTime>

#include <mutex>
#include <optional>

namespace zv::testkit {

namespace {

const QString kRequest = QStringLiteral("ZVMANAGER.REQUEST");
const QString kResponse = QStringLiteral("ZVMANAGER.RESPONSE.");
const QString kMessage = QStringLiteral("MESSAGE");

// Days since 31 December 1840, a comma, and seconds since midnight: one minute into 1 January 1841
// is "1,60".
QString horolog(const QDateTime &when)
{
    const qint64 days = QDate(1840, 12, 31).daysTo(when.date());
    return QString::number(days) + QLatin1Char(',') + QString::number(when.time().msecsSinceStartOfDay() / 1000);
}

// The pieces must keep the same order as in workstationLine, since replies mix lines of both
// kinds.
QString signonLine(const SignonSession &s)
{
    return QStringList{QString::number(s.session), s.workstation, s.context, s.appId, s.userName,
                       horolog(s.loginTime), QString::number(4000 + s.connection)}
        .join(QLatin1Char('^'));
}

QString workstationLine(const VirtualWorkstation &w)
{
    return QStringList{QString::number(w.session), w.station, w.context, QStringLiteral("XANQ WORKSTATION"), w.user,
                       w.loginTime, w.process}
        .join(QLatin1Char('^'));
}

// An event waiting for the lock to be released. The field to names the receiving sessions for
// answers to a manager; the session events leave it as nullopt.
struct Post
{
    QString name;
    QString data;
    std::optional<QStringList> to;
};

} // namespace

// Shared by the module and the callbacks it registers, so it can outlive the module object.
struct SessionModule::State
{
    explicit State(const SignonModule &signon) : signon(signon) {}

    SignonModule signon; // shares the module's state
    // Not owned: null before install, and it has to stay alive while the module still posts or
    // subscribes.
    LoopbackBrokerServer *server = nullptr;
    // Mutable so that the const queries can lock it.
    mutable std::mutex mutex;
    std::map<int, VirtualWorkstation> workstations;
    std::map<int, bool> tracing;
    std::map<int, QStringList> messages;
    std::vector<MonitorRequest> requests;

    // The session line of a UID, from the workstations or the sign-on module; empty when unknown.
    QString lineOf(const QString &uid) const
    {
        bool ok = false;
        const int session = uid.toInt(&ok);
        if (!ok)
            return {};
        {
            // Held for the map lookup only, not across the call into the sign-on module. A
            // workstation wins over a signed-on session of the same number, as in getSessions.
            std::lock_guard lock(mutex);
            const auto it = workstations.find(session);
            if (it != workstations.end())
                return workstationLine(it->second);
        }
        for (const SignonSession &s : signon.sessions()) {
            if (s.session == session)
                return signonLine(s);
        }
        return {};
    }

    // Call without holding the mutex. Before install the posts are dropped.
    void send(const std::vector<Post> &posts)
    {
        if (!server)
            return;
        for (const Post &post : posts)
            server->postEvent(post.name, post.data, post.to);
    }

    // The caller holds the mutex, has set server and has stored the workstation, since at() throws
    // for an unknown session. A null posts subscribes silently.
    void connectWorkstation(int session, std::vector<Post> *posts)
    {
        const QString uid = QString::number(session);
        server->subscribe(uid, kRequest);
        server->subscribe(uid, kMessage);
        // The sink stays with the server, so it holds the state weakly and does nothing once the
        // state is gone.
        std::weak_ptr<State> weak = self;
        server->setEventSink(uid, [weak, session](const QString &name, const QString &data) {
            if (const auto s = weak.lock())
                s->deliver(session, name, data);
        });
        if (posts) {
            const QString line = workstationLine(workstations.at(session));
            posts->push_back({QStringLiteral("LOGIN"), line, std::nullopt});
            posts->push_back({QStringLiteral("SUBSCRIBE.") + kRequest, line, std::nullopt});
            posts->push_back({QStringLiteral("SUBSCRIBE.") + kMessage, line, std::nullopt});
        }
    }

    // An event reached a workstation.
    void deliver(int session, const QString &name, const QString &data)
    {
        std::vector<Post> posts;
        {
            std::lock_guard lock(mutex);
            const auto it = workstations.find(session);
            // A workstation may be removed before an event meant for it arrives.
            if (it == workstations.end())
                return;
            VirtualWorkstation &ws = it->second;
            if (name == kMessage || name.startsWith(kMessage + QLatin1Char('.'))) {
                messages[session] << data;
                return;
            }
            if (!name.startsWith(kRequest + QLatin1Char('.')))
                return;
            // "ZVMANAGER.REQUEST.ATTACH.12" leaves "ATTACH.12": verb "ATTACH", manager "12".
            // Cutting at the last dot lets a page name contain dots; a missing dot or an empty
            // verb is ignored.
            const QString rest = name.mid(kRequest.size() + 1);
            const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
            if (dot <= 0)
                return;
            const QString verb = rest.left(dot);
            const QString manager = rest.mid(dot + 1);
            // Logged before the ownership check, so monitorRequests also shows requests that get
            // no answer.
            requests.push_back({session, verb, data, manager});
            const QString reply = kResponse + verb + QLatin1Char('.') + QString::number(session);
            const QStringList to{manager};
            const bool isOwner = ws.owner == manager;
            if (verb == QLatin1String("ATTACH")) {
                // With owner 7, an ATTACH from 12 without data is answered "7", which tells 12 who
                // holds the workstation. With data "1", 7 is sent a DETACH and 12 gets "12"
                // followed by the page lines. An owner attaching again gets the pages again, and
                // its tracing stops.
                if (ws.owner.isEmpty() || isOwner || data == QLatin1String("1")) {
                    // Has to run before the owner is overwritten, as it addresses the old one.
                    if (!ws.owner.isEmpty() && !isOwner)
                        posts.push_back({kResponse + QStringLiteral("DETACH.") + QString::number(session), QString(),
                                         QStringList{ws.owner}});
                    ws.owner = manager;
                    tracing[session] = false;
                    posts.push_back({reply, (QStringList{manager} + ws.pages).join(QStringLiteral("\r\n")), to});
                } else {
                    posts.push_back({reply, ws.owner, to});
                }
            } else if (!isOwner) {
                return;
            } else if (verb == QLatin1String("DETACH")) {
                ws.owner.clear();
                tracing[session] = false;
                posts.push_back({reply, QString(), to});
            } else if (verb == QLatin1String("TRACE")) {
                const bool start = data == QLatin1String("1");
                // The scripted messages go out only on the change from off to on; a repeated "1"
                // sends nothing.
                const bool wasTracing = tracing[session];
                tracing[session] = start;
                if (start && !wasTracing) {
                    for (const QString &message : ws.traces)
                        posts.push_back({reply, message, to});
                }
            } else if (const auto page = ws.rows.find(verb); page != ws.rows.end()) {
                posts.push_back({reply, page->second.join(QStringLiteral("\r\n")), to});
            }
        }
        send(posts);
    }

    // S, U and D requests of connected sessions.
    void sessionRequest(const RpcContext &call)
    {
        const QString uid = call.request.uid();
        std::vector<Post> posts;
        if (call.request.type == 'S' || call.request.type == 'U') {
            const QString line = lineOf(uid);
            if (line.isEmpty())
                return;
            const QString prefix = call.request.type == 'S' ? QStringLiteral("SUBSCRIBE.") : QStringLiteral("UNSUBSCRIBE.");
            posts.push_back({prefix + call.request.event(), line, std::nullopt});
        } else if (call.request.type == 'D') {
            // The session line is made from the copy that endSession fills in, so it does not
            // depend on the session still being listed. If no session was ended, nothing is
            // posted.
            SignonSession ended;
            if (!signon.endSession(uid.toInt(), &ended))
                return;
            const QString line = signonLine(ended);
            // The subscriptions are removed here but announced after the loop, ahead of LOGOUT.
            for (const QString &event : server->subscriptions(uid)) {
                server->unsubscribe(uid, event);
                posts.push_back({QStringLiteral("UNSUBSCRIBE.") + event, line, std::nullopt});
            }
            posts.push_back({QStringLiteral("LOGOUT"), line, std::nullopt});
        }
        send(posts);
    }

    RpcReply getSessions(const RpcContext &call) const
    {
        const QString only = call.request.paramText(1).trimmed();
        const QString context = call.request.paramText(2);
        QStringList lines;
        // Keyed by session number, which sorts the reply and lets a workstation replace a
        // signed-on session of the same number.
        std::map<int, QString> bySession;
        for (const SignonSession &s : signon.sessions()) {
            if (context.isEmpty() || s.context == context)
                bySession[s.session] = signonLine(s);
        }
        {
            std::lock_guard lock(mutex);
            for (const auto &[number, ws] : workstations) {
                if (context.isEmpty() || ws.context == context)
                    bySession[number] = workstationLine(ws);
            }
        }
        for (const auto &[number, line] : bySession) {
            // Compared as text: "7" finds session 7, "007" does not. A session nobody has gives an
            // empty list, not an error.
            if (only.isEmpty() || only == QString::number(number))
                lines << line;
        }
        return RpcReply::lines(lines);
    }

    RpcReply getSubscribers(const RpcContext &call) const
    {
        const QString event = call.request.paramText(1);
        if (event.isEmpty())
            return RpcReply::error(1, QStringLiteral("No event name"));
        QStringList lines;
        for (const QString &uid : server->subscribers(event)) {
            // A subscriber that is neither signed on nor a workstation has no line and is left
            // out.
            const QString line = lineOf(uid);
            if (!line.isEmpty())
                lines << line;
        }
        return RpcReply::lines(lines);
    }

    // Set by the SessionModule constructor, because a shared_ptr to the state does not exist yet
    // while State is being constructed.
    std::weak_ptr<State> self;
};

SessionModule::SessionModule(const SignonModule &signon) : m_state(std::make_shared<State>(signon))
{
    m_state->self = m_state;
}

SessionModule::~SessionModule() = default;

void SessionModule::install(LoopbackBrokerServer &server)
{
    std::shared_ptr<State> s = m_state;
    {
        std::lock_guard lock(s->mutex);
        s->server = &server;
        // Workstations added before install are subscribed without LOGIN or SUBSCRIBE events.
        for (const auto &[number, ws] : s->workstations)
            s->connectWorkstation(number, nullptr);
    }
    // These handlers and the session hook own the state, so the server can still answer after the
    // module object is gone.
    server.setHandler(QStringLiteral("XANNBRPC GETSESSN"), [s](const RpcContext &call) { return s->getSessions(call); });
    server.setHandler(QStringLiteral("XANNBEVT GETSUBSC"), [s](const RpcContext &call) { return s->getSubscribers(call); });
    server.setSessionHook([s](const RpcContext &call) { s->sessionRequest(call); });
    // The state holds a sign-on module that shares its data with the one observed; a strong
    // pointer in the observer would close a cycle and keep the state alive.
    std::weak_ptr<State> weak = s;
    s->signon.setSessionObserver([weak](const SignonSession &session) {
        if (const auto state = weak.lock())
            state->send({{QStringLiteral("LOGIN"), signonLine(session), std::nullopt}});
    });
}

void SessionModule::addWorkstation(const VirtualWorkstation &workstation)
{
    std::vector<Post> posts;
    {
        std::lock_guard lock(m_state->mutex);
        VirtualWorkstation ws = workstation;
        if (ws.loginTime.isEmpty())
            ws.loginTime = horolog(QDateTime::currentDateTime());
        // A workstation with the same session number is replaced and its tracing is switched off;
        // messages already logged for that number stay.
        m_state->workstations[ws.session] = ws;
        m_state->tracing[ws.session] = false;
        if (m_state->server)
            m_state->connectWorkstation(ws.session, &posts);
    }
    m_state->send(posts);
}

void SessionModule::removeWorkstation(int session)
{
    std::vector<Post> posts;
    {
        std::lock_guard lock(m_state->mutex);
        const auto it = m_state->workstations.find(session);
        if (it == m_state->workstations.end())
            return;
        // Built before the erase, which ends the life of the entry it reads.
        const QString line = workstationLine(it->second);
        m_state->workstations.erase(it);
        if (LoopbackBrokerServer *server = m_state->server) {
            const QString uid = QString::number(session);
            server->setEventSink(uid, {});
            for (const QString &event : {kRequest, kMessage}) {
                server->unsubscribe(uid, event);
                posts.push_back({QStringLiteral("UNSUBSCRIBE.") + event, line, std::nullopt});
            }
            posts.push_back({QStringLiteral("LOGOUT"), line, std::nullopt});
        }
    }
    m_state->send(posts);
}

// Posts nothing and leaves tracing as it was, unlike an ATTACH request.
void SessionModule::setOwner(int session, const QString &manager)
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->workstations.find(session);
    if (it != m_state->workstations.end())
        it->second.owner = manager;
}

bool SessionModule::sendTrace(int session, const QString &message)
{
    QString owner;
    {
        std::lock_guard lock(m_state->mutex);
        const auto it = m_state->workstations.find(session);
        if (it == m_state->workstations.end() || !m_state->tracing[session] || it->second.owner.isEmpty())
            return false;
        // Copied so that it can be used after the lock is released.
        owner = it->second.owner;
    }
    m_state->send({{kResponse + QStringLiteral("TRACE.") + QString::number(session), message, QStringList{owner}}});
    // True says that the message was handed on, not that the manager received it.
    return true;
}

QString SessionModule::owner(int session) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->workstations.find(session);
    return it == m_state->workstations.end() ? QString() : it->second.owner;
}

bool SessionModule::isTracing(int session) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->tracing.find(session);
    return it != m_state->tracing.end() && it->second;
}

std::vector<MonitorRequest> SessionModule::monitorRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QStringList SessionModule::messagesReceived(int session) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->messages.find(session);
    return it == m_state->messages.end() ? QStringList() : it->second;
}

// Empties the two logs only; workstations, owners and tracing stay.
void SessionModule::clearLog()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
    m_state->messages.clear();
}

} // namespace zv::testkit
