/*
 * Mirrors the top-level actions of a menu bar as tool buttons. SetMenu builds one button per
 * action and ties it to the action's changed signal, so later changes follow. The buttons go when
 * another menu is set or the current one is destroyed.
 */
#include "common/widgets/TMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace zv {

TMenuBar::TMenuBar(QWidget *parent)
    : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
}

void TMenuBar::SetMenu(QMenuBar *menu)
{
    if (menu == m_menu)
        return;
    // Otherwise the old menu's later destruction would free the buttons built for the new one.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    freeButtons();
    m_menu = menu;
    if (!menu)
        return;
    connect(menu, &QObject::destroyed, this, [this] { freeButtons(); });
    for (QAction *item : menu->actions()) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        auto follow = [button, item] {
            button->setText(item->text());
            button->setEnabled(item->isEnabled());
            button->setToolTip(item->toolTip());
        };
        follow();
        connect(item, &QAction::changed, button, follow);
        if (QMenu *sub = item->menu<QMenu *>()) {
            button->setMenu(sub);
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(button, &QToolButton::clicked, item, &QAction::trigger);
        }
        // In a tool bar visibility belongs to the action that addWidget returns, not to the
        // button, so it is set there.
        QAction *place = addWidget(button);
        place->setVisible(item->isVisible());
        connect(item, &QAction::changed, place, [place, item] { place->setVisible(item->isVisible()); });
        m_buttonActions << place;
        m_buttons << button;
    }
}

void TMenuBar::freeButtons()
{
    m_buttons.clear();
    // Deleting such an action deletes its button too, so m_buttons is only cleared.
    qDeleteAll(std::exchange(m_buttonActions, {}));
}

} // namespace zv
