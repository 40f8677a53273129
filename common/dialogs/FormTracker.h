#pragma once

#include "common/zvCommonExport.h"

class QWidget;

namespace zv {

// Remembers where the user left a dialog, for as long as the process runs, so that the next
// copy of it opens in the same place. A form is known by its class name and caption (case
// ignored); nothing is written to disk.
ZV_COMMON_EXPORT void SavePosition(QWidget *form);
ZV_COMMON_EXPORT void RestorePosition(QWidget *form);

} // namespace zv
