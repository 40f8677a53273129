#pragma once

#include "common/host/ILYS_EncounterEvents.h"

#include <QPointer>

namespace KepTavPatientED {

class tavPatEd;

// The control's listener for the host's encounter changes; it reaches the control while the
// control lives and does nothing once it is gone.
class EncounterEventSink : public zv::ILYS_EncounterEvents
{
public:
    explicit EncounterEventSink(tavPatEd *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavPatEd> m_control;
};

} // namespace KepTavPatientED
