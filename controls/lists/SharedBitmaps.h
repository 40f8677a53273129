#pragma once

#include "controls/zvControlsExport.h"

#include <QPixmap>
#include <QString>

class QAbstractButton;
class QPalette;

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
// The same in a palette's colours where a picture lies on a button: the combo button's arrow
// and the ellipsis in the button's text colour (the grayed arrow in its disabled one), so that
// they show on a dark button too. The boxes, radios and calendar carry their own background and
// are the same in every palette.
ZV_CONTROLS_EXPORT QPixmap GetSharedBitmap(TImageIndexes index, const QPalette &palette);
// Gives the button the picture as its icon, drawn again in the button's palette whenever that
// or its style changes. Calling it again changes the picture.
ZV_CONTROLS_EXPORT void SetSharedIcon(QAbstractButton &button, TImageIndexes index);
// The resource name a picture stands for ("ORCB_CHECKED", "BMP_CBODOWN", ...).
ZV_CONTROLS_EXPORT QString SharedBitmapName(TImageIndexes index);

} // namespace zv
