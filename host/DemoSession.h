#pragma once

#include "common/host/ILYS_Session.h"
#include "platform/Error.h"
#include "platform/com/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv {
class TzvRPCBroker;
class IzvPrintX;
class ILYS_Encounter;
class ILYS_Patient;
class ILYS_Site;
class ILYS_User;
} // namespace zv

namespace zvDemoHost {

class DemoPatient;

// The host session of the demo host, over the broker's one connection: typed calls (list
// replies end every record with CR LF), asynchronous calls through the broker's
// asynchronous requests, server events through its subscriptions, and the demo context
// objects as the session's services. Replies and events reach their sinks on the main
// thread, where the broker's polling thread hands them over. Failures raise com::ComError
// with the broker's message.
class DemoSession : public zv::ILYS_Session
{
public:
    explicit DemoSession(std::shared_ptr<zv::TzvRPCBroker> broker);
    ~DemoSession() override;

    struct Context
    {
        std::shared_ptr<DemoPatient> patient;
        std::shared_ptr<zv::ILYS_Encounter> encounter;
        std::shared_ptr<zv::ILYS_User> user;
        std::shared_ptr<zv::ILYS_Site> site;
        std::shared_ptr<zv::IzvPrintX> print;
    };
    void setContext(const Context &context) { m_context = context; }
    // Where "STATUS" notifications go (the host window's status bar).
    void setStatusHandler(std::function<void(const QString &)> handler) { m_status = std::move(handler); }

    // Names subscribed with the server, one per registered name.
    QStringList registeredEvents() const;
    // After a new sign-on (a new session): subscribes every registered name again; a name the
    // server refuses is named in the status bar.
    void subscribeAgain();
    // After a new sign-on, from the event loop: every sink registered for "REFRESH" hears it
    // once, as from the server. What the controls show may have missed events while the
    // connection was gone, and their loads then waited (nothing could be sent). Also after a
    // reconnection in which a control was told there was no connection.
    void refreshAfterSignOn();
    // What a call raises when the connection was given up under it: Name was not sent
    // (Refused), or had reached the server and may have been done (Unknown).
    static QString GoneCallText(const QString &Name, zv::CallOutcome Outcome);

    bool ConnectSession(const QString &Param) override;
    int ConnectionState() override;
    QString RPCList(const QString &Name, const zv::com::Variant &Params) override;
    QString RPCText(const QString &Name, const zv::com::Variant &Params) override;
    QString RPCStr(const QString &Name, const zv::com::Variant &Params) override;
    int RPCInt(const QString &Name, const zv::com::Variant &Params) override;
    bool RPCBool(const QString &Name, const zv::com::Variant &Params) override;
    double RPCDate(const QString &Name, const zv::com::Variant &Params) override;
    zv::RpcHandle RPCAsync(const QString &Name, const zv::com::Variant &Params,
                           const std::shared_ptr<zv::ILYS_SessionEvents> &Sink, bool Flag) override;
    void RPCAbort(zv::RpcHandle Handle) override;
    void RegisterContextSink(const std::shared_ptr<zv::ILYS_PatientEvents> &Sink) override;
    void UnregisterContextSink(const std::shared_ptr<zv::ILYS_PatientEvents> &Sink) override;
    QString ExpandMacros(const QString &Text) override { return Text; }
    zv::com::UnknownPtr GetHostObjectByID(const QUuid &, int) override { return {}; }
    zv::com::UnknownPtr GetHostObject(const QString &) override { return {}; }
    zv::com::UnknownPtr GetServiceByID(const QUuid &ClassId) override;
    zv::com::UnknownPtr GetService(const QString &ProgId) override;
    void RegisterEvent(const QString &Name, const std::shared_ptr<zv::ILYS_SessionEvents> &Sink) override;
    void UnregisterEvent(const QString &Name, const std::shared_ptr<zv::ILYS_SessionEvents> &Sink) override;
    void FireEvent(const QString &Name, const QString &Data) override;
    double ServerNow() override;
    zv::com::Variant GetProperty(const QString &Key) override;
    void SetProperty(const QString &Key, const zv::com::Variant &Value) override;

private:
    struct Registration
    {
        QString name;
        std::shared_ptr<zv::ILYS_SessionEvents> sink;
    };

    QString call(const QString &Name, const zv::com::Variant &Params);
    void requireConnection() const;
    // Raises the failure of the call of Name being handled, as the host's error.
    [[noreturn]] void failCall(const QString &Name) const;
    // Names the server did not take again (the status bar says so).
    void tellRefused(const QStringList &Names);
    // No connection, and none being made: the user declined to reconnect, or it failed.
    bool sessionGone() const;
    void changeSubscription(const QString &Name, bool Subscribe);
    void setParams(const QString &Name, const zv::com::Variant &Params);
    void onAsync(int Handle, const QString &Data);
    void onAsyncError(int Handle, int Code, const QString &Text);
    void onEvent(const QString &Name, const QString &Data);

    std::shared_ptr<zv::TzvRPCBroker> m_broker;
    Context m_context;
    std::function<void(const QString &)> m_status;
    QHash<zv::RpcHandle, std::shared_ptr<zv::ILYS_SessionEvents>> m_async;
    QList<Registration> m_registrations;
    QList<std::pair<std::shared_ptr<zv::ILYS_PatientEvents>, quint32>> m_contextSinks;
    QHash<QString, zv::com::Variant> m_properties;
    bool m_refreshOwed = false; // a control was told there is no connection while it was re-established
};

} // namespace zvDemoHost
