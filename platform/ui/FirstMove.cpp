/*
 * Turns the first Up, Down or End in a view whose current row is not selected into a choice of row
 * instead of a move. chooseOnFirstMove decides and sets the selection model itself, and its result
 * tells whether the key is used up. followFirstMoveRule brings a view's key presses to it through
 * an event filter, where true keeps the key from the view.
 */
#include "platform/ui/FirstMove.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QObject>

namespace zv::ui {

namespace {

class FirstMoveFilter : public QObject
{
public:
    explicit FirstMoveFilter(QAbstractItemView &View)
        : QObject(&View)
        , m_view(&View)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key presses only: other events come too while the view is being destroyed.
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        return chooseOnFirstMove(*m_view, *static_cast<QKeyEvent *>(event));
    }

private:
    QAbstractItemView *m_view; // the parent
};

} // namespace

bool chooseOnFirstMove(QAbstractItemView &View, const QKeyEvent &Key)
{
    QItemSelectionModel *selection = View.selectionModel();
    QAbstractItemModel *model = View.model();
    const QAbstractItemView::SelectionMode mode = View.selectionMode();
    if (!selection || !model || Key.modifiers() != Qt::NoModifier
        || (mode != QAbstractItemView::SingleSelection && mode != QAbstractItemView::ExtendedSelection))
        return false;
    const QModelIndex current = View.currentIndex();
    // A current row that is marked but not selected goes on from here.
    if (current.isValid() && selection->isSelected(current))
        return false;
    const int rows = model->rowCount(View.rootIndex());
    if (rows <= 0)
        return false;
    QModelIndex chosen;
    switch (Key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With row 3 marked, Down chooses row 3 itself, not row 4.
        chosen = current.isValid() ? current : model->index(0, 0, View.rootIndex());
        break;
    case Qt::Key_End:
        // From the mark End moves on as from any row.
        if (current.isValid())
            return false;
        // rows is at least 1 here, so the index is in range: of 5 rows, End chooses row 4.
        chosen = model->index(rows - 1, 0, View.rootIndex());
        break;
    default:
        return false;
    }
    // Rows widens the choice to the whole row; NoUpdate is zero and adds nothing to the flags.
    const QItemSelectionModel::SelectionFlags rowsToo =
        View.selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
    selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect | rowsToo);
    View.scrollTo(chosen);
    return true;
}

void followFirstMoveRule(QAbstractItemView &View)
{
    View.installEventFilter(new FirstMoveFilter(View));
}

} // namespace zv::ui
