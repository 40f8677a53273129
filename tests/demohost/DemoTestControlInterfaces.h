#pragma once

#include "platform/com/Unknown.h"

#include <QString>
#include <QStringList>
#include <QUuid>

// What the demo host's test control offers besides its containment: what it loaded, the
// events it heard and the sessions its two ways to the host reached.
class IDemoTestControl : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{5B0E6C1D-2A47-4F3B-9C8E-1D6A2B3C4E01}")
    // The session of the control's shared services, and the one of the common library.
    virtual zv::com::UnknownPtr servicesSession() = 0;
    virtual zv::com::UnknownPtr commonSession() = 0;
    virtual QString patientName() = 0;
    virtual bool canEdit() = 0;
    // The topics listed ("TAVVPED GET"), and the names of the server events heard.
    virtual QStringList rows() = 0;
    virtual QStringList eventsHeard() = 0;
    virtual QStringList registeredNames() = 0;
    // Stores an education event as the control would; the reply.
    virtual QString save(const QString &argument) = 0;
};

namespace demotestcontrol {
inline QUuid controlClass() { return QUuid(QStringLiteral("{5B0E6C1D-2A47-4F3B-9C8E-1D6A2B3C4E10}")); }
inline QString controlProgId() { return QStringLiteral("zvDemoTest.Control"); }
} // namespace demotestcontrol
