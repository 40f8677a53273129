#include "Objects/shared/control/ShownRows.h"

#include "Objects/shared/LostReply.h"

namespace modShared {

ShownRows::Load ShownRows::before(int Dfn) const
{
    if (!SessionGone())
        return Read;
    return Dfn != 0 && Dfn == m_dfn ? Keep : Drop;
}

} // namespace modShared
