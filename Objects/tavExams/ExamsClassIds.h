#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the exams control.
namespace KepTavExams::ids {

inline QUuid tavExamsClass() { return QUuid(QStringLiteral("{5D8E3A71-2C4B-4F96-B1E0-7A9C3D2E5F20}")); }
inline QString tavExamsProgId() { return QStringLiteral("KepTavExams.tavExams"); }

} // namespace KepTavExams::ids
