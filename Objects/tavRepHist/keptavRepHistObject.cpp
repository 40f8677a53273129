/*
 * Passes the host's show call on to the window, if there is one.
 */
#include "Objects/tavRepHist/keptavRepHistObject.h"

namespace KEPtavRepHist {

void keptavRepHistObject::controlShow()
{
    if (keptavRepHistCtrl *c = window())
        c->Show();
}

} // namespace KEPtavRepHist
