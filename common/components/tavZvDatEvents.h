#pragma once

#include "common/dates/DateFunctions.h"
#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

namespace zv {

// The events of the date entry control, advised on its connection point. (The control's own
// event interface is named with two leading underscores, which C++ reserves; this is it.)
class ZV_COMMON_EXPORT tavZvDatEvents : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{72ECAC2F-4AB5-450D-B71B-11DA12D6FA9E}")
    ~tavZvDatEvents() override;

    // First thing on every change of the box's text.
    virtual void Change() = 0;
    // A typed text became a full date, or a date was picked in the calendar.
    virtual void NewDateEntered() = 0;
    // The mouse over the control, its box or its button: buttons (1 left, 2 right, 4 middle),
    // shift state (1 Shift, 2 Ctrl, 4 Alt) and the position in that window's pixels.
    virtual void MouseMove(qint16 &Button, qint16 &Shift, float &x, float &y) = 0;
    // Asks for the day that counts as today for PastOnly; RefDate comes in as 0 and left at 0
    // means the workstation's today.
    virtual void ReferenceDate(TDateTime &RefDate) = 0;
};

} // namespace zv
