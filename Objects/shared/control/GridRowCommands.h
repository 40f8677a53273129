#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;

namespace zv::grid {
class Grid;
}

namespace modShared {

// How a control's grid runs its row commands: Enter and a double click edit, Delete (where the
// control offers it) deletes, and the right button makes the row under it current (none off
// the rows; in a grid of several selected rows, with Shift, Ctrl or Alt held, adds it to the
// selection), updates the commands and opens the context menu at the pointer. Shift+F10 and the
// Menu key update the commands and open the menu under the current row, the selection as it is.
// Each runs through the guard; it lives as a child of the grid.
class GridRowCommands : public QObject
{
    Q_OBJECT
public:
    // Module names the control in the report of a menu that failed to open.
    GridRowCommands(zv::grid::Grid *Grid, const QString &Module);

    void setEdit(std::function<void()> Edit) { m_edit = std::move(Edit); }
    void setDelete(std::function<void()> Delete) { m_delete = std::move(Delete); }
    // Allowed, where given, is asked first: false leaves the row and the menu alone.
    void setContextMenu(QMenu *Menu, std::function<void()> Update, std::function<bool()> Allowed = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mouseReleased(Qt::MouseButton Button, int Row);
    void keyboardMenu();

    zv::grid::Grid *m_grid = nullptr; // the parent
    // Kept from the start: while the grid is torn down Qt still sends its and its viewport's
    // events here, when it no longer is a scroll area to ask.
    QObject *m_viewport = nullptr;
    QString m_module;
    std::function<void()> m_edit;
    std::function<void()> m_delete;
    QPointer<QMenu> m_menu;
    std::function<void()> m_update;
    std::function<bool()> m_allowed;
    QList<int> m_pressSelection; // the rows selected when the right button went down
};

} // namespace modShared
