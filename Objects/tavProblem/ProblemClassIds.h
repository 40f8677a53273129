#pragma once

#include <QString>
#include <QUuid>

// The problem list control's class, chosen once and kept for every build: hosts create it by
// these names.
namespace KepTavProblem {

inline QUuid tavProblemClass() { return QUuid(QStringLiteral("{1860F305-14C7-47EC-B394-5E42EA4D4FAF}")); }
inline QString tavProblemProgId() { return QStringLiteral("KepTavProblem.tavProblem"); }
inline QString tavProblemDescription() { return QStringLiteral("tav Problem List"); }

} // namespace KepTavProblem
