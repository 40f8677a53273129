#pragma once

#include "Objects/tavExams/_tavExams.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavExams {

class tavExams;

// The exams control as its host sees it: its properties and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class tavExamsObject : public _tavExams, public zv::com::IOleControl
{
public:
    tavExamsObject();
    ~tavExamsObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavExams &control() const;

    QPointer<tavExams> m_control;
    bool m_placed = false;
};

} // namespace KepTavExams
