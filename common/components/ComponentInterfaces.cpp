// The destructors anchor each component interface's type information in zvCommon20, so that
// the component libraries and their hosts agree on its identity without linking each other.

#include "common/components/IContextAdapter.h"
#include "common/components/ICWAD.h"
#include "common/components/ILauncher.h"
#include "common/components/IPtDetail.h"
#include "common/components/IzvBaseFormX.h"
#include "common/components/IzvButtonFormX.h"
#include "common/components/IzvButtonX.h"
#include "common/components/IzvCoverX.h"
#include "common/components/IzvDates.h"
#include "common/components/_tavItems.h"
#include "common/components/_tavZvDat.h"
#include "common/components/tavZvDatEvents.h"

namespace zv {

ICWAD::~ICWAD() = default;
IContextAdapter::~IContextAdapter() = default;
ILauncher::~ILauncher() = default;
IPtDetail::~IPtDetail() = default;
IzvBaseFormX::~IzvBaseFormX() = default;
IzvButtonFormX::~IzvButtonFormX() = default;
IzvButtonX::~IzvButtonX() = default;
IzvCoverX::~IzvCoverX() = default;
IzvDates::~IzvDates() = default;
_tavItems::~_tavItems() = default;
_tavZvDat::~_tavZvDat() = default;
tavZvDatEvents::~tavZvDatEvents() = default;

} // namespace zv
