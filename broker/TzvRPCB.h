/*
 * Declares the interface through which callers set up a connection and make remote calls, leaving
 * the transport to pure virtual methods. The call family ends in RemoteCall, whose reply comes
 * back as a string or as lines, by default in Results. Parameters and results are shared by
 * successive calls, so nested use needs SaveState and a matching RestoreState.
 */
#pragma once

#include "broker/TParamValue.h"
#include "broker/TParams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zv {

class TzvRPCB;

using TAsyncEvent = std::function<void(TzvRPCB *sender, int handle, const QString &data)>;
using TAsyncError = std::function<void(TzvRPCB *sender, int handle, int code, const QString &text)>;
using THostEvent = std::function<void(TzvRPCB *sender, const QString &name, const QString &data)>;
using TNotifyEvent = std::function<void(TzvRPCB *sender)>;

// The broker as its users see it: connection settings, the next call's parameters, the last
// call's results, saved call states and the call family. TzvRPCBroker does the work.
class TzvRPCB
{
public:
    TzvRPCB();
    virtual ~TzvRPCB();
    TzvRPCB(const TzvRPCB &) = delete;
    TzvRPCB &operator=(const TzvRPCB &) = delete;

    // Properties.
    bool Connected() { return GetConnected(); }
    void SetConnected(bool connected);
    bool DebugMode = false;
    QString Password;
    QString UserName;
    int Port() const { return m_port; }
    void SetPort(int port);
    QString RemoteProcedure;
    QString RPCContext;
    int RPCTimeLimit() const { return m_timeLimit; }
    // Limits below 5 seconds are raised to 5: 2 becomes 5, 30 stays 30.
    void SetRPCTimeLimit(int seconds) { m_timeLimit = seconds < 5 ? 5 : seconds; }
    QString RPCVersion = QStringLiteral("0");
    QString Server() const { return m_server; }
    void SetServer(const QString &server);
    QString UCI() const { return m_uci; }
    void SetUCI(const QString &uci);

    // The poller runs this on the main thread between SaveState and RestoreState, so the handler
    // can make calls without disturbing staged parameters.
    TAsyncEvent OnAsync;
    // Runs instead of OnAsync when the result's code is not 0.
    TAsyncError OnAsyncError;
    // Runs after sign-on for a new connection, not a reconnection, and before polling starts. An
    // exception from it closes the connection again.
    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;
    THostEvent OnEvent;

    // RemoteCall empties these once the request is encoded, even if encoding fails, so they must
    // be staged anew for each call.
    TParams &Params() { return *m_params; }
    QStringList &Results() { return *m_results; }

    // The call family.
    void SetParams(const QString &procedure, const std::vector<TParamValue> &values);
    void Call() { ListCall(*m_results); }
    void ListCall(QStringList &list);
    // RemoteCall tests only the lowest bit of its options, so 2 here and 0 in ListCall send the
    // same request.
    QString StrCall() { return RemoteCall(2); }
    void CallRPC(const QString &procedure, const std::vector<TParamValue> &values);
    QString CallRPCStr(const QString &procedure, const std::vector<TParamValue> &values);
    void CallRPCList(const QString &procedure, const std::vector<TParamValue> &values, QStringList &list);

    QString ServerKey();
    // Does not disconnect by itself; SetServer does that beforehand.
    void ApplyServerEntry();
    void CheckConnected();
    void SaveState();
    void RestoreState();
    int SavedStateCount() const { return int(m_saved.size()); }

    // Called from the polling thread as well as the main one.
    virtual bool GetConnected() = 0;
    virtual QString GetSessionValue() = 0;
    virtual QString GetDivision() = 0;
    virtual int GetSessionID() = 0;
    virtual QString GetServerAddress() = 0;
    virtual QString RemoteCall(int options) = 0;
    virtual bool ConnectBroker() = 0;
    virtual bool SetEventSubscription(const QString &eventName, bool subscribe) = 0;
    virtual void DisconnectBroker() = 0;

protected:
    // Set while ApplyServerEntry runs, so that SetPort and SetUCI do not disconnect.
    bool m_applyingServerEntry = false;

private:
    struct TSaveState
    {
        QString remoteProcedure;
        QString rpcContext;
        QString rpcVersion;
        std::unique_ptr<TParams> params;
        std::unique_ptr<QStringList> results;
    };

    // Held by pointer so SaveState can set the whole object aside and install a fresh one.
    std::unique_ptr<TParams> m_params = std::make_unique<TParams>();
    std::unique_ptr<QStringList> m_results = std::make_unique<QStringList>();
    // A stack with the newest state last, so nested deliveries unwind in order.
    std::vector<TSaveState> m_saved;
    int m_port = 9000;
    int m_timeLimit = 5;
    QString m_server;
    QString m_uci;
};

} // namespace zv
