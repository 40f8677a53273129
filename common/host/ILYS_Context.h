#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>
#include <QUuid>

namespace zv {

// A context item of the host's change protocol: a current and a pending state, proposed with
// SetContextData and ended with EndChange.
class ZV_COMMON_EXPORT ILYS_Context : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{3414C32D-952D-4529-96B4-A96FD60BB8B9}")
    ~ILYS_Context() override;

    virtual QString ContextName() = 0;
    virtual QString GetContextData(bool Pending) = 0;
    virtual bool SetContextData(const QString &Data) = 0;
    virtual void EndChange(bool Accept) = 0;
    virtual bool ChangePending() = 0;
    virtual int ContextFlags() = 0;
    // The identifier of the item's event interface, whose sinks the host notifies.
    virtual QUuid EventsIID() = 0;
    virtual void LoadDefault() = 0;
    virtual void ClearContext() = 0;
};

} // namespace zv
