/*
 * Turns a Shift+F10 or Menu key press on a widget into a context menu event at a computed point.
 * openContextMenuFromKeyboard attaches a filter to the widget. The filter tests key presses with
 * isContextMenuKey, takes the screen point from keyboardMenuPosition and sends the request to the
 * same widget before the key press returns.
 */
#include "Objects/shared/control/KeyboardMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace modShared {

namespace {

// The keys' filter on one widget, its child.
class KeyboardMenuFilter : public QObject
{
public:
    explicit KeyboardMenuFilter(QWidget *Widget)
        : QObject(Widget)
    {
        Widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type test has to come before the cast, which is valid for key events only.
        if (watched != parent() || event->type() != QEvent::KeyPress || !isContextMenuKey(static_cast<QKeyEvent *>(event)))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QPoint global = keyboardMenuPosition(widget);
        // A scroll area's menu code reads the point in its viewport, as the mouse gives it.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
        const QPoint local = area ? area->viewport()->mapFromGlobal(global) : widget->mapFromGlobal(global);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, local, global, static_cast<QKeyEvent *>(event)->modifiers());
        QCoreApplication::sendEvent(widget, &request);
        // The key press is used up even when no menu answered, so the widget does not act on it as
        // well.
        return true;
    }
};

} // namespace

bool isContextMenuKey(const QKeyEvent *Event)
{
    // The keypad flag is ignored, but another extra modifier, as in Ctrl+Shift+F10, makes the
    // exact comparison fail.
    const Qt::KeyboardModifiers held = Event->modifiers() & ~Qt::KeypadModifier;
    return (Event->key() == Qt::Key_F10 && held == Qt::ShiftModifier) || (Event->key() == Qt::Key_Menu && held == Qt::NoModifier);
}

void openContextMenuFromKeyboard(QWidget *Widget)
{
    new KeyboardMenuFilter(Widget);
}

QPoint keyboardMenuPosition(const QWidget *Widget)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(Widget)) {
        const QRect cell = view->visualRect(view->currentIndex());
        const QRect shown = view->viewport()->rect();
        // A current cell scrolled out of view counts as none. For a cell 20 pixels high the point
        // is 10 pixels right of its bottom left corner.
        const QPoint at = cell.isValid() && shown.intersects(cell) ? cell.bottomLeft() + QPoint(cell.height() / 2, 0)
                                                                  : shown.topLeft();
        return view->viewport()->mapToGlobal(at);
    }
    return Widget->mapToGlobal(Widget->rect().center());
}

} // namespace modShared
