#pragma once

#include "Objects/tavVcpt/_tavVCPT.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavVCPT {

class tavVCPT;

// The visit services control as its host sees it: its properties and its window. Making the
// object initialises the control; the window goes to the host's form on request.
class tavVCPTObject : public _tavVCPT, public zv::com::IOleControl
{
public:
    tavVCPTObject();
    ~tavVCPTObject() override;

    bool AllowAddProcedure() override;
    void SetAllowAddProcedure(bool Value) override;
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavVCPT &control() const;

    QPointer<tavVCPT> m_control;
    bool m_placed = false;
};

} // namespace KepTavVCPT
