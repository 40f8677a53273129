#include "host/DemoPatient.h"

#include "platform/com/OleDate.h"
#include "testkit/demo/DemoRecords.h"

namespace zvDemoHost {

namespace demo = zv::testkit::demo;

int DemoPatient::DFN()
{
    return demo::patient.dfn;
}

QString DemoPatient::PatientName()
{
    return demo::patient.name;
}

QString DemoPatient::SSN()
{
    return demo::patient.ssn;
}

double DemoPatient::DOB()
{
    return zv::com::toOleDate(QDateTime(demo::patient.dob, QTime(0, 0)));
}

double DemoPatient::Age()
{
    return demo::patient.dob.daysTo(QDate::currentDate()) / 365.25;
}

QString DemoPatient::Sex()
{
    return demo::patient.sex;
}

std::shared_ptr<zv::com::IConnectionPoint> DemoPatient::findConnectionPoint(const QUuid &iid)
{
    return iid == zv::ILYS_PatientEvents::iid() ? m_events : nullptr;
}

} // namespace zvDemoHost
