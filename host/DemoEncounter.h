#pragma once

#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "platform/com/ConnectionPoint.h"

#include <memory>

namespace zvDemoHost {

// The demo data set's open visit, ready for every action; another visit cannot be chosen.
class DemoEncounter : public zv::ILYS_Encounter, public zv::com::IConnectionPointContainer
{
public:
    double VisitDate() override;
    int LocationIEN() override;
    QString VisitCategory() override;
    bool Prepare(int Mode) override;
    int VisitIEN() override;
    void SetVisitIEN(int) override {}
    bool Inpatient() override { return false; }
    int DiagnosisSaveValue() override { return 0; }

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override;

private:
    std::shared_ptr<zv::com::ConnectionPoint<zv::ILYS_EncounterEvents>> m_events =
        std::make_shared<zv::com::ConnectionPoint<zv::ILYS_EncounterEvents>>();
};

} // namespace zvDemoHost
