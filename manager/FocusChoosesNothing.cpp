#include "manager/FocusChoosesNothing.h"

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
        // From no row, every move goes to the first row; End goes to the last, as it does
        // from any other.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            QAbstractItemModel *model = m_view->model();
            const int rows = model ? model->rowCount(m_view->rootIndex()) : 0;
            if (key->key() == Qt::Key_End && key->modifiers() == Qt::NoModifier && rows > 0) {
                m_view->setCurrentIndex(model->index(rows - 1, 0, m_view->rootIndex()));
                return true;
            }
        }
        return false;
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
