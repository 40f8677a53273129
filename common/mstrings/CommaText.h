#pragma once

#include "common/zvCommonExport.h"

#include <QStringList>
#include <QStringView>

namespace zv {

// Reads a comma text, the list form of the host's list replies: items separated by commas
// or blanks (codes 1-32), a double-quoted item may hold both ("" inside stands for one "),
// an empty item between two commas counts, a comma at the very end adds an empty item.
// A NUL character ends the text.
ZV_COMMON_EXPORT QStringList SplitCommaText(QStringView text);

} // namespace zv
