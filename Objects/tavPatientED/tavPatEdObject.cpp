/*
 * Passes the host's reads and writes of two settings straight to the hosted control, so this
 * object keeps no copy of its own.
 */
#include "Objects/tavPatientED/tavPatEdObject.h"

namespace KepTavPatientED {

bool tavPatEdObject::HideButtons()
{
    return control().HideButtons();
}

void tavPatEdObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavPatEdObject::RequireCACKey()
{
    return control().RequireCACKey();
}

void tavPatEdObject::SetRequireCACKey(bool Value)
{
    control().setRequireCACKey(Value);
}

} // namespace KepTavPatientED
