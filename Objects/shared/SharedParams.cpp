#include "Objects/shared/SharedParams.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "common/session/SentFields.h"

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

// A reply that is an error reply ("-code^message"); a value may begin with a minus sign.
bool isErrorReply(const QString &reply)
{
    return reply.contains(QLatin1Char('^')) && RPCErrorCode(reply) != 0;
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
        if (isErrorReply(reply.text))
            return def;
        value = reply.text;
        store(key, reply.text);
    }
    return value->isEmpty() ? def : *value;
}

// After a setting's lost reply: whether the server now holds Value, read with Rpc (no box).
// The user hears only of a setting that does not stand, or may not.
bool settledLostSetting(const QString &Rpc, const zv::com::Variant &Argument, const QString &Name, const QString &Value)
{
    const RpcReply reply = RunQuietRPCText(Rpc, Argument);
    const bool read = !reply.failed && !isErrorReply(reply.text);
    // The one field sent is the value, held exactly as sent.
    zv::SentFields sent;
    sent.add(QStringLiteral("the value"), Value, [](const QString &Sent, const QString &Held) { return Sent == Held; });
    zv::HeldFields held;
    // The text reply ends its one record with CR LF.
    if (read)
        held.set(QStringLiteral("the value"), reply.text.section(QStringLiteral("\r\n"), 0, 0));
    if (sent.verdict(held) == ReadBack::Found)
        return true;
    const QString what = QStringLiteral("the setting ") + Name;
    WarningBox(read ? QStringLiteral("The server did not answer, and ") + what + QStringLiteral(" is not on file: it was not saved.")
                    : QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                          + QStringLiteral(" was saved; it may well have been."),
               LostReplyTitle());
    return false;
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
    const RpcReply reply = RunSettingRPC(QStringLiteral("TAVUTL SETPARM"), Name + QLatin1Char('^') + text);
    if (reply.unknown()) {
        if (!settledLostSetting(QStringLiteral("TAVUTL GETPARM"), Name, Name, text))
            return false;
        store(UserParamKey(Name), Value);
        return true;
    }
    if (reply.failed)
        return false;
    if (CheckRPCError(reply.text, QStringLiteral("Setting Parameter ") + Name, QStringLiteral("Saving the setting ") + Name))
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
        RunSettingRPC(QStringLiteral("XANQMRPC SETPAR"), ToVariantArray({Name, Value, QStringLiteral("USR")}));
    // Whatever happened on the server, a value cached before may no longer be the one in force.
    store(FrameworkParamKey(Name, QString()), zv::com::Variant::null());
    if (reply.unknown())
        return settledLostSetting(QStringLiteral("XANQMRPC GETPAR"), ToVariantArray({Name, QString(), QStringLiteral("1")}), Name,
                                  Value);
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
