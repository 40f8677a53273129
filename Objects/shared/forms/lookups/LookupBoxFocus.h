#pragma once

class QEvent;

// Lookup boxes look up what was typed when the focus leaves them.
namespace modShared {

// True for a focus event of a move inside the form; false when the whole window loses or
// gains the focus (a lookup dialog opening over it, another program), which is no leaving.
bool movesFocusWithinForm(const QEvent *Event);

} // namespace modShared
