#include "platform/ui/MenuKey.h"

#include "platform/ui/ApplicationFilter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace zv::ui {

namespace {

class MenuKeyFilter : public QObject
{
public:
    explicit MenuKeyFilter(QObject *Application)
        : QObject(Application)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // An open menu keeps its keys.
        if (QApplication::activePopupWidget())
            return false;
        QPointer<QWidget> target = QApplication::focusWidget();
        if (!target || !target->isEnabled())
            return false;
        // Where Qt puts the Menu key's request: the caret of a text box, the current cell of a view.
        // A scroll area gives it, as its menu code reads a point, in its viewport.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(target.data());
        const QWidget *origin = area ? area->viewport() : target.data();
        const QRect spot = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = spot.isValid() ? spot.center() : origin->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, origin->mapToGlobal(at), key->modifiers());
        QCoreApplication::sendEvent(target, &request);
        return true;
    }
};

} // namespace

void installMenuKey(QObject *Application)
{
    installApplicationFilter<MenuKeyFilter>(Application, QStringLiteral("zvMenuKey"));
}

} // namespace zv::ui
