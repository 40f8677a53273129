#pragma once

#include "common/components/_tavItems.h"
#include "platform/com/OleControl.h"

#include <QPointer>

namespace KepTavItems {

class tavItemsForm;

// The super-bill control as its hosts see it: the RequireCACKey property and its window for
// the host's form. Creating it acquires the host objects; Terminate lets them go.
class tavItems : public zv::_tavItems, public zv::com::IOleControl
{
public:
    tavItems();
    ~tavItems() override;

    bool RequireCACKey() override;
    void SetRequireCACKey(bool Value) override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

private:
    tavItemsForm &form() const;

    QPointer<tavItemsForm> m_form;
    bool m_placed = false;
};

} // namespace KepTavItems
