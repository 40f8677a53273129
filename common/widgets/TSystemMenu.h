#pragma once

#include "common/zvCommonExport.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>

class QShortcut;

namespace zv {

// Entries for the owner window's system menu. The window manager's menu cannot take entries
// here, so they open as the window's context menu and on the window-menu shortcut (Alt+Space)
// instead. Add the entries to this menu (addAction, addMenu); it is never shown itself.
class ZV_COMMON_EXPORT TSystemMenu : public QMenu
{
    Q_OBJECT

public:
    // owner: the window whose context menu and shortcut offer the entries (the parent).
    explicit TSystemMenu(QWidget *owner);
    ~TSystemMenu() override;

    // Collapses doubled and outer separators in the menu shown.
    bool AutoLineReduction = true;
    // Runs before the entries are put into the menu shown, so they can be brought up to date.
    std::function<void(TSystemMenu *sender)> OnPopup;

    QKeySequence Shortcut() const;
    void SetShortcut(const QKeySequence &keys);

    // Fills target after its count of standard entries: the visible entries with their
    // sub-menus, and a separator between the standard ones and these when both exist.
    // Returns how many entries were added.
    int RebuildMenus(QMenu &target);
    // Opens the menu at globalPos; false when no entry is visible. OpenMenu is the menu
    // until it closes.
    bool Popup(const QPoint &globalPos);
    QMenu *OpenMenu() const { return m_open; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QShortcut *m_shortcut = nullptr;
    QPointer<QMenu> m_open;
};

} // namespace zv
