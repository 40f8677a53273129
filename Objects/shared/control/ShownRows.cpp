/*
 * Decides from the session's state and the last patient shown whether a load reads, keeps or drops
 * rows.
 */
#include "Objects/shared/control/ShownRows.h"

#include "Objects/shared/LostReply.h"

namespace modShared {

ShownRows::Load ShownRows::before(int Dfn)
{
    m_owed = SessionGone();
    if (!m_owed)
        return Read;
    // Patient 0 gives Drop even when m_dfn is 0 too.
    return Dfn != 0 && Dfn == m_dfn ? Keep : Drop;
}

bool ShownRows::owesLoad() const
{
    return m_owed && !SessionGone();
}

} // namespace modShared
