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
        if (watched != m_view || m_view->currentIndex().isValid())
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_view->setAttribute(Qt::WA_InputMethodEnabled, false);
            m_view->update();
            m_view->viewport()->update();
            return true;
        }
        // From no row the first move chooses the first row (End the last), as in every list.
        return event->type() == QEvent::KeyPress && zv::ui::chooseOnFirstMove(*m_view, *static_cast<QKeyEvent *>(event));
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
