/*
 * Turns settings and parameter values into calls and replies into strings or lists of lines.
 * SetParams stages the procedure and its values, RemoteCall in the derived broker sends them, and
 * ListCall or StrCall hands the reply back. Changing the server, port or UCI closes the connection
 * first, because those settings say where it leads. SaveState and RestoreState bracket calls
 * nested inside another caller's work, such as those an event handler makes.
 */
#include "broker/TzvRPCB.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "common/mstrings/CanonicNumber.h"

#include <QRegularExpression>

namespace zv {

QString TParamValue::text() const
{
    // One overload for each alternative of m_value: std::visit does not compile if one is left
    // without a match. A list of "a" and "b" becomes a, CR LF, b.
    struct Visit
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString &s) const { return s; }
        QString operator()(qint64 n) const { return CanonicNumber(n); }
        QString operator()(bool b) const { return b ? QStringLiteral("1") : QStringLiteral("0"); }
        QString operator()(double d) const { return CanonicNumber(d); }
        QString operator()(const QStringList &l) const { return l.join(QStringLiteral("\r\n")); }
    };
    return std::visit(Visit{}, m_value);
}

TzvRPCB::TzvRPCB()
{
    // Set directly, since SetServer would call DisconnectBroker, which is still pure virtual while
    // this constructor runs.
    m_server = ReadSetting(ssSettings, QStringLiteral("DefaultServer"));
    ApplyServerEntry();
}

TzvRPCB::~TzvRPCB() = default;

void TzvRPCB::SetConnected(bool connected)
{
    if (connected)
        ConnectBroker();
    else
        DisconnectBroker();
}

void TzvRPCB::SetPort(int port)
{
    if (port == m_port)
        return;
    if (!m_applyingServerEntry)
        DisconnectBroker();
    m_port = port;
}

void TzvRPCB::SetServer(const QString &server)
{
    if (server == m_server)
        return;
    DisconnectBroker();
    m_server = server;
    ApplyServerEntry();
}

void TzvRPCB::SetUCI(const QString &uci)
{
    QString clean = uci;
    // Carets go before the comparison, so a UCI differing only by them keeps the connection.
    clean.remove(QLatin1Char('^'));
    if (clean == m_uci)
        return;
    if (!m_applyingServerEntry)
        DisconnectBroker();
    m_uci = clean;
}

void TzvRPCB::SetParams(const QString &procedure, const std::vector<TParamValue> &values)
{
    try {
        m_params->Clear();
        RemoteProcedure = procedure;
        for (size_t i = 0; i < values.size(); ++i) {
            const TParamValue &v = values[i];
            // Value i belongs to item i, which RemoteCall sends as parameter i + 1, so an empty
            // value still asks for its item.
            if (v.isEmpty())
                m_params->GetItem(int(i));
            else if (v.isList())
                m_params->GetItem(int(i)).Assign(v.lines());
            else
                m_params->GetItem(int(i)).SetLiteral(v.text());
        }
    } catch (...) {
        // A half-filled set must not go out with the next call.
        m_params->Clear();
        throw;
    }
}

void TzvRPCB::ListCall(QStringList &list)
{
    // Emptied before the call, so a call that throws leaves no earlier results behind.
    list.clear();
    const QString reply = RemoteCall(0);
    // CR LF comes first, or it would count as two breaks.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (reply.isEmpty())
        return;
    list = reply.split(breaks);
    // A reply that ends with a line break has no empty line after it.
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
}

void TzvRPCB::CallRPC(const QString &procedure, const std::vector<TParamValue> &values)
{
    SetParams(procedure, values);
    Call();
}

QString TzvRPCB::CallRPCStr(const QString &procedure, const std::vector<TParamValue> &values)
{
    SetParams(procedure, values);
    return StrCall();
}

void TzvRPCB::CallRPCList(const QString &procedure, const std::vector<TParamValue> &values, QStringList &list)
{
    SetParams(procedure, values);
    ListCall(list);
}

QString TzvRPCB::ServerKey()
{
    return GetServerAddress() + QLatin1Char(':') + QString::number(m_port) + QLatin1Char(':') + m_uci;
}

void TzvRPCB::ApplyServerEntry()
{
    if (m_server.isEmpty())
        return;
    const QStringList entry = ReadSetting(ssServers, m_server).split(QLatin1Char(':'));
    m_applyingServerEntry = true;
    bool ok = false;
    // An entry "h:9200:X" gives port 9200 and UCI X; "h" or "h:0" gives port 9000 and an empty
    // UCI.
    const int port = entry.size() > 1 ? entry.at(1).toInt(&ok) : 0;
    SetPort(ok && port > 0 ? port : 9000);
    SetUCI(entry.size() > 2 ? entry.at(2) : QString());
    m_applyingServerEntry = false;
}

void TzvRPCB::CheckConnected()
{
    if (!GetConnected())
        RaiseBrokerError(QStringLiteral("Server Request"), ErrorText(XWB_NotConnected), XWB_NotConnected);
}

void TzvRPCB::SaveState()
{
    TSaveState s;
    s.remoteProcedure = RemoteProcedure;
    s.rpcContext = RPCContext;
    s.rpcVersion = RPCVersion;
    // Only the pointers move, so a list that a waiting ListCall refers to stays valid.
    s.params = std::exchange(m_params, std::make_unique<TParams>());
    s.results = std::exchange(m_results, std::make_unique<QStringList>());
    m_saved.push_back(std::move(s));
}

// Undoes the newest SaveState. Results fetched since then are discarded, so a handler must copy
// what it wants to keep.
void TzvRPCB::RestoreState()
{
    if (m_saved.empty())
        return;
    TSaveState s = std::move(m_saved.back());
    m_saved.pop_back();
    RemoteProcedure = s.remoteProcedure;
    RPCContext = s.rpcContext;
    RPCVersion = s.rpcVersion;
    m_params = std::move(s.params);
    m_results = std::move(s.results);
}

} // namespace zv
