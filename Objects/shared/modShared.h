#pragma once

// The shared data-entry services in one include.
#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedLists.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedReports.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
