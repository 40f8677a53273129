#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// Tells other applications of the desktop session about the workstation's context.
class ZV_COMMON_EXPORT IContextAdapter : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{54AA1A6C-BD36-4D16-8AB8-2B7D82D3C022}")
    ~IContextAdapter() override;

    virtual void NotifyOtherApps(const QString &AppEvent, const QString &AppData) = 0;
};

} // namespace zv
