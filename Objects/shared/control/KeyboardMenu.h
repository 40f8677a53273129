#pragma once

#include <QPoint>

class QKeyEvent;
class QWidget;

namespace modShared {

// Shift+F10 and the Menu key open a widget's context menu, as the right button does. Qt asks
// for a context menu from the keyboard only on some platforms and only for the Menu key; these
// helpers make both keys do so everywhere.

// Whether the key asks for the context menu: Shift+F10, or the Menu key alone.
bool isContextMenuKey(const QKeyEvent *Event);
// Turns those keys, pressed in Widget, into the keyboard's request for its context menu (a
// QContextMenuEvent with the Keyboard reason sent to Widget), which its menu code answers.
void openContextMenuFromKeyboard(QWidget *Widget);
// Where a menu opened from the keyboard shows, on the screen: under the current cell of an item
// view (its top left when none is current), else in the widget's middle.
QPoint keyboardMenuPosition(const QWidget *Widget);

} // namespace modShared
