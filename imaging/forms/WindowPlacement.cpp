#include "imaging/forms/WindowPlacement.h"

#include <QApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace zvImaging70 {

namespace {

// The frame the window manager puts around the window; before the window is first shown it is
// not known, and the title bar is reckoned at the style's height.
QMargins decoration(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    if (!known.isNull() || window.isVisible())
        return known;
    return QMargins(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

QRect workArea(const QWidget &window)
{
    QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect PlacedInside(const QRect &Frame, const QRect &Area)
{
    if (Area.isEmpty())
        return Frame;
    QRect placed(Frame.topLeft(), Frame.size().boundedTo(Area.size()));
    if (placed.right() > Area.right())
        placed.moveRight(Area.right());
    if (placed.bottom() > Area.bottom())
        placed.moveBottom(Area.bottom());
    if (placed.left() < Area.left())
        placed.moveLeft(Area.left());
    if (placed.top() < Area.top())
        placed.moveTop(Area.top());
    return placed;
}

void KeepOnScreen(QWidget &Window)
{
    const QRect area = workArea(Window);
    if (area.isEmpty())
        return;
    const QMargins frame = decoration(Window);
    const QRect outer = Window.geometry().marginsAdded(frame);
    const QRect placed = PlacedInside(outer, area);
    if (placed != outer)
        Window.setGeometry(placed.marginsRemoved(frame));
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
