#pragma once

#include "Objects/tavPatientED/_tavPatEd.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavPatientED {

class tavPatEd;

// The patient education control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavPatEdObject : public _tavPatEd, public zv::com::IOleControl
{
public:
    tavPatEdObject();
    ~tavPatEdObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool RequireCACKey() override;
    void SetRequireCACKey(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavPatEd &control() const;

    QPointer<tavPatEd> m_control;
    bool m_placed = false;
};

} // namespace KepTavPatientED
