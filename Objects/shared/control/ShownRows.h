#pragma once

namespace modShared {

// Whose rows a list shows, for a load while the session is gone (SessionGone): nothing can be
// read until the next sign-on, whose REFRESH from the host loads the list again. Until then the
// rows stay when they are the patient's on show, and go when they are another's.
class ShownRows
{
public:
    enum Load {
        Read, // connected: the load runs
        Keep, // gone, the rows are the patient's: they stay as they are
        Drop, // gone, the rows are another patient's (or none were read): they go
    };
    // Before a load of the rows of the patient Dfn. A load not read (Keep, Drop) is owed.
    Load before(int Dfn);
    // The rows now shown are those of Dfn (0 when they went).
    void shownFor(int Dfn) { m_dfn = Dfn; }
    // The rows shown are Dfn's (none read: false).
    bool shows(int Dfn) const { return Dfn != 0 && Dfn == m_dfn; }
    // A load was skipped while the session was gone, and it is back: the host's REFRESH after a
    // sign-on reads it, and so does the control's next command when that comes first.
    bool owesLoad() const;

private:
    int m_dfn = 0;
    bool m_owed = false;
};

} // namespace modShared
