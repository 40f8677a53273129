/*
 * Passes the host's HideButtons property straight to the control and keeps no copy.
 */
#include "Objects/tavHealthFactors/tavHFObject.h"

namespace KepTavHealthFactors {

bool tavHFObject::HideButtons()
{
    return control().HideButtons();
}

void tavHFObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

} // namespace KepTavHealthFactors
