/*
 * Passes the host's button-hiding property straight through to the hosted control, both ways.
 */
#include "Objects/tavSkinTest/keptavSKObject.h"

namespace KepTavSkinTest {

bool keptavSKObject::HideButtons()
{
    return control().HideButtons();
}

void keptavSKObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

} // namespace KepTavSkinTest
