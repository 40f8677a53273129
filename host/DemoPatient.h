#pragma once

#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_PatientEvents.h"
#include "platform/com/ConnectionPoint.h"

#include <memory>

namespace zvDemoHost {

// The demo data set's patient. There is no patient selection: the patient never changes, so
// the event source only holds the sinks that advise on it.
class DemoPatient : public zv::ILYS_Patient, public zv::com::IConnectionPointContainer
{
public:
    int DFN() override;
    QString PatientName() override;
    QString SSN() override;
    double DOB() override;
    double Age() override;
    QString Sex() override;
    void SelectPatient() override {}

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override;
    qsizetype sinkCount() const { return m_events->sinkCount(); }

private:
    std::shared_ptr<zv::com::ConnectionPoint<zv::ILYS_PatientEvents>> m_events =
        std::make_shared<zv::com::ConnectionPoint<zv::ILYS_PatientEvents>>();
};

} // namespace zvDemoHost
