#pragma once

#include "Objects/tavIcdPickList/_IcdPickList.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavIcdPickList {

class IcdPickList;

// The ICD pick list control as its host sees it: its property and its window. Making
// the object initialises the control; the window goes to the host's form on request.
class IcdPickListObject : public _IcdPickList, public zv::com::IOleControl
{
public:
    IcdPickListObject();
    ~IcdPickListObject() override;

    bool RequireCACKey() override;
    void SetRequireCACKey(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    // Raises com::ComError once the host destroyed the window.
    IcdPickList &control() const;

    QPointer<IcdPickList> m_control;
    bool m_placed = false;
};

} // namespace KepTavIcdPickList
