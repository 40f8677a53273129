#pragma once

#include "Objects/tavImmunization/_tavImm.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavImmunization {

class tavImm;

// The immunization record control as its host sees it: its properties and its window.
// Making the object initialises the control; the window goes to the host's form on request.
class tavImmObject : public _tavImm, public zv::com::IOleControl
{
public:
    tavImmObject();
    ~tavImmObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool UseTKCPlus() override;
    void SetUseTKCPlus(bool Value) override;
    bool LookupActiveLotsOnly() override;
    void SetLookupActiveLotsOnly(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavImm &control() const;

    QPointer<tavImm> m_control;
    bool m_placed = false;
};

} // namespace KepTavImmunization
