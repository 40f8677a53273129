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
    // The demo visit is chosen before any control starts, as on a workstation whose user
    // picked the visit first: each control that listens hears it committed once, when the
    // event loop next turns (after the host has shown it), since several controls load
    // their lists only then.
    class CommittedOnAdvise : public zv::com::ConnectionPoint<zv::ILYS_EncounterEvents>
    {
    public:
        quint32 advise(const zv::com::UnknownPtr &sink) override;
    };

    std::shared_ptr<CommittedOnAdvise> m_events = std::make_shared<CommittedOnAdvise>();
};

} // namespace zvDemoHost
