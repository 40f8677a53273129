#pragma once

#include <QtGlobal>

namespace zv {

// Check state of a list item or check box, numbered as stored in check strings ("0", "1", "2").
enum TCheckBoxState : quint8 { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

} // namespace zv
