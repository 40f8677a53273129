#pragma once

#include "common/host/ILYS_SessionEvents.h"

#include <QPointer>

namespace KepTavVCPT {

class tavVCPT;

// The control's listener for server events; the control makes no asynchronous calls, so
// replies are dropped and events reach the control only while it lives.
class SessionEventSink : public zv::ILYS_SessionEvents
{
public:
    explicit SessionEventSink(tavVCPT *Control);

    void RPCCallback(zv::RpcHandle Handle, const QString &Data) override;
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) override;
    void EventCallback(const QString &EventType, const QString &EventStub) override;

private:
    QPointer<tavVCPT> m_control;
};

} // namespace KepTavVCPT
