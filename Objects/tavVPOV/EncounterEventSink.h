#pragma once

#include "common/host/ILYS_EncounterEvents.h"

#include <QPointer>

namespace KepTavVPOV {

class tavVPOV;

// The control's listener for the host's encounter changes, reaching it while it lives.
class EncounterEventSink : public zv::ILYS_EncounterEvents
{
public:
    explicit EncounterEventSink(tavVPOV *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavVPOV> m_control;
};

} // namespace KepTavVPOV
