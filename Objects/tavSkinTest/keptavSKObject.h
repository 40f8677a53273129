#pragma once

#include "Objects/tavSkinTest/_keptavSK.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavSkinTest {

class keptavSK;

// The skin test history control as its host sees it: its property and its window.
class keptavSKObject : public _keptavSK, public zv::com::IOleControl
{
public:
    keptavSKObject();
    ~keptavSKObject() override;

    bool HideButtons() override;
    void SetHideButtons(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    keptavSK &control() const;

    QPointer<keptavSK> m_control;
    bool m_placed = false;
};

} // namespace KepTavSkinTest
