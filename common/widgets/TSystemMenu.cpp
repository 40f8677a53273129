/*
 * Keeps a list of menu entries and offers them in a fresh menu each time the owner gets a context
 * menu event or the shortcut fires. Both ways lead to Popup, which fills the new menu through
 * RebuildMenus and drops it again if no entry is visible.
 */
#include "common/widgets/TSystemMenu.h"

#include "platform/ui/Guard.h"

#include <QContextMenuEvent>
#include <QShortcut>

namespace zv {

TSystemMenu::TSystemMenu(QWidget *owner)
    : QMenu(owner)
    , m_owner(owner)
{
    if (!owner)
        return;
    owner->installEventFilter(this);
    m_shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), owner);
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, ui::guarded([this] {
        if (m_owner)
            Popup(m_owner->mapToGlobal(QPoint(0, 0)));
    }));
}

TSystemMenu::~TSystemMenu()
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    delete m_open;
}

QKeySequence TSystemMenu::Shortcut() const
{
    return m_shortcut ? m_shortcut->key() : QKeySequence();
}

void TSystemMenu::SetShortcut(const QKeySequence &keys)
{
    if (m_shortcut)
        m_shortcut->setKey(keys);
}

int TSystemMenu::RebuildMenus(QMenu &target)
{
    // Counted before anything is added, so that the separator below is placed only when target had
    // entries of its own.
    const int standard = int(target.actions().size());
    if (OnPopup)
        OnPopup(this);
    QList<QAction *> added;
    for (QAction *item : actions()) {
        if (!item->isVisible())
            continue;
        // The action is shared, not handed over: deleting the shown menu leaves the entry with its
        // owner.
        target.addAction(item);
        added << item;
    }
    if (!added.isEmpty() && standard > 0)
        target.insertSeparator(added.first());
    target.setSeparatorsCollapsible(AutoLineReduction);
    return int(added.size());
}

bool TSystemMenu::Popup(const QPoint &globalPos)
{
    delete m_open;
    auto *menu = new QMenu(m_owner);
    menu->setObjectName(QStringLiteral("mnuSystem"));
    // The menu deletes itself on closing, and the QPointer m_open then becomes null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (RebuildMenus(*menu) == 0) {
        delete menu;
        return false;
    }
    m_open = menu;
    menu->popup(globalPos);
    return true;
}

bool TSystemMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::ContextMenu) {
        const QPoint pos = static_cast<QContextMenuEvent *>(event)->globalPos();
        bool opened = false;
        ui::guard([&] { opened = Popup(pos); });
        // True keeps the event from the owner; with no visible entry the owner handles it as
        // usual.
        return opened;
    }
    return QMenu::eventFilter(watched, event);
}

} // namespace zv
