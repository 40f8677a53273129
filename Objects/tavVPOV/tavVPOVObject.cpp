/*
 * Passes the host's property reads and writes straight to the hosted control, which holds the
 * state; no value is stored or checked on the way.
 */
#include "Objects/tavVPOV/tavVPOVObject.h"

namespace KepTavVPOV {

QString tavVPOVObject::SecurityText()
{
    return control().SecurityText();
}

bool tavVPOVObject::HideButtons()
{
    return control().HideButtons();
}

void tavVPOVObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavVPOVObject::UseLexicon()
{
    return control().UseLexicon();
}

void tavVPOVObject::SetUseLexicon(bool Value)
{
    control().setUseLexicon(Value);
}

} // namespace KepTavVPOV
