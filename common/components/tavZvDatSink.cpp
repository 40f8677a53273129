/*
 * Passes the date control's events on to the host's handlers, with references handed through so a
 * handler can answer in RefDate. Calling an empty std::function would throw, hence the tests.
 */
#include "common/components/tavZvDatSink.h"

namespace zv {

tavZvDatSink::~tavZvDatSink() = default;

void tavZvDatSink::Change()
{
    if (m_change)
        m_change();
}

void tavZvDatSink::NewDateEntered()
{
    if (m_newDateEntered)
        m_newDateEntered();
}

void tavZvDatSink::MouseMove(qint16 &Button, qint16 &Shift, float &x, float &y)
{
    if (m_mouseMove)
        m_mouseMove(Button, Shift, x, y);
}

void tavZvDatSink::ReferenceDate(TDateTime &RefDate)
{
    if (m_referenceDate)
        m_referenceDate(RefDate);
}

} // namespace zv
