#pragma once

#include "common/zvCommonExport.h"

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

class QToolButton;

namespace zv {

// A flat tool bar that shows the top-level items of a main menu as buttons, each opening
// its item's sub-menu.
class ZV_COMMON_EXPORT TMenuBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TMenuBar(QWidget *parent = nullptr);

    // The menu is not owned; a menu that goes away takes its buttons with it.
    QMenuBar *Menu() const { return m_menu; }
    void SetMenu(QMenuBar *menu);
    const QList<QToolButton *> &Buttons() const { return m_buttons; }

private:
    void freeButtons();

    QPointer<QMenuBar> m_menu;
    QList<QToolButton *> m_buttons;
    QList<QAction *> m_buttonActions; // own their buttons
};

} // namespace zv
