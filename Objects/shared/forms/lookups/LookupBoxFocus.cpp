/*
 * Sorts focus events by type, then by reason: Tab or a mouse press counts as a move, window
 * activation or a popup does not.
 */
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"

#include <QFocusEvent>

namespace modShared {

bool movesFocusWithinForm(const QEvent *Event)
{
    if (Event->type() != QEvent::FocusIn && Event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(Event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace modShared
