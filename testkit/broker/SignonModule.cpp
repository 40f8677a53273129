/*
 * Plays the server's side of sign-on and decides which calls a connection may make. AUTH finds the
 * user by codes or by account identity, settles the session number, and either signs the
 * connection on or leaves it waiting for CVC to change the verify code. The request gate reads the
 * standing that these two calls leave behind. Handlers, gate and copies of the module share one
 * State under one mutex, which the handlers release before the observer is told of a new session.
 */
#include "testkit/broker/SignonModule.h"

#include "common/cipher/zvHash.h"
#include "platform/text/AsciiCase.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zv::testkit {

namespace {

const QString kAuth = QStringLiteral("XANNBRPC AUTH");
const QString kDialog = QStringLiteral("XANNBRPC DIALOG");
const QString kCvc = QStringLiteral("XANNBRPC CVC");

// None has to stay the first enumerator: looking up an unknown connection with operator[] creates
// a zero value, which must mean not signed on.
enum class Standing { None, MustChange, SignedOn };

// Pieces count from 1: piece 2 of "ab;cd" at ';' is "cd". A piece that does not exist is empty.
QString piece(const QString &text, QChar delimiter, int number)
{
    return text.section(delimiter, number - 1, number - 1);
}

} // namespace

struct SignonModule::State
{
    mutable std::mutex mutex;
    // find() and byIdentity() return pointers into this vector. Adding a user can move its
    // elements, so such a pointer is good only while the lock is held.
    std::vector<SignonUser> users;
    bool caseSensitive = false;
    bool loginsDisabled = false;
    QString disabledMessage;
    QStringList signonText{QStringLiteral("Welcome to the loopback server.")};
    QString serverLine; // empty: LOOPBACK^ROU^PRD and the port the server listens on
    quint16 listenPort = 0;
    QStringList lockResult;
    std::map<int, QString> dialogTexts;
    std::map<quint64, Standing> connections;       // by connection id
    std::map<quint64, QString> connectionUser;     // access code of the connection's user
    // Entries stay after endSession, which lets the same user resume the number later through the
    // UID.
    std::map<int, QString> sessions;               // session number -> access code
    int nextSession = 1001;
    std::map<quint64, int> connectionSession;      // the session each connection signed on to
    std::map<quint64, QString> connectionApp, connectionStation;
    std::map<int, SignonSession> signedOn;         // sessions that reached state 0
    // Filled by markSignedOn and emptied by announce. The connection id as key keeps calls on
    // different connections from taking each other's entry.
    std::map<quint64, SignonSession> fresh;        // signed on by the call now running
    std::function<void(const SignonSession &)> observer;

    QString lastAppId, lastWorkstation, lastIdentity;
    bool lastCodesEmpty = false;
    int auths = 0, lockRes = 0, divSets = 0, lastSession = 0;
    QString lastDivSet;

    bool same(const QString &a, const QString &b) const
    {
        return caseSensitive ? a == b : text::asciiEqualsNoCase(a, b);
    }

    // An empty access code matches nobody, so a connection that has no user yet gets null here.
    // With duplicate codes the user added first wins.
    SignonUser *find(const QString &access)
    {
        for (SignonUser &u : users) {
            if (!access.isEmpty() && same(u.accessCode, access))
                return &u;
        }
        return nullptr;
    }

    // Compares the deciphered texts, so two different scrambled forms of one identity still match.
    // An identity that deciphers to nothing matches no user.
    SignonUser *byIdentity(const QString &identity)
    {
        if (identity.isEmpty())
            return nullptr;
        const QString plain = Decrypt(identity);
        for (SignonUser &u : users) {
            if (!u.accountIdentity.isEmpty() && Decrypt(u.accountIdentity) == plain && !plain.isEmpty())
                return &u;
        }
        return nullptr;
    }

    // Session 1001 in division 500 gives "1001^SV1001^500".
    QString sessionLine(int session, const SignonUser &user) const
    {
        return QString::number(session) + QStringLiteral("^SV") + QString::number(session) + QLatin1Char('^')
               + user.currentDivision;
    }

    QString statusLine() const
    {
        return serverLine.isEmpty() ? QStringLiteral("LOOPBACK^ROU^PRD^") + QString::number(listenPort) : serverLine;
    }

    // Puts the two fixed lines first and the sign-on text after them, in refusals as well as
    // successes.
    RpcReply reply(const QString &first, const QString &second) const
    {
        QStringList lines{first, second};
        lines += signonText;
        return RpcReply::lines(lines);
    }

    // Needs the lock held by the caller. Resuming a session replaces its entry in signedOn, which
    // then names the new connection and login time.
    void markSignedOn(const RpcContext &call, int session, const SignonUser &user, const QString &appId,
                      const QString &workstation)
    {
        connections[call.connection] = Standing::SignedOn;
        SignonSession entry;
        entry.session = session;
        entry.connection = call.connection;
        entry.userName = user.name.isEmpty() ? QStringLiteral("USER,UNNAMED") : user.name;
        entry.workstation = workstation;
        entry.appId = appId;
        entry.context = call.request.context();
        entry.loginTime = QDateTime::currentDateTime();
        signedOn[session] = entry;
        fresh[call.connection] = entry;
    }

    // Tells the observer of a session the call just signed on.
    void announce(const RpcContext &call)
    {
        // The observer is copied out under the lock and called after it is released, so it may
        // call back into this module without deadlocking on the mutex. A refused sign-on has left
        // no fresh entry, and nothing is told.
        std::function<void(const SignonSession &)> tell;
        SignonSession entry;
        {
            std::lock_guard lock(mutex);
            const auto it = fresh.find(call.connection);
            if (it == fresh.end())
                return;
            entry = it->second;
            fresh.erase(it);
            tell = observer;
        }
        if (tell)
            tell(entry);
    }

    RpcReply auth(const RpcContext &call)
    {
        std::lock_guard lock(mutex);
        // Counting and recording come before any refusal, so the getters also reflect attempts
        // that failed.
        ++auths;
        lastAppId = call.request.paramText(1);
        lastWorkstation = call.request.paramText(2);
        lastIdentity = call.request.paramText(3);
        const QString codes = call.request.paramText(4);
        lastCodesEmpty = codes.isEmpty();
        // Checked before the codes, so state 2 is answered whether or not they are right.
        if (loginsDisabled)
            return reply(QStringLiteral("2^") + disabledMessage, statusLine());

        SignonUser *user = nullptr;
        if (codes.isEmpty()) {
            user = byIdentity(lastIdentity);
            if (!user)
                return reply(QStringLiteral("4^"), statusLine());
        } else {
            const std::optional<QString> plain = tryDecrypt(codes);
            if (!plain)
                return reply(QStringLiteral("4^Not a valid sign-on."), statusLine());
            // The deciphered text is access code, semicolon, verify code. An unknown access code
            // and a wrong verify code get the same answer.
            user = find(piece(*plain, QLatin1Char(';'), 1));
            if (!user || !same(user->verifyCode, piece(*plain, QLatin1Char(';'), 2)))
                return reply(QStringLiteral("4^Not a valid ACCESS CODE/VERIFY CODE pair."), statusLine());
        }

        bool ok = false;
        // A UID is resumed only if it is a positive number already given to this same user. If
        // 1001 belongs to one user and another sends UID 1001, that other user gets the next free
        // number. Text that is not a number leaves ok false and also leads to a new session.
        int session = call.request.uid().toInt(&ok);
        const auto known = sessions.find(session);
        if (!ok || session <= 0 || known == sessions.end() || !same(known->second, user->accessCode))
            session = nextSession++;
        sessions[session] = user->accessCode;
        lastSession = session;
        // Stored before the verify code check because CVC, DIVGET and DIVSET find their user
        // through the connection, and CVC finishes the sign-on with the session, application and
        // workstation kept here.
        connectionUser[call.connection] = user->accessCode;
        connectionSession[call.connection] = session;
        connectionApp[call.connection] = lastAppId;
        connectionStation[call.connection] = lastWorkstation;
        if (user->mustChangeVerifyCode) {
            // The session has its number now but stays out of signedOn, and the observer hears
            // nothing, until CVC succeeds.
            connections[call.connection] = Standing::MustChange;
            return reply(QStringLiteral("1^Your verify code has expired or needs changing."), sessionLine(session, *user));
        }
        markSignedOn(call, session, *user, lastAppId, lastWorkstation);
        return reply(QStringLiteral("0^"), sessionLine(session, *user));
    }

    // Replies with state 1 when the codes cannot be read or the current one is wrong, 2 when the
    // new one is refused, and 0 when it is changed. Only the last alters the user or the
    // connection.
    RpcReply cvc(const RpcContext &call)
    {
        std::lock_guard lock(mutex);
        SignonUser *user = find(connectionUser[call.connection]);
        const std::optional<QString> oldCode = tryDecrypt(call.request.paramText(1));
        const std::optional<QString> newCode = tryDecrypt(call.request.paramText(2));
        if (!user || !oldCode || !newCode)
            return RpcReply::text(QStringLiteral("1^The codes could not be read."));
        if (!same(*oldCode, user->verifyCode))
            return RpcReply::text(QStringLiteral("1^The current verify code is not correct."));
        // The comparison follows the case setting: while case is ignored, changing "abc" to "ABC"
        // is refused as no change. Two characters are too few, three are enough.
        if (newCode->size() < 3 || same(*newCode, *oldCode))
            return RpcReply::text(QStringLiteral("2^The new verify code is not acceptable."));
        user->verifyCode = *newCode;
        user->mustChangeVerifyCode = false;
        markSignedOn(call, connectionSession[call.connection], *user, connectionApp[call.connection],
                     connectionStation[call.connection]);
        return RpcReply::text(QStringLiteral("0^Your verify code has been changed."));
    }

    // An empty optional lets the call go on to its handler; a reply refuses it. AUTH and DIALOG
    // pass without a look at the connection, since a client needs them before it has signed on.
    std::optional<RpcReply> gate(const RpcContext &call)
    {
        const QString rpc = call.request.rpcName();
        if (rpc == kAuth || rpc == kDialog)
            return std::nullopt;
        std::lock_guard lock(mutex);
        const Standing standing = connections[call.connection];
        if (standing == Standing::SignedOn || (standing == Standing::MustChange && rpc == kCvc))
            return std::nullopt;
        return RpcReply::error(1, QStringLiteral("Not signed on: ") + rpc);
    }
};

SignonModule::SignonModule() : m_state(std::make_shared<State>()) {}

void SignonModule::install(LoopbackBrokerServer &server)
{
    std::shared_ptr<State> s = m_state;
    {
        std::lock_guard lock(s->mutex);
        // The port is copied once, here, and the default server line goes on showing that value.
        s->listenPort = server.port();
    }
    server.setHandler(kAuth, [s](const RpcContext &call) {
        // auth() has released the mutex by the time it returns. announce() locks the same mutex,
        // which is not recursive, so it cannot be called from inside auth().
        RpcReply reply = s->auth(call);
        s->announce(call);
        return reply;
    });
    server.setHandler(kCvc, [s](const RpcContext &call) {
        RpcReply reply = s->cvc(call);
        s->announce(call);
        return reply;
    });
    server.setHandler(QStringLiteral("XANNBRPC DIVGET"), [s](const RpcContext &call) {
        std::lock_guard lock(s->mutex);
        SignonUser *user = s->find(s->connectionUser[call.connection]);
        if (!user)
            return RpcReply::text(QStringLiteral("0"));
        // The first line is the current division, with "0" for none; the user's choices follow.
        QStringList lines{user->currentDivision.isEmpty() ? QStringLiteral("0") : user->currentDivision};
        lines += user->divisions;
        return RpcReply::lines(lines);
    });
    server.setHandler(QStringLiteral("XANNBRPC DIVSET"), [s](const RpcContext &call) {
        std::lock_guard lock(s->mutex);
        ++s->divSets;
        const QString number = call.request.paramText(1);
        s->lastDivSet = number;
        SignonUser *user = s->find(s->connectionUser[call.connection]);
        if (!user)
            return RpcReply::text(QStringLiteral("0"));
        for (const QString &line : user->divisions) {
            // Only a number from the user's own list is accepted. With the line "500^MAIN^500A",
            // "500" is taken and answered with "1", while "500A" gets "0" and leaves the division
            // as it was.
            if (piece(line, QLatin1Char('^'), 1) == number) {
                user->currentDivision = number;
                return RpcReply::text(QStringLiteral("1"));
            }
        }
        return RpcReply::text(QStringLiteral("0"));
    });
    server.setHandler(QStringLiteral("XANNBRPC LOCKRES"), [s](const RpcContext &) {
        std::lock_guard lock(s->mutex);
        ++s->lockRes;
        return RpcReply::lines(s->lockResult);
    });
    server.setHandler(kDialog, [s](const RpcContext &call) {
        std::lock_guard lock(s->mutex);
        // Text that is not a number converts to 0 and so looks up dialog 0. A number without a
        // text answers an empty string.
        const auto it = s->dialogTexts.find(call.request.paramText(1).toInt());
        return RpcReply::text(it == s->dialogTexts.end() ? QString() : it->second);
    });
    server.setRequestGate([s](const RpcContext &call) { return s->gate(call); });
}

void SignonModule::addUser(const SignonUser &user)
{
    std::lock_guard lock(m_state->mutex);
    m_state->users.push_back(user);
}

// Returns a copy, so changes made to it do not reach the module. An unknown access code gives a
// default user with empty fields.
SignonUser SignonModule::user(const QString &accessCode) const
{
    std::lock_guard lock(m_state->mutex);
    SignonUser *u = m_state->find(accessCode);
    return u ? *u : SignonUser{};
}

void SignonModule::setCaseSensitive(bool caseSensitive)
{
    std::lock_guard lock(m_state->mutex);
    m_state->caseSensitive = caseSensitive;
}

// Affects only later AUTH calls. The gate does not look at this flag, so connections already
// signed on keep working.
void SignonModule::setLoginsDisabled(bool disabled, const QString &message)
{
    std::lock_guard lock(m_state->mutex);
    m_state->loginsDisabled = disabled;
    m_state->disabledMessage = message;
}

void SignonModule::setSignonText(const QStringList &lines)
{
    std::lock_guard lock(m_state->mutex);
    m_state->signonText = lines;
}

void SignonModule::setServerLine(const QString &line)
{
    std::lock_guard lock(m_state->mutex);
    m_state->serverLine = line;
}

void SignonModule::setLockResult(const QStringList &lines)
{
    std::lock_guard lock(m_state->mutex);
    m_state->lockResult = lines;
}

void SignonModule::setDialogText(int number, const QString &text)
{
    std::lock_guard lock(m_state->mutex);
    m_state->dialogTexts[number] = text;
}

std::vector<SignonSession> SignonModule::sessions() const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<SignonSession> list;
    // The map is ordered by session number, and so is the list.
    for (const auto &[number, entry] : m_state->signedOn)
        list.push_back(entry);
    return list;
}

bool SignonModule::endSession(int session, SignonSession *ended)
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->signedOn.find(session);
    if (it == m_state->signedOn.end())
        return false;
    if (ended)
        *ended = it->second;
    // The gate now refuses this connection until it signs on again. The entry is read here and
    // copied to the caller before erase() destroys it.
    m_state->connections[it->second.connection] = Standing::None;
    m_state->signedOn.erase(it);
    return true;
}

// Replaces the earlier observer; an empty function stops the notices.
void SignonModule::setSessionObserver(std::function<void(const SignonSession &session)> observer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->observer = std::move(observer);
}

// Each getter copies its member while the lock is held, so a caller never sees a value that a
// handler is halfway through changing.
#define ZV_SIGNON_GETTER(type, name, member)            \
    type SignonModule::name() const                     \
    {                                                   \
        std::lock_guard lock(m_state->mutex);           \
        return m_state->member;                         \
    }
ZV_SIGNON_GETTER(QString, lastAppId, lastAppId)
ZV_SIGNON_GETTER(QString, lastWorkstation, lastWorkstation)
ZV_SIGNON_GETTER(QString, lastAccountIdentity, lastIdentity)
ZV_SIGNON_GETTER(bool, lastCodesEmpty, lastCodesEmpty)
ZV_SIGNON_GETTER(int, authCount, auths)
ZV_SIGNON_GETTER(int, lockResCount, lockRes)
ZV_SIGNON_GETTER(int, divSetCount, divSets)
ZV_SIGNON_GETTER(QString, lastDivSet, lastDivSet)
ZV_SIGNON_GETTER(int, lastSession, lastSession)
#undef ZV_SIGNON_GETTER

} // namespace zv::testkit
