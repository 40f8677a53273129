#pragma once

#include "Objects/shared/forms/entry/EntryChecks.h"

#include <QString>

// The quick save of topics chosen from a pick list, and the length texts the education
// forms accept.
namespace KepTavPatientED {

// The length box's number rule, shared with the other entry forms.
using modShared::IsPlainNumber;

// Field 8: the minutes, to the nearest whole minute (halves to the even one), divided among
// the chosen topics with the remainder dropped; "" when the text is no number. Raises
// std::overflow_error when the minutes do not fit a 16-bit value, std::invalid_argument when
// no topic is chosen.
QString QuickSaveLength(const QString &Text, int Topics);

// One event of the quick save: new event, topic, patient, visit, educator, comprehension,
// type of training and, when a length was given, its share.
QString QuickSaveArgument(const QString &TopicIen, int Dfn, int Visit, int User, const QString &Comprehension,
                          const QString &Type, const QString *Length);

} // namespace KepTavPatientED
