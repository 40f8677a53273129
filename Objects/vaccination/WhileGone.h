#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>

#include <functional>
#include <optional>

// The words and boxes of the immunization, skin test and case data commands while the session
// is gone (the user chose not to reconnect): each stops before it reads or sends, says what
// cannot be told or done now, and offers the sign-on there and then, the open form kept.
namespace zvVaccination {

// A command on What whose earlier step's outcome (Done: "was stored", "was deleted") the server
// never told: nothing more was sent, and it cannot be told until the next sign-on. After says
// what then tells it ("OK looks for it on the server first", "the list shows it").
QString UnsureWhileGoneText(const QString &What, const QString &Done, const QString &After);
// A read-back that gave Found: Unreadable while the session is gone, Text's box (under the
// lost-reply caption) offers the sign-on, and once signed on Read runs again and its verdict
// counts. Nothing when the user did not sign on (Text was the word); otherwise Found as it
// was, no box shown, or what Read found.
std::optional<modShared::ReadBack> ReadAgainOnceSignedOn(modShared::ReadBack Found, const QString &Text,
                                                         const std::function<modShared::ReadBack()> &Read);

} // namespace zvVaccination
