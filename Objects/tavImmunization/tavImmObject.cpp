/*
 * Forwards each property read and write to the hosted control that control() returns; the methods
 * here keep no copy of a setting, so a read asks the control itself every time.
 */
#include "Objects/tavImmunization/tavImmObject.h"

namespace KepTavImmunization {

bool tavImmObject::HideButtons()
{
    return control().HideButtons();
}

void tavImmObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

bool tavImmObject::UseTKCPlus()
{
    return control().UseTKCPlus();
}

void tavImmObject::SetUseTKCPlus(bool Value)
{
    control().setUseTKCPlus(Value);
}

bool tavImmObject::LookupActiveLotsOnly()
{
    return control().LookupActiveLotsOnly();
}

void tavImmObject::SetLookupActiveLotsOnly(bool Value)
{
    control().setLookupActiveLotsOnly(Value);
}

} // namespace KepTavImmunization
