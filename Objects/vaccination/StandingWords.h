#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>

namespace modShared {
class KeptContext;
}

// The closing words of an immunization, skin test or case data command after a lost reply,
// for the patient and visit the command began with: a patient change behind a box changes
// which patient the words name, never what they say the server holds.
namespace zvVaccination {

// What the server holds after a store or a delete of What, by the read-back's verdict, as one
// sentence without its full stop ("The MMR vaccination is on file"); Check names what the user
// looks at when it cannot be told ("the patient's immunizations").
QString StoreStands(modShared::ReadBack Found, const QString &What, const QString &Check);
QString DeleteStands(modShared::ReadBack Found, const QString &What, const QString &Check);

// Tells the lost reply's box: Text (Took: what was sent stands) while the host holds Kept's
// patient and visit. When the host committed another one before the box, the box says "The
// server did not answer." and Stands for the patient the command began with; when it did so
// behind the box, one box more says Stands so. True when the host holds another context now
// (nothing more is sent for either), false when it holds Kept's or the command's owner is gone.
bool TellStanding(const modShared::KeptContext &Kept, const QString &Text, bool Took, const QString &Stands);

} // namespace zvVaccination
