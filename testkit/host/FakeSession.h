#pragma once

#include "common/host/ILYS_Session.h"
#include "platform/com/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv::testkit {

class FakePatient;

// What the fake answers to one call: a value, a list of records, or a host failure (which
// the call raises, or an asynchronous call reports through RPCCallbackError).
class FakeReply
{
public:
    static FakeReply value(const com::Variant &value);
    static FakeReply text(const QString &text) { return value(com::Variant(text)); }
    // Records as the host sends them: RPCText and RPCStr end every record with CR LF,
    // RPCList gives their comma text.
    static FakeReply list(const QStringList &records);
    // The call never reached the server: nothing happened there.
    static FakeReply failure(const QString &message, int code = 1);
    // The server ran the call and its reply was lost: the call fails as unknown.
    static FakeReply lost(const QString &message = lostReplyText());
    static QString lostReplyText();

    bool isFailure() const { return m_failure; }
    bool isLost() const { return m_lost; }
    int errorCode() const { return m_errorCode; }
    const QString &errorText() const { return m_errorText; }

    // The reply as each typed call converts it.
    QString asText() const;
    QString asCommaText() const;
    int asInt() const;
    bool asBool() const;
    double asDate() const;

private:
    bool m_failure = false;
    bool m_lost = false;
    bool m_isList = false;
    com::Variant m_value;
    QStringList m_records;
    int m_errorCode = 0;
    QString m_errorText;
};

// One remote procedure call the session received.
struct FakeCall
{
    QString method; // "RPCStr", "RPCText", "RPCList", "RPCInt", "RPCBool", "RPCDate", "RPCAsync"
    QString name;
    com::Variant params;
    RpcHandle handle = 0; // RPCAsync only
    bool flag = false;    // RPCAsync only
};

// The host session for tests. Replies come from a table matched on the procedure name and
// the exact parameter value (kinds included), else from a fallback handler; with neither,
// a call fails as the host would, naming the call. Every call is recorded. Asynchronous
// replies and server events are delivered from the event loop, never inside the call.
class FakeSession : public ILYS_Session
{
public:
    FakeSession();
    ~FakeSession() override;

    // The table. A later entry for the same name and parameters replaces the earlier one.
    void reply(const QString &name, const com::Variant &params, const FakeReply &reply);
    void reply(const QString &name, const FakeReply &reply) { this->reply(name, com::Variant(), reply); }
    void setFallback(std::function<FakeReply(const FakeCall &)> handler) { m_fallback = std::move(handler); }

    const QList<FakeCall> &calls() const { return m_calls; }
    QList<FakeCall> callsOf(const QString &name) const;
    void clearCalls() { m_calls.clear(); }

    // Asynchronous replies: held ones wait for releaseAsyncReplies(); an aborted call's reply
    // is dropped unless late replies are switched on (the real host may still send one).
    void setHoldAsyncReplies(bool hold) { m_holdAsync = hold; }
    void releaseAsyncReplies();
    void setDeliverRepliesAfterAbort(bool deliver) { m_deliverAfterAbort = deliver; }
    const QList<RpcHandle> &abortedHandles() const { return m_aborted; }

    // A server event, delivered from the event loop to every sink with a matching name.
    void fireServerEvent(const QString &name, const QString &stub = {});
    // Registered names, per sink and in all.
    QStringList registeredEvents(const std::shared_ptr<ILYS_SessionEvents> &sink) const;
    QStringList registeredEvents() const;
    qsizetype registrationCount() const { return m_registrations.size(); }

    // Named notifications the session was given (FireEvent), and the last "STATUS" text.
    const QList<std::pair<QString, QString>> &firedEvents() const { return m_fired; }
    const QString &statusText() const { return m_status; }

    void setConnectionState(int state) { m_connectionState = state; }
    // What ConnectSession does: connects (the default) or fails to.
    void setConnectSucceeds(bool succeeds) { m_connectSucceeds = succeeds; }
    int connectSessionCount() const { return m_connectCount; }
    void setServerNow(double oleDate) { m_serverNow = oleDate; }
    void setMacroExpander(std::function<QString(const QString &)> expander) { m_expander = std::move(expander); }

    // Services and host objects, found by ProgID (without case) or class identifier; an
    // empty object makes the service "not start".
    void setService(const QString &progId, const QUuid &clsid, const com::UnknownPtr &object);
    void setHostObject(const QString &progId, const QUuid &clsid, const com::UnknownPtr &object);
    // Where RegisterContextSink advises its sinks.
    void setPatient(const std::shared_ptr<FakePatient> &patient) { m_patient = patient; }

    // The server runs the next Times calls of the procedure Name (its table entry or handler
    // answers, with whatever that handler changes), then their replies are lost: each call
    // fails as unknown. Times -1: every call from now; 0 ends it.
    void loseReplies(const QString &name, int times = 1);
    // The next Times calls of Name reach the server's socket and are never run (the
    // connection closes before the server reads them): nothing changes there, and each call
    // fails as unknown all the same. Times -1: every call from now; 0 ends it.
    void neverRun(const QString &name, int times = 1);
    // A lost or never-run reply takes the connection with it for good, as when the user says No
    // to reconnecting: ConnectionState is 0 once that call has failed (and the calls after it
    // are not sent). Off by default.
    void setConnectionGoesWithLostReply(bool goes) { m_goesWithLoss = goes; }

    // Makes the next call of the named session operation ("GetProperty", "FireEvent", ...)
    // raise a host error with the message.
    void failNext(const QString &operation, const QString &message);

    // ILYS_Session
    bool ConnectSession(const QString &Param) override;
    int ConnectionState() override;
    QString RPCList(const QString &Name, const com::Variant &Params) override;
    QString RPCText(const QString &Name, const com::Variant &Params) override;
    QString RPCStr(const QString &Name, const com::Variant &Params) override;
    int RPCInt(const QString &Name, const com::Variant &Params) override;
    bool RPCBool(const QString &Name, const com::Variant &Params) override;
    double RPCDate(const QString &Name, const com::Variant &Params) override;
    RpcHandle RPCAsync(const QString &Name, const com::Variant &Params,
                       const std::shared_ptr<ILYS_SessionEvents> &Sink, bool Flag) override;
    void RPCAbort(RpcHandle Handle) override;
    void RegisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink) override;
    void UnregisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink) override;
    QString ExpandMacros(const QString &Text) override;
    com::UnknownPtr GetHostObjectByID(const QUuid &ClassId, int Reserved) override;
    com::UnknownPtr GetHostObject(const QString &ProgId) override;
    com::UnknownPtr GetServiceByID(const QUuid &ClassId) override;
    com::UnknownPtr GetService(const QString &ProgId) override;
    void RegisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink) override;
    void UnregisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink) override;
    void FireEvent(const QString &Name, const QString &Data) override;
    double ServerNow() override;
    com::Variant GetProperty(const QString &Key) override;
    void SetProperty(const QString &Key, const com::Variant &Value) override;

private:
    struct Entry
    {
        QString name;
        com::Variant params;
        FakeReply reply;
    };
    struct Registration
    {
        QString name;
        std::shared_ptr<ILYS_SessionEvents> sink;
    };
    struct Pending
    {
        RpcHandle handle;
        std::shared_ptr<ILYS_SessionEvents> sink;
        FakeReply reply;
    };
    struct Named
    {
        QString progId;
        QUuid clsid;
        com::UnknownPtr object;
    };

    FakeReply answer(const QString &method, const QString &name, const com::Variant &params);
    FakeReply call(const QString &method, const QString &name, const com::Variant &params);
    void checkFailure(const QString &operation);
    static bool take(QHash<QString, int> &faults, const QString &name);
    bool takeLoss(const QString &name) { return take(m_lose, name); }
    void post(Pending pending);
    void deliver(const Pending &pending);
    void deliverEvent(const QString &name, const QString &stub);
    static com::UnknownPtr findNamed(const QList<Named> &list, const QString &progId);
    static com::UnknownPtr findNamed(const QList<Named> &list, const QUuid &clsid);

    QList<Entry> m_table;
    std::function<FakeReply(const FakeCall &)> m_fallback;
    QList<FakeCall> m_calls;
    RpcHandle m_lastHandle = 0;
    bool m_holdAsync = false;
    bool m_deliverAfterAbort = false;
    QList<Pending> m_held;
    QList<RpcHandle> m_aborted;
    QList<Registration> m_registrations;
    QList<std::pair<QString, QString>> m_fired;
    QString m_status;
    int m_connectionState = 1;
    bool m_connectSucceeds = true;
    int m_connectCount = 0;
    double m_serverNow = 0;
    std::function<QString(const QString &)> m_expander;
    QList<Named> m_services;
    QList<Named> m_hostObjects;
    std::shared_ptr<FakePatient> m_patient;
    QList<std::pair<std::shared_ptr<ILYS_PatientEvents>, quint32>> m_contextSinks;
    QHash<QString, com::Variant> m_properties;
    QHash<QString, QString> m_failNext;
    QHash<QString, int> m_lose;
    QHash<QString, int> m_neverRun;
    bool m_goesWithLoss = false;
};

} // namespace zv::testkit
