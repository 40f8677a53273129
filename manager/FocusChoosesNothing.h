#pragma once

class QAbstractItemView;

namespace zvManager {

// Focus that reaches a list with no current row leaves it so: no row becomes current behind
// the user's back, nothing counts as chosen, and the first Down, Home or click chooses the
// first row (or the one clicked). A list shows what the user chose, never what focus found.
void FocusChoosesNothing(QAbstractItemView *view);

} // namespace zvManager
