#pragma once

#include "Objects/tavHealthFactors/_tavHF.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavHealthFactors {

class tavHF;

// The health factors control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavHFObject : public _tavHF, public zv::com::IOleControl
{
public:
    tavHFObject();
    ~tavHFObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavHF &control() const;

    QPointer<tavHF> m_control;
    bool m_placed = false;
};

} // namespace KepTavHealthFactors
