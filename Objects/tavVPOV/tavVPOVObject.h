#pragma once

#include "Objects/tavVPOV/_tavVPOV.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavVPOV {

class tavVPOV;

// The visit diagnosis control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavVPOVObject : public _tavVPOV, public zv::com::IOleControl
{
public:
    tavVPOVObject();
    ~tavVPOVObject() override;

    QString SecurityText() override;
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool UseLexicon() override;
    void SetUseLexicon(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavVPOV &control() const;

    QPointer<tavVPOV> m_control;
    bool m_placed = false;
};

} // namespace KepTavVPOV
