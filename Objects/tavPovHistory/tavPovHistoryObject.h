#pragma once

#include "Objects/tavPovHistory/_tavPovHistory.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavPovHistory {

class tavPovHistory;

// The diagnosis history control as its host sees it: its window. Making the object
// initialises the control; the window goes to the host's form on request.
class tavPovHistoryObject : public _tavPovHistory, public zv::com::IOleControl
{
public:
    tavPovHistoryObject();
    ~tavPovHistoryObject() override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    QPointer<tavPovHistory> m_control;
    bool m_placed = false;
};

} // namespace KepTavPovHistory
