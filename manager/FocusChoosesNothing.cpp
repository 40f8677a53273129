#include "manager/FocusChoosesNothing.h"

#include "platform/ui/FirstMove.h"

#include <QAbstractItemView>
#include <QAbstractItemModel>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace zvManager {

namespace {

// The view's own focus handling makes its first row current when none is; only that step
// is left out: the view still repaints as focused.
class FocusFilter : public QObject
{
public:
    explicit FocusFilter(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the two events it acts on reach the view's own members: the others come too
        // while the view is being destroyed, when it is no more than a QWidget.
        const QEvent::Type type = event->type();
        if (watched != m_view || (type != QEvent::FocusIn && type != QEvent::KeyPress) || m_view->currentIndex().isValid())
            return false;
        if (type == QEvent::FocusIn) {
            m_view->setAttribute(Qt::WA_InputMethodEnabled, false);
            m_view->update();
            m_view->viewport()->update();
            return true;
        }
        // From no row the first move chooses the first row (End the last), as in every list.
        return zv::ui::chooseOnFirstMove(*m_view, *static_cast<QKeyEvent *>(event));
    }

private:
    QAbstractItemView *m_view; // the parent
};

} // namespace

void FocusChoosesNothing(QAbstractItemView *view)
{
    if (view)
        view->installEventFilter(new FocusFilter(view));
}

} // namespace zvManager
