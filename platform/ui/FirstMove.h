#pragma once

#include "platform/Export.h"

class QAbstractItemView;
class QKeyEvent;

namespace zv::ui {

// A list in which no row is chosen yet: the first Up or Down chooses the row the focus marks
// (the current one) or, with none marked, the first row, rather than moving past it; End from
// no row chooses the last. One rule for every list and grid, so the first arrow never skips the
// row the user sees marked. True when the key chose a row and is used up; any other key, a key
// with modifiers, or a list with a row chosen is left to the view. Views that choose a row with
// a move (single or extended selection) only.
ZV_PLATFORM_EXPORT bool chooseOnFirstMove(QAbstractItemView &View, const QKeyEvent &Key);

// Makes a view that is not ours to subclass (a plain list widget) follow the rule above for
// the keys it is given, for as long as it lives.
ZV_PLATFORM_EXPORT void followFirstMoveRule(QAbstractItemView &View);

} // namespace zv::ui
