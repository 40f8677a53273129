#include "host/DemoSession.h"

#include "broker/TParamItem.h"
#include "broker/TzvRPCBroker.h"
#include "common/dates/DateFunctions.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_Site.h"
#include "common/host/ILYS_User.h"
#include "common/host/IzvPrintX.h"
#include "common/mstrings/Delimiters.h"
#include "host/DemoPatient.h"
#include "platform/Error.h"
#include "platform/com/ComError.h"
#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QRegularExpression>

#include <utility>

namespace zvDemoHost {
namespace {

using zv::crlf;

const QChar soh(u'\x01');

bool eventMatches(const QString &eventName, const QString &registered)
{
    return eventName == registered
        || (eventName.size() > registered.size() && eventName.startsWith(registered)
            && eventName.at(registered.size()) == QLatin1Char('.'));
}

// The lines of a reply; a reply ending with a line break has no empty line after it.
QStringList replyLines(const QString &reply)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (reply.isEmpty())
        return {};
    QStringList lines = reply.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The platform's comma text of a list: items with blanks, control characters, quotes or
// commas quoted, inner quotes doubled.
QString commaText(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        const bool quote = item.isEmpty() || std::any_of(item.cbegin(), item.cend(), [](QChar c) {
                               return c.unicode() <= u' ' || c == QLatin1Char('"') || c == QLatin1Char(',');
                           });
        if (!quote) {
            parts << item;
            continue;
        }
        QString doubled = item;
        doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
        parts << QLatin1Char('"') + doubled + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

// A value as the wire carries it: numbers with "." and Booleans as 1 or 0.
QString literal(const zv::com::Variant &value)
{
    if (value.type() == zv::com::VarType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// A list parameter: each element is "subscript" SOH "value"; a bare value goes under its
// position, and one with an empty subscript is the list's own (root) value.
void setList(zv::TParamItem &item, const zv::com::SafeArray &array)
{
    for (qint32 i = array.lowerBound(), n = 1; i <= array.upperBound(); ++i, ++n) {
        const QString element = literal(array.at(i));
        const qsizetype split = element.indexOf(soh);
        QString subscript = split < 0 ? QString::number(n) : element.left(split);
        const QString value = split < 0 ? element : element.mid(split + 1);
        if (subscript.isEmpty()) {
            item.SetLiteral(value);
            continue;
        }
        if (!subscript.startsWith(QLatin1Char('"')))
            subscript = zv::BuildSubscript(subscript.split(QLatin1Char(',')));
        item.SetValueAt(subscript, value);
    }
}

[[noreturn]] void hostFailure()
{
    try {
        throw;
    } catch (const zv::com::ComError &) {
        throw;
    } catch (const zv::Error &e) {
        throw zv::com::ComError(e.message(), zv::com::hresult::Fail, e.outcome());
    } catch (const std::exception &e) {
        throw zv::com::ComError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

DemoSession::DemoSession(std::shared_ptr<zv::TzvRPCBroker> broker)
    : m_broker(std::move(broker))
{
    m_broker->OnAsync = [this](zv::TzvRPCB *, int handle, const QString &data) { onAsync(handle, data); };
    m_broker->OnAsyncError = [this](zv::TzvRPCB *, int handle, int code, const QString &text) {
        onAsyncError(handle, code, text);
    };
    m_broker->OnEvent = [this](zv::TzvRPCB *, const QString &name, const QString &data) { onEvent(name, data); };
    m_broker->OnReconnect = [this](zv::TzvRPCB *) {
        tellRefused(m_broker->RefusedSubscriptions());
        if (std::exchange(m_refreshOwed, false))
            refreshAfterSignOn();
    };
}

DemoSession::~DemoSession()
{
    m_broker->OnAsync = nullptr;
    m_broker->OnAsyncError = nullptr;
    m_broker->OnEvent = nullptr;
    m_broker->OnReconnect = nullptr;
}

QStringList DemoSession::registeredEvents() const
{
    QStringList names;
    for (const Registration &r : m_registrations) {
        if (!names.contains(r.name))
            names << r.name;
    }
    return names;
}

bool DemoSession::ConnectSession(const QString &)
{
    try {
        m_broker->ConnectBroker();
    } catch (...) {
        hostFailure();
    }
    return m_broker->Connected();
}

int DemoSession::ConnectionState()
{
    // While the connection is re-established (its question, its attempts, its sign-on) nothing
    // can be read or sent: a control's load asked for meanwhile is skipped as while the session
    // is gone, and read once it stands.
    if (m_broker->ConnectionUnderWay()) {
        m_refreshOwed = true;
        return 0;
    }
    return m_broker->Connected() ? 1 : 0;
}

void DemoSession::setParams(const QString &Name, const zv::com::Variant &Params)
{
    m_broker->RemoteProcedure = Name;
    zv::TParams &params = m_broker->Params();
    params.Clear();
    if (Params.isEmpty())
        return;
    const std::shared_ptr<zv::com::SafeArray> array = Params.array();
    if (!array) {
        params[0].SetLiteral(literal(Params));
        return;
    }
    // An array of texts is one list; an array of variants holds one value per parameter.
    if (array->elementType() != zv::com::VarType::Variant) {
        setList(params[0], *array);
        return;
    }
    for (qint32 i = array->lowerBound(); i <= array->upperBound(); ++i) {
        const zv::com::Variant &value = array->at(i);
        zv::TParamItem &item = params[int(i - array->lowerBound())];
        if (const std::shared_ptr<zv::com::SafeArray> list = value.array())
            setList(item, *list);
        else
            item.SetLiteral(literal(value));
    }
}

void DemoSession::requireConnection() const
{
    // While the connection is re-established, nothing else goes out.
    if (m_broker->ConnectionUnderWay())
        throw zv::com::ComError(QStringLiteral("The connection to the server is being re-established, so nothing "
                                               "was sent."));
    // Once the connection was given up, the broker only knows it has none: say what that
    // means here and what brings the server back.
    if (!m_broker->Connected())
        throw zv::com::ComError(QStringLiteral("zvDemoHost is no longer connected to the server (the connection was "
                                               "lost), so nothing was sent.\r\n\r\nWhat is open stays as it is: "
                                               "choose Session > Sign On Again... to sign on, then do it again."));
}

bool DemoSession::sessionGone() const
{
    return !m_broker->Connected() && !m_broker->ConnectionUnderWay();
}

void DemoSession::subscribeAgain()
{
    QStringList refused;
    for (const QString &name : registeredEvents()) {
        try {
            if (!m_broker->SetEventSubscription(name, true))
                refused << name;
        } catch (const zv::Error &) {
            refused << name;
        }
    }
    tellRefused(refused);
}

void DemoSession::tellRefused(const QStringList &Names)
{
    if (!Names.isEmpty() && m_status)
        m_status(QStringLiteral("The server did not take these events again: %1; what shows them may not follow "
                                "changes until it is opened again.")
                     .arg(Names.join(QStringLiteral(", "))));
}

void DemoSession::failCall(const QString &Name) const
{
    // The connection was given up under the call (the reconnection declined or stopped): the
    // caller is told so in plain words naming its request, never the socket's, and whether the
    // server may have run it.
    if (sessionGone()) {
        const zv::CallOutcome outcome = zv::CurrentCallOutcome();
        throw zv::com::ComError(GoneCallText(Name, outcome), zv::com::hresult::Fail, outcome);
    }
    hostFailure();
}

QString DemoSession::GoneCallText(const QString &Name, zv::CallOutcome Outcome)
{
    if (Outcome == zv::CallOutcome::Unknown)
        return QStringLiteral("The connection to the server was lost after %1 had reached it, and it was not "
                              "re-established: it may have been done.\r\n\r\nWhat is open stays as it is: once signed on "
                              "again, look at what it would have changed before doing it again.")
            .arg(Name);
    return QStringLiteral("Not connected to the server: the connection was lost and not re-established, so %1 was not "
                          "sent.\r\n\r\nWhat is open stays as it is: sign on again, then do it again.")
        .arg(Name);
}

void DemoSession::refreshAfterSignOn()
{
    m_refreshOwed = false;
    QMetaObject::invokeMethod(
        qApp, [this, alive = std::weak_ptr<zv::com::IUnknown>(weak_from_this())] {
            if (alive.lock())
                onEvent(QStringLiteral("REFRESH"), QString());
        },
        Qt::QueuedConnection);
}

QString DemoSession::call(const QString &Name, const zv::com::Variant &Params)
{
    requireConnection();
    try {
        setParams(Name, Params);
        return m_broker->RemoteCall(0);
    } catch (...) {
        m_broker->Params().Clear();
        failCall(Name);
    }
}

QString DemoSession::RPCList(const QString &Name, const zv::com::Variant &Params)
{
    return commaText(replyLines(call(Name, Params)));
}

QString DemoSession::RPCText(const QString &Name, const zv::com::Variant &Params)
{
    QString text;
    for (const QString &line : replyLines(call(Name, Params)))
        text += line + crlf;
    return text;
}

QString DemoSession::RPCStr(const QString &Name, const zv::com::Variant &Params)
{
    return call(Name, Params);
}

int DemoSession::RPCInt(const QString &Name, const zv::com::Variant &Params)
{
    bool ok = false;
    const double value = call(Name, Params).trimmed().toDouble(&ok);
    return ok ? int(value) : 0;
}

bool DemoSession::RPCBool(const QString &Name, const zv::com::Variant &Params)
{
    return RPCInt(Name, Params) != 0;
}

double DemoSession::RPCDate(const QString &Name, const zv::com::Variant &Params)
{
    bool ok = false;
    const double fileMan = call(Name, Params).trimmed().toDouble(&ok);
    if (!ok || fileMan <= 0)
        return 0;
    const zv::TDateTime value = zv::FMDateToDate(fileMan);
    return value == zv::NULLDATE ? 0 : value.value();
}

zv::RpcHandle DemoSession::RPCAsync(const QString &Name, const zv::com::Variant &Params,
                                    const std::shared_ptr<zv::ILYS_SessionEvents> &Sink, bool Flag)
{
    Q_UNUSED(Flag);
    requireConnection();
    QString reply;
    try {
        setParams(Name, Params);
        reply = m_broker->RemoteCall(1);
    } catch (...) {
        m_broker->Params().Clear();
        failCall(Name);
    }
    bool ok = false;
    const int handle = reply.trimmed().toInt(&ok);
    if (!ok || handle <= 0)
        throw zv::com::ComError(QStringLiteral("The server did not take the asynchronous call of ") + Name);
    if (Sink)
        m_async.insert(handle, Sink);
    return handle;
}

void DemoSession::RPCAbort(zv::RpcHandle Handle)
{
    // The server may still answer; the reply then finds no sink and is dropped.
    m_async.remove(Handle);
}

void DemoSession::onAsync(int Handle, const QString &Data)
{
    const std::shared_ptr<zv::ILYS_SessionEvents> sink = m_async.take(Handle);
    if (sink)
        zv::ui::guard([&] { sink->RPCCallback(Handle, Data); });
}

void DemoSession::onAsyncError(int Handle, int Code, const QString &Text)
{
    const std::shared_ptr<zv::ILYS_SessionEvents> sink = m_async.take(Handle);
    if (sink)
        zv::ui::guard([&] { sink->RPCCallbackError(Handle, Code, Text); });
}

void DemoSession::onEvent(const QString &Name, const QString &Data)
{
    // Each sink once, however many of its names match; the set is fixed before delivery.
    QList<std::shared_ptr<zv::ILYS_SessionEvents>> sinks;
    for (const Registration &r : m_registrations) {
        if (eventMatches(Name, r.name) && !sinks.contains(r.sink))
            sinks << r.sink;
    }
    for (const auto &sink : sinks)
        zv::ui::guard([&] { sink->EventCallback(Name, Data); });
}

void DemoSession::RegisterEvent(const QString &Name, const std::shared_ptr<zv::ILYS_SessionEvents> &Sink)
{
    if (!Sink || Name.isEmpty())
        throw zv::com::ComError(QStringLiteral("An event registration needs a name and a sink."));
    bool named = false;
    for (const Registration &r : m_registrations) {
        if (r.name == Name && r.sink == Sink)
            return;
        named = named || r.name == Name;
    }
    if (!named)
        changeSubscription(Name, true);
    m_registrations.append(Registration{Name, Sink});
}

void DemoSession::UnregisterEvent(const QString &Name, const std::shared_ptr<zv::ILYS_SessionEvents> &Sink)
{
    const qsizetype removed = m_registrations.removeIf([&](const Registration &r) { return r.name == Name && r.sink == Sink; });
    const bool stillNamed = std::any_of(m_registrations.cbegin(), m_registrations.cend(),
                                        [&](const Registration &r) { return r.name == Name; });
    if (removed > 0 && !stillNamed)
        changeSubscription(Name, false);
}

void DemoSession::changeSubscription(const QString &Name, bool Subscribe)
{
    // With the session gone the registrations are all there is: the next sign-on subscribes
    // them (subscribeAgain). While the connection is re-established the broker holds the
    // change and makes it once the connection stands.
    if (sessionGone())
        return;
    try {
        m_broker->SetEventSubscription(Name, Subscribe);
    } catch (...) {
        // The connection went under the request and was not had back: the same as above, and
        // the loss is the host's to tell.
        if (sessionGone())
            return;
        hostFailure();
    }
}

void DemoSession::RegisterContextSink(const std::shared_ptr<zv::ILYS_PatientEvents> &Sink)
{
    if (!Sink || !m_context.patient)
        throw zv::com::ComError(QStringLiteral("No patient context to listen to"));
    const auto point = m_context.patient->findConnectionPoint(zv::ILYS_PatientEvents::iid());
    m_contextSinks.append({Sink, point->advise(Sink)});
}

void DemoSession::UnregisterContextSink(const std::shared_ptr<zv::ILYS_PatientEvents> &Sink)
{
    for (qsizetype i = 0; i < m_contextSinks.size(); ++i) {
        if (m_contextSinks[i].first != Sink)
            continue;
        m_context.patient->findConnectionPoint(zv::ILYS_PatientEvents::iid())->unadvise(m_contextSinks[i].second);
        m_contextSinks.removeAt(i);
        return;
    }
}

zv::com::UnknownPtr DemoSession::GetServiceByID(const QUuid &ClassId)
{
    namespace ids = zv::hostids;
    if (ClassId == ids::patientClass())
        return m_context.patient;
    if (ClassId == ids::encounterClass())
        return m_context.encounter;
    if (ClassId == ids::userClass())
        return m_context.user;
    if (ClassId == ids::siteClass())
        return m_context.site;
    if (ClassId == ids::printClass())
        return m_context.print;
    return {};
}

zv::com::UnknownPtr DemoSession::GetService(const QString &ProgId)
{
    namespace ids = zv::hostids;
    const auto is = [&](const QString &name) { return zv::text::asciiEqualsNoCase(ProgId, name); };
    if (is(ids::patientProgId()))
        return m_context.patient;
    if (is(ids::encounterProgId()))
        return m_context.encounter;
    if (is(ids::userProgId()))
        return m_context.user;
    if (is(ids::siteProgId()))
        return m_context.site;
    if (is(ids::printProgId()))
        return m_context.print;
    return {};
}

void DemoSession::FireEvent(const QString &Name, const QString &Data)
{
    if (Name == QLatin1String("STATUS") && m_status)
        m_status(Data);
    // A workstation's note window would open the note; this host has none, and says so rather
    // than leave "Show Associated Document" without an answer.
    if (Name == QLatin1String("EXTNOTE") && m_status) {
        const QString note = Data.section(QLatin1Char('^'), 1).remove(QLatin1Char('-'));
        m_status(QStringLiteral("Note %1 was asked for; zvDemoHost has no note window to show it in.").arg(note));
    }
    // A notification is also an event for the sinks registered for its name (an image
    // capture tells the photo tile), delivered from the event loop as a server's would be.
    QMetaObject::invokeMethod(
        qApp, [this, alive = std::weak_ptr<zv::com::IUnknown>(weak_from_this()), Name, Data] {
            if (alive.lock())
                onEvent(Name, Data);
        },
        Qt::QueuedConnection);
}

double DemoSession::ServerNow()
{
    // The demo server runs on this machine: its clock is this one.
    return zv::com::toOleDate(zv::ui::clock().now());
}

zv::com::Variant DemoSession::GetProperty(const QString &Key)
{
    const auto it = m_properties.constFind(Key);
    return it == m_properties.constEnd() ? zv::com::Variant::null() : *it;
}

void DemoSession::SetProperty(const QString &Key, const zv::com::Variant &Value)
{
    m_properties.insert(Key, Value);
}

} // namespace zvDemoHost
