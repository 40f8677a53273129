#pragma once

#include "Objects/tavRepHist/_keptavRepHistCtrl.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KEPtavRepHist {

class keptavRepHistCtrl;

// The personal health control as its host sees it: its window. Making the object
// initialises the control; the window goes to the host's form on request.
class keptavRepHistObject : public _keptavRepHistCtrl, public zv::com::IOleControl
{
public:
    keptavRepHistObject();
    ~keptavRepHistObject() override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    QPointer<keptavRepHistCtrl> m_control;
    bool m_placed = false;
};

} // namespace KEPtavRepHist
