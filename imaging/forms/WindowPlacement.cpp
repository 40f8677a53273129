/*
 * Fits windows to the screen by handing their geometry to the shared zv::ui placement code;
 * PlaceOver chooses a spot first and lets KeepOnScreen correct it.
 */
#include "imaging/forms/WindowPlacement.h"

#include "platform/ui/ScreenPlacement.h"

#include <QPoint>
#include <QWidget>

namespace zvImaging70 {

QRect PlacedInside(const QRect &Frame, const QRect &Area)
{
    if (Area.isEmpty())
        return Frame;
    // Size is cut before position: a 1200x700 frame for a 1000x800 area goes on as 1000x700.
    return zv::ui::placedInside(QRect(Frame.topLeft(), Frame.size().boundedTo(Area.size())), Area);
}

void KeepOnScreen(QWidget &Window)
{
    zv::ui::placeInsideScreen(Window);
}

void PlaceOver(QWidget &Window, const QWidget *Over)
{
    if (Over && Over != &Window) {
        const QRect over = Over->geometry();
        if (Over->metaObject() == Window.metaObject())
            Window.move(over.topLeft() + QPoint(30, 30));
        else
            Window.move(over.center() - QPoint(Window.width() / 2, Window.height() / 2));
    }
    KeepOnScreen(Window);
}

} // namespace zvImaging70
