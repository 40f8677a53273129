#pragma once

#include "common/components/IzvBaseFormX.h"

namespace zv {

// A tile control: one raised panel with a caption.
class ZV_COMMON_EXPORT IzvButtonFormX : public IzvBaseFormX
{
public:
    ZV_COM_INTERFACE("{973B86A5-68C3-4B24-B4EA-9C9CFBA121E3}")
    ~IzvButtonFormX() override;

    virtual QString Caption() = 0;
    virtual void SetCaption(const QString &Value) = 0;
    virtual bool ThemeAware() = 0;
    virtual void SetThemeAware(bool Value) = 0;
};

} // namespace zv
