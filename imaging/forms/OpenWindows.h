#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zvImaging70 {

// The open windows of one kind, in the order they were opened; a window that goes leaves the
// list by itself. Main thread only.
template <class Window>
class OpenWindows
{
public:
    void add(Window *window) { m_windows.append(window); }
    void remove(Window *window) { m_windows.removeAll(window); }

    QList<Window *> all() const
    {
        QList<Window *> out;
        for (const QPointer<Window> &w : m_windows) {
            if (w)
                out << w.data();
        }
        return out;
    }

    // The first window for which pred holds; nullptr when none does.
    template <class Pred>
    Window *find(Pred pred) const
    {
        for (Window *w : all()) {
            if (pred(*w))
                return w;
        }
        return nullptr;
    }

    // Closes each window for which pred holds (each may refuse, or go while the next closes).
    template <class Pred>
    void closeIf(Pred pred) const
    {
        const QList<QPointer<Window>> windows = m_windows;
        for (const QPointer<Window> &w : windows) {
            if (w && pred(*w))
                w->close();
        }
    }

private:
    QList<QPointer<Window>> m_windows;
};

// Brings an open window back to the user: restored when minimised, shown and raised.
inline void BringForward(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace zvImaging70
