#pragma once

#include "Objects/tavProblem/_tavProblem.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavProblem {

class tavProblem;

// The problem list control as its host sees it: the properties of _tavProblem and its window
// for the host's form. Making the object initialises the control; the window goes with it.
class tavProblemControl : public _tavProblem, public zv::com::IOleControl
{
public:
    tavProblemControl();
    ~tavProblemControl() override;

    bool RunAsync() override;
    void SetRunAsync(bool Value) override;
    bool AllowAddPOV() override;
    void SetAllowAddPOV(bool Value) override;
    bool HideButtons() override;
    void SetHideButtons(bool Value) override;
    bool UseLexicon() override;
    void SetUseLexicon(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavProblem &control() const;

    QPointer<tavProblem> m_control;
    bool m_placed = false;
};

} // namespace KepTavProblem
