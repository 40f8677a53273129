#pragma once

#include "imaging/server/ImageReadBack.h"

#include <QString>

namespace zvImaging70 {

// Deletes the image of Record that the user asked to delete, from the patient's list (Group
// empty) or a group's, and tells what stands when the delete did not plainly work: a refusal
// with the server's reason, a lost reply with what the list read again shows. An image that
// is no longer on file after a refusal ("does not exist") counts as deleted, with no box.
Deletion DeleteChosenImage(const QString &Record, int Patient, const QString &Group);

} // namespace zvImaging70
