#pragma once

#include "common/host/ILYS_EncounterEvents.h"

#include <QPointer>

namespace KepTavVCPT {

class tavVCPT;

// The control's listener for the host's encounter changes, reaching it while it lives.
class EncounterEventSink : public zv::ILYS_EncounterEvents
{
public:
    explicit EncounterEventSink(tavVCPT *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavVCPT> m_control;
};

} // namespace KepTavVCPT
