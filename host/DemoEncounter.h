#pragma once

#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "platform/com/ConnectionPoint.h"
#include "testkit/demo/DemoRecords.h"

#include <memory>

namespace zvDemoHost {

// The open visit of the host's patient, ready for every action; it changes with the patient
// (DemoHost::changePatient), another visit cannot be chosen.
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

    const zv::testkit::demo::Visit &current() const { return *m_current; }
    // The visit the host shows from now on; only the change protocol calls it.
    void setCurrent(const zv::testkit::demo::Visit &visit) { m_current = &visit; }

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override;
    zv::com::ConnectionPoint<zv::ILYS_EncounterEvents> &events() { return *m_events; }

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

    const zv::testkit::demo::Visit *m_current = &zv::testkit::demo::visit;
    std::shared_ptr<CommittedOnAdvise> m_events = std::make_shared<CommittedOnAdvise>();
};

} // namespace zvDemoHost
