#pragma once

#include <QString>

class QWidget;

namespace modShared {

// The education forms' "Patient's Learning Health Factors": the health-factor form on its
// first page, offering learning factors only, for the active visit and the user. Without an
// active visit it warns and shows nothing; when the host committed another patient or visit
// inside its Prepare it says so and shows nothing, and when Parent's control was let go there
// it stops quietly. True when the form was shown, so the caller reloads its list of the
// patient's learning factors.
bool addLearningHealthFactor(QWidget *Parent, bool RequireCACKey);
// The title of the health-factor form when it adds or edits one of the learning factors.
inline const QString LearningFactorTitle = QStringLiteral("Patient's Learning Health Factors");

} // namespace modShared
