#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>

#include <functional>

// A delete of the immunization, skin test and exam lists that the server refused. Refused
// because the entry is gone already (deleted by a call whose reply was lost, or elsewhere), it
// counts as deleted: the list read again tells which.
namespace zvVaccination {

// For an error reply of a delete: reads the list back with Read and, when the entry (What, as
// "the FLU vaccination") is not on file, tells the user so with the server's words and gives
// true; otherwise shows the refusal under Title, as CheckRPCError with the command
// "The delete of <What>" does, and gives false.
bool TellRefusedDelete(const QString &Reply, const QString &Title, const QString &What,
                       const std::function<modShared::ReadBack()> &Read);

// The words of a delete whose request never reached the server (What as above): nothing was
// deleted, and it may be sent again.
QString UnsentDeleteText(const QString &What);

} // namespace zvVaccination
