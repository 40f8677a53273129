#pragma once

#include "imaging/server/ImageReadBack.h"

#include <QString>

namespace zvImaging70 {

class KeptPatient;

// Deletes the image of Record that the user asked to delete, from the patient's list (Group
// empty) or a group's, and tells what stands when the delete did not plainly work: a refusal
// with the server's reason, a lost reply with what the list read again shows, for the patient
// the command began with (Kept) when the host has committed another behind a box. An image
// that is no longer on file after a refusal ("does not exist") counts as deleted, with no box.
// While the session is gone nothing is sent, and the user is told so.
Deletion DeleteChosenImage(const QString &Record, int Patient, const QString &Group, const KeptPatient &Kept);

} // namespace zvImaging70
