#pragma once

#include "common/host/ILYS_PatientEvents.h"

#include <QPointer>

namespace KepTavVPOV {

class tavVPOV;

// The control's listener for the host's patient changes, reaching it while it lives.
class PatientEventSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientEventSink(tavVPOV *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavVPOV> m_control;
};

} // namespace KepTavVPOV
