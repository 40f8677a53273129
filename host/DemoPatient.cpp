/*
 * Answers each question about the patient from the one demo record m_current points to, so a
 * setCurrent shows in the next answer.
 */
#include "host/DemoPatient.h"

#include "platform/com/OleDate.h"

namespace zvDemoHost {

int DemoPatient::DFN()
{
    return m_current->dfn;
}

QString DemoPatient::PatientName()
{
    return m_current->name;
}

QString DemoPatient::SSN()
{
    return m_current->ssn;
}

double DemoPatient::DOB()
{
    return zv::com::toOleDate(QDateTime(m_current->dob, QTime(0, 0)));
}

double DemoPatient::Age()
{
    // Years with a fraction, unrounded: 731 days give about 2.001.
    return m_current->dob.daysTo(QDate::currentDate()) / 365.25;
}

QString DemoPatient::Sex()
{
    return m_current->sex;
}

void DemoPatient::SelectPatient()
{
    if (m_select)
        m_select();
}

std::shared_ptr<zv::com::IConnectionPoint> DemoPatient::findConnectionPoint(const QUuid &iid)
{
    // Null for any interface id but the patient events'.
    return iid == zv::ILYS_PatientEvents::iid() ? m_events : nullptr;
}

} // namespace zvDemoHost
