#pragma once

#include "common/host/ILYS_PatientEvents.h"

#include <QPointer>

namespace KepTavPatientED {

class tavPatEd;

// The control's listener for the host's patient changes; it reaches the control while the
// control lives and does nothing once it is gone.
class PatientEventSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientEventSink(tavPatEd *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavPatEd> m_control;
};

} // namespace KepTavPatientED
