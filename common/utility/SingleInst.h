#pragma once

#include "common/zvCommonExport.h"

#include <QString>

namespace zv {

// Tells whether another copy of this program, started by the same user under the same Name,
// runs already. The first copy holds a lock file and listens on a local socket, both in the
// user's private runtime folder; a later copy with Activate asks it to come to the front and
// is expected to end. Activate false only reports.
ZV_COMMON_EXPORT bool PreviousInstance(const QString &Name, bool Activate);

} // namespace zv
