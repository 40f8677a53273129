/*
 * Hands the form's notifications to the host's sinks while the form waits, so a handler may have
 * destroyed the form by the time a call returns.
 */
#include "Objects/tavZvDate/tavZvDatEventSource.h"

#include "platform/ui/Guard.h"

namespace KepTavZvDate {

void tavZvDatEventSource::fireChange()
{
    forEach([](zv::tavZvDatEvents &sink) { zv::ui::guard([&] { sink.Change(); }); });
}

void tavZvDatEventSource::fireNewDateEntered()
{
    forEach([](zv::tavZvDatEvents &sink) { zv::ui::guard([&] { sink.NewDateEntered(); }); });
}

void tavZvDatEventSource::fireMouseMove(qint16 Button, qint16 Shift, float x, float y)
{
    // By reference, as declared; each sink gets the values as the control saw them.
    forEach([&](zv::tavZvDatEvents &sink) {
        qint16 button = Button;
        qint16 shift = Shift;
        float px = x;
        float py = y;
        zv::ui::guard([&] { sink.MouseMove(button, shift, px, py); });
    });
}

void tavZvDatEventSource::fireReferenceDate(zv::TDateTime &RefDate)
{
    // Unlike the mouse values, RefDate is not copied per sink: a later sink sees what an earlier
    // one set and can overwrite it. GetReferenceDay passes 0 in and takes a remaining 0 as today.
    forEach([&](zv::tavZvDatEvents &sink) { zv::ui::guard([&] { sink.ReferenceDate(RefDate); }); });
}

} // namespace KepTavZvDate
