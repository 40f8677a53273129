/*
 * Fits top-level windows into the available area of a screen, counting the title bar and borders
 * as part of the window. placeInsideScreen() picks a screen, settles the window's size, shrinks it
 * to the room its frame leaves and only then works out a position, since that depends on the final
 * outer size. placedInside() is the plain arithmetic and touches no window.
 */
#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zv::ui {

namespace {

// A frame Qt itself assumes for a window not yet decorated.
constexpr QMargins kUsualFrame{10, 40, 10, 10};

QMargins marginsOfShown(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // QRect's right() and bottom() are inclusive on both rectangles, so the differences are exact:
    // a frame of 0 to 119 around contents of 10 to 109 leaves 10 on each side.
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

bool hasFrame(const QMargins &m)
{
    return m.left() > 0 || m.top() > 0 || m.right() > 0 || m.bottom() > 0;
}

int placeOn(int start, int length, int areaStart, int areaLength)
{
    // Also keeps clamp's bounds in order. In an area 1920 wide starting at 0, a frame 400 wide at
    // 1800 lands at 1520.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

QScreen *screenFor(const QWidget &window)
{
    // The geometry tells the screen only once the window is shown or moved; before that its
    // parent's screen decides.
    if (window.isVisible() || window.testAttribute(Qt::WA_Moved)) {
        if (QScreen *s = QGuiApplication::screenAt(window.geometry().center()))
            return s;
    }
    if (const QWidget *parent = window.parentWidget())
        return parent->window()->screen();
    return window.screen();
}

} // namespace

QRect placedInside(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    return {placeOn(frame.x(), frame.width(), area.x(), area.width()), placeOn(frame.y(), frame.height(), area.y(), area.height()),
            frame.width(), frame.height()};
}

QMargins frameMarginsOf(const QWidget &window)
{
    if (window.isVisible()) {
        const QMargins own = marginsOfShown(window);
        if (hasFrame(own))
            return own;
    }
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && other->isWindow() && !(other->windowFlags() & Qt::FramelessWindowHint)) {
            const QMargins m = marginsOfShown(*other);
            if (hasFrame(m))
                return m;
        }
    }
    // A shown window with no frame to measure gets none; only a hidden one is given the assumed
    // frame.
    return window.isVisible() ? QMargins() : kUsualFrame;
}

void placeInsideScreen(QWidget &window)
{
    if (!window.isWindow() || window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = screenFor(window);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty())
        return;
    // The size show() would give a window nobody sized.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QMargins frame = frameMarginsOf(window);
    // An area of 1920 x 1080 with the usual frame leaves 1900 x 1030 for the contents.
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // The minimum size is applied last and so wins over the room.
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));

    const bool placed = window.isVisible() || window.testAttribute(Qt::WA_Moved);
    if (!placed && qobject_cast<QDialog *>(&window))
        return;
    const QSize outer = window.size().grownBy(frame);
    QPoint topLeft;
    if (placed) {
        topLeft = window.pos(); // the frame's corner
    } else {
        const QWidget *parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
        const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : area;
        topLeft = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    }
    const QRect inside = placedInside(QRect(topLeft, outer), area);
    // An unplaced window is moved even if it is already there: move() marks it as placed, so
    // show() keeps the spot.
    if (!placed || inside.topLeft() != window.pos())
        window.move(inside.topLeft());
}

} // namespace zv::ui
