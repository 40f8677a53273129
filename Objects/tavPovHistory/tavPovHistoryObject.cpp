/*
 * Shows the control's window, or does nothing when window() returns null.
 */
#include "Objects/tavPovHistory/tavPovHistoryObject.h"

namespace KepTavPovHistory {

void tavPovHistoryObject::controlShow()
{
    if (tavPovHistory *c = window())
        c->Show();
}

} // namespace KepTavPovHistory
