#include "host/DemoEncounter.h"

#include "platform/com/OleDate.h"
#include "testkit/demo/DemoRecords.h"

namespace zvDemoHost {

namespace demo = zv::testkit::demo;

double DemoEncounter::VisitDate()
{
    return zv::com::toOleDate(demo::visit.when());
}

int DemoEncounter::LocationIEN()
{
    return demo::visit.locationIen;
}

QString DemoEncounter::VisitCategory()
{
    return demo::visit.category;
}

bool DemoEncounter::Prepare(int Mode)
{
    Q_UNUSED(Mode);
    return VisitIEN() > 0;
}

int DemoEncounter::VisitIEN()
{
    return demo::visit.ien;
}

std::shared_ptr<zv::com::IConnectionPoint> DemoEncounter::findConnectionPoint(const QUuid &iid)
{
    return iid == zv::ILYS_EncounterEvents::iid() ? m_events : nullptr;
}

} // namespace zvDemoHost
