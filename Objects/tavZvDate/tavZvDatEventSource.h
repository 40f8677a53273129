#pragma once

#include "common/components/tavZvDatEvents.h"
#include "platform/com/ConnectionPoint.h"

namespace KepTavZvDate {

// The control's connection point for tavZvDatEvents, and how it raises them: every advised
// sink in turn, each call guarded so a host's failing handler neither stops the others nor
// the control's own handling.
class tavZvDatEventSource : public zv::com::ConnectionPoint<zv::tavZvDatEvents>
{
public:
    void fireChange();
    void fireNewDateEntered();
    void fireMouseMove(qint16 Button, qint16 Shift, float x, float y);
    void fireReferenceDate(zv::TDateTime &RefDate);
};

} // namespace KepTavZvDate
