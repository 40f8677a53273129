#include "Objects/shared/SharedParams.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"

#include <optional>

namespace modShared {
namespace {

std::optional<QString> cached(const QString &key)
{
    if (!HostSession)
        return std::nullopt;
    try {
        const zv::com::Variant value = HostSession->GetProperty(key);
        if (value.isNull() || value.isEmpty())
            return std::nullopt;
        return value.toString();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void store(const QString &key, const zv::com::Variant &value)
{
    if (!HostSession)
        return;
    try {
        HostSession->SetProperty(key, value);
    } catch (const std::exception &) {
    }
}

QString fetch(const QString &key, const QString &name, const zv::com::Variant &argument, const QString &def)
{
    std::optional<QString> value = cached(key);
    if (!value) {
        const RpcReply reply = RunRPCReply(name, argument);
        if (reply.failed)
            return def;
        // An error reply ("-code^message") is no value: kept, it would stand for the setting
        // for the rest of the session.
        if (reply.text.contains(QLatin1Char('^')) && RPCErrorCode(reply.text) != 0)
            return def;
        value = reply.text;
        store(key, reply.text);
    }
    return value->isEmpty() ? def : *value;
}

} // namespace

QString UserParamKey(const QString &Name)
{
    return QStringLiteral("TAVParam_") + Translate(Name, QStringLiteral("-"), QStringLiteral("_"));
}

QString FrameworkParamKey(const QString &Name, const QString &Instance)
{
    return QStringLiteral("XANParam_") + Translate(Name, QStringLiteral("- "), QStringLiteral("__")) + QLatin1Char('_')
        + (Instance.isEmpty() ? QStringLiteral("1") : Instance);
}

QString GetUserParam(const QString &Name, const QString &Default)
{
    return fetch(UserParamKey(Name), QStringLiteral("TAVUTL GETPARM"), Name, Default);
}

bool SetUserParam(const QString &Name, const zv::com::Variant &Value)
{
    QString text;
    try {
        text = Value.toString();
    } catch (const std::exception &) {
    }
    const RpcReply reply = RunRPCReply(QStringLiteral("TAVUTL SETPARM"), Name + QLatin1Char('^') + text);
    if (reply.failed)
        return false;
    if (CheckRPCError(reply.text, QStringLiteral("Setting Parameter ") + Name))
        return false;
    store(UserParamKey(Name), Value);
    return true;
}

QString GetFrameworkParam(const QString &Name, const QString &Default, const QString &Instance)
{
    const QString instance = Instance.isEmpty() ? QStringLiteral("1") : Instance;
    const zv::com::Variant argument = ToVariantArray({Name, QString(), instance});
    return fetch(FrameworkParamKey(Name, instance), QStringLiteral("XANQMRPC GETPAR"), argument, Default);
}

bool SetFrameworkParam(const QString &Name, const QString &Value)
{
    const RpcReply reply =
        RunRPCReply(QStringLiteral("XANQMRPC SETPAR"), ToVariantArray({Name, Value, QStringLiteral("USR")}));
    // Whatever happened on the server, a value cached before may no longer be the one in force.
    store(FrameworkParamKey(Name, QString()), zv::com::Variant::null());
    if (reply.failed)
        return false;
    const QString message = GetPiece(reply.text, QStringLiteral("^"), 2);
    if (!message.isEmpty()) {
        ErrorBox(message, QStringLiteral("Error Saving Parameter"));
        return false;
    }
    return true;
}

} // namespace modShared
