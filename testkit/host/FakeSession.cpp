/*
 * Plays the host session for code under test. The synchronous calls share call(), which records
 * the request, applies planned faults, finds a reply and either throws com::ComError or returns
 * the reply for conversion to the caller's type. RPCAsync picks its reply during the call but
 * hands it to the sink through a queued event, and server events travel the same way. That route
 * needs a running QCoreApplication and a session owned by a shared_ptr. Each interface operation
 * begins with checkFailure(), so a failure planned with failNext() strikes before anything is
 * recorded or changed.
 */
#include "testkit/host/FakeSession.h"

#include "common/mstrings/Delimiters.h"
#include "platform/com/ComError.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "testkit/host/FakePatient.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zv::testkit {

namespace {

// The platform's comma text: an item holding a blank, a control character, a quote or a
// comma is quoted with inner quotes doubled; a list of one empty item is "".
QString commaText(const QStringList &items)
{
    // Joining alone would give empty text, the same as for a list without items.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &item : items) {
        bool quote = false;
        for (const QChar c : item) {
            if (c.unicode() <= u' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        }
        // The items a b, c"d and e come out as "a b","c""d",e.
        if (quote) {
            QString doubled = item;
            doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + doubled + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}

// A registered name also covers its dotted sub-events: "LAB" matches "LAB" and "LAB.RESULT", but
// not "LABS". The size test comes first so that at() stays within the text. Case counts.
bool eventMatches(const QString &eventName, const QString &registered)
{
    return eventName == registered
        || (eventName.size() > registered.size() && eventName.startsWith(registered)
            && eventName.at(registered.size()) == QLatin1Char('.'));
}

} // namespace

FakeReply FakeReply::value(const com::Variant &value)
{
    FakeReply reply;
    reply.m_value = value;
    return reply;
}

FakeReply FakeReply::list(const QStringList &records)
{
    FakeReply reply;
    reply.m_isList = true;
    reply.m_records = records;
    return reply;
}

// The code reaches a sink through RPCCallbackError; a synchronous call raises the general failure
// code and passes on just the message.
FakeReply FakeReply::failure(const QString &message, int code)
{
    FakeReply reply;
    reply.m_failure = true;
    reply.m_errorCode = code;
    reply.m_errorText = message;
    return reply;
}

// A lost reply is also a failure, so isFailure() is true for both kinds and isLost() tells them
// apart.
FakeReply FakeReply::lost(const QString &message)
{
    FakeReply reply = failure(message);
    reply.m_lost = true;
    return reply;
}

QString FakeReply::lostReplyText()
{
    return QStringLiteral("The connection to the server was lost after the request was sent; no reply came back.");
}

QString FakeReply::asText() const
{
    if (!m_isList)
        return m_value.toString();
    QString text;
    for (const QString &record : m_records)
        text += record + crlf;
    return text;
}

QString FakeReply::asCommaText() const
{
    if (m_isList)
        return commaText(m_records);
    // Plain text is cut into lines first. The CR LF that ends the last line would leave an extra
    // empty item, so that one is dropped: "a" and "b", each with CR LF, give a,b. Empty text gives
    // empty text, while a lone CR LF is one empty item and gives "".
    QStringList lines = asText().split(crlf);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : commaText(lines);
}

int FakeReply::asInt() const
{
    // Blank text counts as 0 and does not reach the Variant conversion. asBool() makes the same
    // exception, asDate() does not.
    if (!m_isList && m_value.type() == com::VarType::String && m_value.toString().trimmed().isEmpty())
        return 0;
    return com::Variant(m_isList ? asText() : m_value).toInt();
}

bool FakeReply::asBool() const
{
    if (!m_isList && m_value.type() == com::VarType::String && m_value.toString().trimmed().isEmpty())
        return false;
    return com::Variant(m_isList ? asText() : m_value).toBool();
}

double FakeReply::asDate() const
{
    return com::Variant(m_isList ? asText() : m_value).toDate();
}

FakeSession::FakeSession() = default;
FakeSession::~FakeSession() = default;

void FakeSession::reply(const QString &name, const com::Variant &params, const FakeReply &reply)
{
    // Replacing in place keeps one entry per name and parameter pair, so the first match in
    // answer() is the sole match.
    for (Entry &entry : m_table) {
        if (entry.name == name && entry.params == params) {
            entry.reply = reply;
            return;
        }
    }
    m_table.append(Entry{name, params, reply});
}

QList<FakeCall> FakeSession::callsOf(const QString &name) const
{
    QList<FakeCall> result;
    for (const FakeCall &call : m_calls) {
        if (call.name == name)
            result << call;
    }
    return result;
}

// The table comes before the fallback, so a test can pin one exact call while a handler covers the
// rest. The fallback sees no handle or flag, even for RPCAsync.
FakeReply FakeSession::answer(const QString &method, const QString &name, const com::Variant &params)
{
    for (const Entry &entry : m_table) {
        if (entry.name == name && entry.params == params)
            return entry.reply;
    }
    if (m_fallback)
        return m_fallback(FakeCall{method, name, params});
    return FakeReply::failure(QStringLiteral("The fake host has no reply for %1 with %2").arg(name, params.debugText()));
}

void FakeSession::failNext(const QString &operation, const QString &message)
{
    // One message is held per operation, so a second failNext() before the call replaces the
    // first. The key is the session method, such as "RPCStr", not the remote procedure.
    m_failNext.insert(operation, message);
}

void FakeSession::checkFailure(const QString &operation)
{
    const auto it = m_failNext.find(operation);
    if (it == m_failNext.end())
        return;
    // The message is copied out before the erase ends the iterator's life, and the erase comes
    // before the throw so that the next call works again.
    const QString message = *it;
    m_failNext.erase(it);
    throw com::ComError(message);
}

// The order of steps gives each fault its meaning. A failNext() failure leaves no trace in
// calls(). A never-run call is recorded but stops before answer(), so a handler changes nothing. A
// lost reply is swapped in after answer(), when the handler's changes have been made.
FakeReply FakeSession::call(const QString &method, const QString &name, const com::Variant &params)
{
    checkFailure(method);
    m_calls.append(FakeCall{method, name, params});
    if (take(m_neverRun, name)) {
        if (m_goesWithLoss)
            m_connectionState = 0;
        throw com::ComError(FakeReply::lostReplyText(), com::hresult::Fail, CallOutcome::Unknown);
    }
    FakeReply reply = answer(method, name, params);
    // A call that fails anyway does not use up a planned loss, because takeLoss() is reached just
    // for good replies.
    if (!reply.isFailure() && takeLoss(name))
        reply = FakeReply::lost();
    if (reply.isLost() && m_goesWithLoss)
        m_connectionState = 0;
    // The outcome tells the caller whether the server may have done the work: Unknown after a lost
    // reply, Refused after a plain failure.
    if (reply.isFailure())
        throw com::ComError(reply.errorText(), com::hresult::Fail,
                            reply.isLost() ? CallOutcome::Unknown : CallOutcome::Refused);
    return reply;
}

void FakeSession::loseReplies(const QString &name, int times)
{
    if (times == 0)
        m_lose.remove(name);
    else
        m_lose.insert(name, times);
}

void FakeSession::neverRun(const QString &name, int times)
{
    if (times == 0)
        m_neverRun.remove(name);
    else
        m_neverRun.insert(name, times);
}

// Uses up one planned fault. With a count of 2, the first call leaves 1 and the second reaches 0
// and removes the entry. A count of -1 is not above 0, so it is left alone and goes on matching.
bool FakeSession::take(QHash<QString, int> &faults, const QString &name)
{
    const auto it = faults.find(name);
    if (it == faults.end())
        return false;
    if (*it > 0 && --*it == 0)
        faults.erase(it);
    return true;
}

QString FakeSession::RPCList(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCList"), Name, Params).asCommaText();
}

QString FakeSession::RPCText(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCText"), Name, Params).asText();
}

// Converts just as RPCText does; the two differ in the method name that is recorded and that
// failNext() looks for.
QString FakeSession::RPCStr(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCStr"), Name, Params).asText();
}

int FakeSession::RPCInt(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCInt"), Name, Params).asInt();
}

bool FakeSession::RPCBool(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCBool"), Name, Params).asBool();
}

double FakeSession::RPCDate(const QString &Name, const com::Variant &Params)
{
    return call(QStringLiteral("RPCDate"), Name, Params).asDate();
}

RpcHandle FakeSession::RPCAsync(const QString &Name, const com::Variant &Params,
                                const std::shared_ptr<ILYS_SessionEvents> &Sink, bool Flag)
{
    checkFailure(QStringLiteral("RPCAsync"));
    // Handles start at 1, which leaves 0 for the synchronous calls in the record.
    const RpcHandle handle = ++m_lastHandle;
    m_calls.append(FakeCall{QStringLiteral("RPCAsync"), Name, Params, handle, Flag});
    // This failure is raised from the call itself, because without a handle the caller could not
    // link a callback to it.
    if (take(m_neverRun, Name)) {
        if (m_goesWithLoss)
            m_connectionState = 0;
        throw com::ComError(FakeReply::lostReplyText(), com::hresult::Fail, CallOutcome::Unknown);
    }
    // The reply is taken now, from the table as it stands at the call.
    Pending pending{handle, Sink, answer(QStringLiteral("RPCAsync"), Name, Params)};
    // The server started it, and the handle never came back: nothing reaches the sink.
    if (pending.reply.isLost() || takeLoss(Name)) {
        if (m_goesWithLoss)
            m_connectionState = 0;
        throw com::ComError(pending.reply.isLost() ? pending.reply.errorText() : FakeReply::lostReplyText(),
                            com::hresult::Fail, CallOutcome::Unknown);
    }
    // An ordinary failure also takes this path and reaches the sink later. Turning holding off
    // does not send replies already held; releaseAsyncReplies() does.
    if (m_holdAsync)
        m_held.append(std::move(pending));
    else
        post(std::move(pending));
    return handle;
}

void FakeSession::releaseAsyncReplies()
{
    // Emptying the list in the same step means a second release does not send the same replies
    // again.
    const auto held = std::exchange(m_held, {});
    for (const Pending &pending : held)
        post(pending);
}

void FakeSession::post(Pending pending)
{
    // The queued event holds the session weakly: if the session is gone when the event runs, the
    // reply is dropped. A session not owned by a shared_ptr yields an empty pointer here, and
    // nothing would be delivered.
    std::weak_ptr<FakeSession> self = std::dynamic_pointer_cast<FakeSession>(weak_from_this().lock());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, pending = std::move(pending)] {
            if (auto session = self.lock())
                session->deliver(pending);
        },
        Qt::QueuedConnection);
}

void FakeSession::deliver(const Pending &pending)
{
    // The abort is checked at delivery, so RPCAbort() still stops a reply that is already queued.
    if (!pending.sink || (m_aborted.contains(pending.handle) && !m_deliverAfterAbort))
        return;
    // As from the host's event loop: what a sink throws is reported, not passed on.
    ui::guard([&] {
        if (pending.reply.isFailure())
            pending.sink->RPCCallbackError(pending.handle, pending.reply.errorCode(), pending.reply.errorText());
        else
            pending.sink->RPCCallback(pending.handle, pending.reply.asText());
    });
}

void FakeSession::RPCAbort(RpcHandle Handle)
{
    checkFailure(QStringLiteral("RPCAbort"));
    // Aborting just marks the handle, once however often it is repeated; deliver() acts on the
    // mark.
    if (!m_aborted.contains(Handle))
        m_aborted << Handle;
}

// The sinks are looked up when the event runs, not here, so one registered in between still hears
// it and one unregistered in between does not.
void FakeSession::fireServerEvent(const QString &name, const QString &stub)
{
    std::weak_ptr<FakeSession> self = std::dynamic_pointer_cast<FakeSession>(weak_from_this().lock());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, name, stub] {
            if (auto session = self.lock())
                session->deliverEvent(name, stub);
        },
        Qt::QueuedConnection);
}

void FakeSession::deliverEvent(const QString &name, const QString &stub)
{
    // Each sink once, however many of its names match; the set is fixed before delivery.
    QList<std::shared_ptr<ILYS_SessionEvents>> sinks;
    for (const Registration &registration : m_registrations) {
        if (eventMatches(name, registration.name) && !sinks.contains(registration.sink))
            sinks << registration.sink;
    }
    // The copied pointers keep each sink alive for the whole round, so a sink may unregister
    // itself or another from its callback. Each has its own guard, so one that throws does not
    // keep the event from the rest.
    for (const auto &sink : sinks)
        ui::guard([&] { sink->EventCallback(name, stub); });
}

QStringList FakeSession::registeredEvents(const std::shared_ptr<ILYS_SessionEvents> &sink) const
{
    QStringList names;
    for (const Registration &registration : m_registrations) {
        if (registration.sink == sink)
            names << registration.name;
    }
    return names;
}

QStringList FakeSession::registeredEvents() const
{
    QStringList names;
    for (const Registration &registration : m_registrations)
        names << registration.name;
    return names;
}

void FakeSession::RegisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink)
{
    checkFailure(QStringLiteral("RegisterEvent"));
    // A repeated pair is ignored, so a single UnregisterEvent() undoes any number of registrations
    // of it. The entry shares ownership of the sink until then.
    for (const Registration &registration : m_registrations) {
        if (registration.name == Name && registration.sink == Sink)
            return;
    }
    m_registrations.append(Registration{Name, Sink});
}

void FakeSession::UnregisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink)
{
    checkFailure(QStringLiteral("UnregisterEvent"));
    // The name must equal the registered one exactly; the dotted matching of events does not
    // apply. A pair that was not registered is passed over silently.
    m_registrations.removeIf([&](const Registration &r) { return r.name == Name && r.sink == Sink; });
}

void FakeSession::FireEvent(const QString &Name, const QString &Data)
{
    checkFailure(QStringLiteral("FireEvent"));
    m_fired.append({Name, Data});
    // The status text changes at once, while sinks hear of it from the event loop.
    if (Name == QLatin1String("STATUS"))
        m_status = Data;
    // The host hands a notification to the sinks registered for its name, as a server event.
    fireServerEvent(Name, Data);
}

bool FakeSession::ConnectSession(const QString &Param)
{
    checkFailure(QStringLiteral("ConnectSession"));
    // A refused attempt is counted too, and it leaves the connection state as it was.
    ++m_connectCount;
    if (m_connectSucceeds)
        m_connectionState = 1;
    return m_connectSucceeds;
}

int FakeSession::ConnectionState()
{
    checkFailure(QStringLiteral("ConnectionState"));
    return m_connectionState;
}

void FakeSession::RegisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink)
{
    checkFailure(QStringLiteral("RegisterContextSink"));
    // setPatient() must have been called first, since the patient is what takes the sink.
    if (!m_patient || !Sink)
        throw com::ComError(QStringLiteral("No patient context to listen to"));
    // The value advise() returns is kept beside the sink because unadvise() needs it later.
    m_contextSinks.append({Sink, m_patient->advise(Sink)});
}

void FakeSession::UnregisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink)
{
    checkFailure(QStringLiteral("UnregisterContextSink"));
    // Removes one registration per call, so a sink registered twice needs two calls. An unknown
    // sink is ignored.
    for (qsizetype i = 0; i < m_contextSinks.size(); ++i) {
        if (m_contextSinks[i].first == Sink) {
            if (m_patient)
                m_patient->unadvise(m_contextSinks[i].second);
            m_contextSinks.removeAt(i);
            return;
        }
    }
}

QString FakeSession::ExpandMacros(const QString &Text)
{
    checkFailure(QStringLiteral("ExpandMacros"));
    return m_expander ? m_expander(Text) : Text;
}

void FakeSession::setService(const QString &progId, const QUuid &clsid, const com::UnknownPtr &object)
{
    // An entry that shares either the identifier or the ProgID is replaced, so both lookups lead
    // to the same object. Two services given the same null identifier would therefore push each
    // other out.
    m_services.removeIf([&](const Named &n) { return n.clsid == clsid || text::asciiEqualsNoCase(n.progId, progId); });
    m_services.append(Named{progId, clsid, object});
}

void FakeSession::setHostObject(const QString &progId, const QUuid &clsid, const com::UnknownPtr &object)
{
    // Host objects have a list of their own, so an object set here is not found by GetService().
    m_hostObjects.removeIf([&](const Named &n) { return n.clsid == clsid || text::asciiEqualsNoCase(n.progId, progId); });
    m_hostObjects.append(Named{progId, clsid, object});
}

com::UnknownPtr FakeSession::findNamed(const QList<Named> &list, const QString &progId)
{
    for (const Named &named : list) {
        if (text::asciiEqualsNoCase(named.progId, progId))
            return named.object;
    }
    // An unknown name gives the same empty pointer as an entry set with an empty object.
    return {};
}

com::UnknownPtr FakeSession::findNamed(const QList<Named> &list, const QUuid &clsid)
{
    for (const Named &named : list) {
        if (named.clsid == clsid)
            return named.object;
    }
    return {};
}

com::UnknownPtr FakeSession::GetHostObjectByID(const QUuid &ClassId, int Reserved)
{
    checkFailure(QStringLiteral("GetHostObjectByID"));
    return findNamed(m_hostObjects, ClassId);
}

com::UnknownPtr FakeSession::GetHostObject(const QString &ProgId)
{
    checkFailure(QStringLiteral("GetHostObject"));
    return findNamed(m_hostObjects, ProgId);
}

com::UnknownPtr FakeSession::GetServiceByID(const QUuid &ClassId)
{
    checkFailure(QStringLiteral("GetServiceByID"));
    return findNamed(m_services, ClassId);
}

com::UnknownPtr FakeSession::GetService(const QString &ProgId)
{
    checkFailure(QStringLiteral("GetService"));
    return findNamed(m_services, ProgId);
}

double FakeSession::ServerNow()
{
    checkFailure(QStringLiteral("ServerNow"));
    return m_serverNow;
}

com::Variant FakeSession::GetProperty(const QString &Key)
{
    checkFailure(QStringLiteral("GetProperty"));
    const auto it = m_properties.constFind(Key);
    // A key that was not set reads as a null Variant and does not raise an error.
    return it == m_properties.cend() ? com::Variant::null() : *it;
}

void FakeSession::SetProperty(const QString &Key, const com::Variant &Value)
{
    checkFailure(QStringLiteral("SetProperty"));
    m_properties.insert(Key, Value);
}

} // namespace zv::testkit
