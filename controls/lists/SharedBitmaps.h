#pragma once

#include "controls/zvControlsExport.h"

#include <QPixmap>
#include <QString>

namespace zv {

// The library's shared pictures, in their resource order.
enum TImageIndexes {
    iiUnchecked,
    iiChecked,
    iiGrayed,
    iiQMark,
    iiBlueQMark,
    iiDisUnchecked,
    iiDisChecked,
    iiDisGrayed,
    iiDisQMark,
    iiFlatUnChecked,
    iiFlatChecked,
    iiFlatGrayed,
    iiRadioUnchecked,
    iiRadioChecked,
    iiRadioDisUnchecked,
    iiRadioDisChecked,
    iiComboBtn,
    iiComboBtnGrayed,
    iiCalendar,
    iiEllipsis,
};
inline constexpr int SharedBitmapCount = iiEllipsis + 1;

// One picture per value, drawn on first use and kept for the process: check and radio
// images 13 x 13, combo buttons 7 x 7, the calendar 16 x 16, the ellipsis 10 x 8.
ZV_CONTROLS_EXPORT QPixmap GetSharedBitmap(TImageIndexes index);
// The resource name a picture stands for ("ORCB_CHECKED", "BMP_CBODOWN", ...).
ZV_CONTROLS_EXPORT QString SharedBitmapName(TImageIndexes index);

} // namespace zv
