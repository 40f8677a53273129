// The destructors anchor each component interface's type information in zvCommon20, so that
// the component libraries and their hosts agree on its identity without linking each other.

#include "common/components/IzvDates.h"
#include "common/components/_tavItems.h"
#include "common/components/_tavZvDat.h"
#include "common/components/tavZvDatEvents.h"

namespace zv {

IzvDates::~IzvDates() = default;
_tavItems::~_tavItems() = default;
_tavZvDat::~_tavZvDat() = default;
tavZvDatEvents::~tavZvDatEvents() = default;

} // namespace zv
