#pragma once

#include "Objects/tavEvalMgt/_tavEMCtrl.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavEM {

class tavEMCtrl;

// The E&M control as its host sees it: its property and its window. Making the object
// initialises the control; the window goes to the host's form on request.
class tavEMCtrlObject : public _tavEMCtrl, public zv::com::IOleControl
{
public:
    tavEMCtrlObject();
    ~tavEMCtrlObject() override;

    bool RequireSelection() override;
    void SetRequireSelection(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavEMCtrl &control() const;

    QPointer<tavEMCtrl> m_control;
    bool m_placed = false;
};

} // namespace KepTavEM
