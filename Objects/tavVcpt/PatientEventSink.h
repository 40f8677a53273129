#pragma once

#include "common/host/ILYS_PatientEvents.h"

#include <QPointer>

namespace KepTavVCPT {

class tavVCPT;

// The control's listener for the host's patient changes, reaching it while it lives.
class PatientEventSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientEventSink(tavVCPT *Control);

    QString Pending(bool Silent) override;
    void Committed() override;
    void Canceled() override;

private:
    QPointer<tavVCPT> m_control;
};

} // namespace KepTavVCPT
