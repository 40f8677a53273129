#pragma once

#include "common/host/ILYS_SessionEvents.h"

#include <QPointer>

namespace KepTavPatientED {

class tavPatEd;

// The control's listener for server events; the control makes no asynchronous calls, so
// only events reach it, and only while it lives.
class SessionEventSink : public zv::ILYS_SessionEvents
{
public:
    explicit SessionEventSink(tavPatEd *Control);

    void RPCCallback(zv::RpcHandle Handle, const QString &Data) override;
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) override;
    void EventCallback(const QString &EventType, const QString &EventStub) override;

private:
    QPointer<tavPatEd> m_control;
};

} // namespace KepTavPatientED
