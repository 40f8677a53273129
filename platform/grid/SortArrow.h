#pragma once

#include "platform/Export.h"

class QHeaderView;

namespace zv::grid {

// Makes Header's sort arrow point up while its column sorts ascending and down while it sorts
// descending, as the workstation's lists always showed it. Qt's own styles here draw it the
// other way round, so a list of the newest first looked as if it were sorted oldest first.
// Only the drawing changes: the header's sort order and signals stay Qt's.
ZV_PLATFORM_EXPORT void pointSortArrowUpForAscending(QHeaderView *Header);

} // namespace zv::grid
