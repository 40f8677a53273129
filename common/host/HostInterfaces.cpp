// The destructors anchor each host interface's type information in zvCommon20, so that
// every library casting to an interface agrees on its identity.

#include "common/host/IJEX.h"
#include "common/host/ILYS_Context.h"
#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_Server.h"
#include "common/host/ILYS_Session.h"
#include "common/host/ILYS_SessionEvents.h"
#include "common/host/ILYS_Site.h"
#include "common/host/ILYS_User.h"
#include "common/host/ILYS_UserEvents.h"
#include "common/host/IzvPrintX.h"

namespace zv {

IJEX::~IJEX() = default;
ILYS_Context::~ILYS_Context() = default;
ILYS_Encounter::~ILYS_Encounter() = default;
ILYS_EncounterEvents::~ILYS_EncounterEvents() = default;
ILYS_Patient::~ILYS_Patient() = default;
ILYS_PatientEvents::~ILYS_PatientEvents() = default;
ILYS_Server::~ILYS_Server() = default;
ILYS_Session::~ILYS_Session() = default;
ILYS_SessionEvents::~ILYS_SessionEvents() = default;
ILYS_Site::~ILYS_Site() = default;
ILYS_User::~ILYS_User() = default;
ILYS_UserEvents::~ILYS_UserEvents() = default;
IzvPrintX::~IzvPrintX() = default;

} // namespace zv
