#pragma once

#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_PatientEvents.h"
#include "platform/com/ConnectionPoint.h"
#include "testkit/demo/DemoRecords.h"

#include <functional>
#include <memory>

namespace zvDemoHost {

// The host's current patient, one of the demo data set's. The host changes it through its
// change protocol (DemoHost::changePatient), which tells the sinks advised here.
class DemoPatient : public zv::ILYS_Patient, public zv::com::IConnectionPointContainer
{
public:
    int DFN() override;
    QString PatientName() override;
    QString SSN() override;
    double DOB() override;
    double Age() override;
    QString Sex() override;
    // Runs the host's patient selection (the handler the host window gives).
    void SelectPatient() override;

    const zv::testkit::demo::Patient &current() const { return *m_current; }
    // The patient the host shows from now on; only the change protocol calls it.
    void setCurrent(const zv::testkit::demo::Patient &patient) { m_current = &patient; }
    void setSelectHandler(std::function<void()> handler) { m_select = std::move(handler); }

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override;
    zv::com::ConnectionPoint<zv::ILYS_PatientEvents> &events() { return *m_events; }
    qsizetype sinkCount() const { return m_events->sinkCount(); }

private:
    const zv::testkit::demo::Patient *m_current = &zv::testkit::demo::patient;
    std::function<void()> m_select;
    std::shared_ptr<zv::com::ConnectionPoint<zv::ILYS_PatientEvents>> m_events =
        std::make_shared<zv::com::ConnectionPoint<zv::ILYS_PatientEvents>>();
};

} // namespace zvDemoHost
