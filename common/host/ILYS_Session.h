#pragma once

#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_SessionEvents.h"
#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QUuid>

#include <memory>

namespace zv {

// The host session: the way to the clinical server and to the host's services. Every
// operation raises com::ComError carrying the host's message when it fails; a failed call
// is never an empty reply. Params is the one parameter value of a call: Empty for none, a
// text or number, or an array (of variants, bounds 0..n-1, or of texts for a list).
class ZV_COMMON_EXPORT ILYS_Session : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{8448917E-D5A0-43A3-9B58-F964D7ACCC49}")
    ~ILYS_Session() override;

    // Signs on; used only when no host runs. True when the session is connected afterwards.
    virtual bool ConnectSession(const QString &Param) = 0;
    // Above 0 while connected.
    virtual int ConnectionState() = 0;

    // Typed calls of a remote procedure.
    virtual QString RPCList(const QString &Name, const com::Variant &Params) = 0; // comma text of the lines
    virtual QString RPCText(const QString &Name, const com::Variant &Params) = 0; // records, each ended by CR LF
    virtual QString RPCStr(const QString &Name, const com::Variant &Params) = 0;
    virtual int RPCInt(const QString &Name, const com::Variant &Params) = 0;
    virtual bool RPCBool(const QString &Name, const com::Variant &Params) = 0;
    virtual double RPCDate(const QString &Name, const com::Variant &Params) = 0; // OLE automation date
    // Returns at once; later exactly one RPCCallback or RPCCallbackError with the handle
    // reaches Sink, from the event loop. Flag travels as the platform's -1/0 Boolean.
    virtual RpcHandle RPCAsync(const QString &Name, const com::Variant &Params,
                               const std::shared_ptr<ILYS_SessionEvents> &Sink, bool Flag) = 0;
    // Abandons a call; a late reply may still come, so callers match it by handle.
    virtual void RPCAbort(RpcHandle Handle) = 0;

    // Patient-context listeners held by the session.
    virtual void RegisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink) = 0;
    virtual void UnregisterContextSink(const std::shared_ptr<ILYS_PatientEvents> &Sink) = 0;

    // The host's macros ("@PATIENT" and the like) replaced in Text.
    virtual QString ExpandMacros(const QString &Text) = 0;

    // The host's interface manager and other host objects; empty outside the host.
    virtual com::UnknownPtr GetHostObjectByID(const QUuid &ClassId, int Reserved) = 0;
    virtual com::UnknownPtr GetHostObject(const QString &ProgId) = 0;
    // A running context object or the print service; empty when it cannot start.
    virtual com::UnknownPtr GetServiceByID(const QUuid &ClassId) = 0;
    virtual com::UnknownPtr GetService(const QString &ProgId) = 0;

    // Server and host events: a registration receives events whose name equals the
    // registered name or begins with it followed by "."; a name registered twice by one
    // sink is delivered once.
    virtual void RegisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink) = 0;
    virtual void UnregisterEvent(const QString &Name, const std::shared_ptr<ILYS_SessionEvents> &Sink) = 0;
    // A named notification to the host: "STATUS" (status-bar text), "EXTNOTE",
    // "QUNTMAG.CHANGED." + image class.
    virtual void FireEvent(const QString &Name, const QString &Data) = 0;

    // The server's current date and time as an OLE automation date.
    virtual double ServerNow() = 0;

    // Session-wide named values; Null for a name never set.
    virtual com::Variant GetProperty(const QString &Key) = 0;
    virtual void SetProperty(const QString &Key, const com::Variant &Value) = 0;
};

} // namespace zv
