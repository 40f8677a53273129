#pragma once

#include <QString>
#include <QUuid>

// Class identifiers and ProgIDs of the date entry control and the date service, chosen once
// and kept for every build: hosts create the control, and the control the service, by them.
namespace zv::dateids {

inline QUuid zvDatesClass() { return QUuid(QStringLiteral("{0283B091-C511-470E-8749-08FFEBDE7E81}")); }
inline QString zvDatesProgId() { return QStringLiteral("zvDate.zvDates"); }

inline QUuid tavZvDatClass() { return QUuid(QStringLiteral("{CF6A9EA7-47A9-49E2-886F-74E822F46E21}")); }
inline QString tavZvDatProgId() { return QStringLiteral("tavZvDate.tavZvDat"); }

} // namespace zv::dateids
