#pragma once

#include "Objects/tavProceduresViewer/_tavProcView.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavProceduresViewer {

class tavProcView;

// The historical services control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavProcViewObject : public _tavProcView, public zv::com::IOleControl
{
public:
    tavProcViewObject();
    ~tavProcViewObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool AllowAddProcedure() override;
    void SetAllowAddProcedure(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavProcView &control() const;

    QPointer<tavProcView> m_control;
    bool m_placed = false;
};

} // namespace KepTavProceduresViewer
