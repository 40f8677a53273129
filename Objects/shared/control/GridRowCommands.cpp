/*
 * Turns mouse and keyboard input on a grid into the callbacks a control has set. Double clicks and
 * mouse releases arrive as grid signals, keys and the right button's press through an event
 * filter. The press stores the selection that the following release may put back. A callback that
 * was not set leaves its input to the grid.
 */
#include "Objects/shared/control/GridRowCommands.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeyboardMenu.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>

namespace modShared {

GridRowCommands::GridRowCommands(zv::grid::Grid *Grid, const QString &Module)
    : QObject(Grid)
    , m_grid(Grid)
    , m_viewport(Grid->viewport())
    , m_module(Module)
{
    using zv::ui::guarded;
    connect(Grid, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int, int) {
                if (m_edit)
                    m_edit();
            }));
    connect(Grid, &zv::grid::Grid::mouseReleased, this,
            guarded([this](Qt::MouseButton button, int row, int) { mouseReleased(button, row); }));
    // Both are watched: keys and the keyboard's menu request are matched on the grid, the right
    // button's press on its viewport.
    Grid->installEventFilter(this);
    m_viewport->installEventFilter(this);
    openContextMenuFromKeyboard(Grid);
}

void GridRowCommands::setContextMenu(QMenu *Menu, std::function<void()> Update, std::function<bool()> Allowed)
{
    m_menu = Menu;
    m_update = std::move(Update);
    m_allowed = std::move(Allowed);
}

void GridRowCommands::mouseReleased(Qt::MouseButton Button, int Row)
{
    if (Button != Qt::RightButton || !m_menu || (m_allowed && !m_allowed()))
        return;
    try {
        // In a grid of several selected rows, a held Shift, Ctrl or Alt adds the row instead.
        const bool adds = m_grid->selectionMode() == QAbstractItemView::ExtendedSelection
                          && (QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (!adds) {
            // Row 0 is the title row, so a click on it or off the rows leaves no current row: 3
            // selects row 3, 0 gives -1.
            m_grid->setRow(Row > 0 ? Row : -1);
        } else {
            // The view's own press may have replaced the selection (Alt does): it comes back.
            for (const int kept : std::as_const(m_pressSelection))
                m_grid->setRowSelected(kept, true);
            if (Row > 0)
                m_grid->setRowSelected(Row, true);
        }
        // Runs after the row is settled, so the commands are updated for the row just clicked, and
        // before the menu appears.
        if (m_update)
            m_update();
        m_menu->popup(QCursor::pos());
    } catch (...) {
        ReportError(m_module, QStringLiteral("fgData_MouseUp"));
    }
}

void GridRowCommands::keyboardMenu()
{
    if (!m_menu || (m_allowed && !m_allowed()))
        return;
    try {
        // No row is touched here: the commands are updated for the selection as it stands.
        if (m_update)
            m_update();
        m_menu->popup(keyboardMenuPosition(m_grid));
    } catch (...) {
        ReportError(m_module, QStringLiteral("fgData_KeyDown"));
    }
}

bool GridRowCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first and pointers compared only: a grid being destroyed gets here too.
    if (event->type() == QEvent::ContextMenu && watched == m_grid
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard && m_menu) {
        zv::ui::guard([this] { keyboardMenu(); });
        // Taken even when Allowed refuses the menu, so the request goes no further.
        return true;
    }
    // The filter runs before the viewport handles the press, so this is the selection from before
    // it. The press itself is passed on.
    if (event->type() == QEvent::MouseButtonPress && watched == m_viewport
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        m_pressSelection = m_grid->selectedRows();
    if (event->type() == QEvent::KeyPress && watched == m_grid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_edit) {
            zv::ui::guard([this] { m_edit(); });
            return true;
        }
        if (key == Qt::Key_Delete && m_delete) {
            zv::ui::guard([this] { m_delete(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace modShared
