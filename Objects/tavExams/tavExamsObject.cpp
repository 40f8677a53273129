/*
 * Hands the host's button-hiding property straight to the wrapped control, keeping no copy here.
 */
#include "Objects/tavExams/tavExamsObject.h"

namespace KepTavExams {

bool tavExamsObject::HideButtons()
{
    return control().HideButtons();
}

void tavExamsObject::SetHideButtons(bool Value)
{
    control().setHideButtons(Value);
}

} // namespace KepTavExams
