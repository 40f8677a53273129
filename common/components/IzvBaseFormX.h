#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// What every framework form control offers its host: shown, enabled, its help file.
class ZV_COMMON_EXPORT IzvBaseFormX : public virtual com::IUnknown
{
public:
    ~IzvBaseFormX() override;

    virtual bool Visible() = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool Enabled() = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual QString HelpFile() = 0;
    virtual void SetHelpFile(const QString &Value) = 0;
};

} // namespace zv
