#pragma once

#include "common/components/IzvBaseFormX.h"

namespace zv {

// A cover-sheet view: a list of the current patient's entries and the detail of the selected one.
class ZV_COMMON_EXPORT IzvCoverX : public IzvBaseFormX
{
public:
    ZV_COM_INTERFACE("{4A2C381C-E18A-4963-8E39-C0D2753C81F1}")
    ~IzvCoverX() override;

    // The view's arrangement (splitter place, column widths, sort) as a text the host stores
    // and gives back; a text the view cannot read leaves it as it is.
    virtual QString Layout() = 0;
    virtual void SetLayout(const QString &Value) = 0;
    // Loads the list again.
    virtual void RefreshList() = 0;
    virtual QString DetailTitle() = 0;
};

} // namespace zv
