#pragma once

#include "common/session/SentFields.h"

#include <QString>

// The fields a refusal's store sends ("TAVREF SET", "TAVVHF SETREF") as the read-back after a
// lost reply compares them with a refusal the server lists.
namespace modShared {

struct RefusalRecord;
struct RefusalSaveArgs;

// By the names the user knows: the refusal type, the refused item, the date refused (when
// one is sent; "T" is the server's today), the comment ("@" none), the provider and the
// reason when the form sends them.
zv::SentFields RefusalSentFields(const RefusalSaveArgs &Args);
// What a listed refusal shows of them.
zv::HeldFields RefusalHeldFields(const RefusalRecord &Record);

} // namespace modShared
