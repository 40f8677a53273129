#include "platform/ui/AltKeys.h"

#include "platform/ui/ApplicationFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace zv::ui {

namespace {

class AltKeysFilter : public QObject
{
public:
    explicit AltKeysFilter(QObject *Application)
        : QObject(Application)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Shortcuts were tried before the key press is sent: one that comes here matched none.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt is AltGr on some keyboards, which types characters: only a plain Alt counts.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods != Qt::AltModifier || key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        // An open menu takes its letters, Alt held or not.
        if (qobject_cast<QMenu *>(watched) || qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            return false;
        QApplication::beep();
        return true;
    }
};

} // namespace

void installAltKeys(QObject *Application)
{
    installApplicationFilter<AltKeysFilter>(Application, QStringLiteral("zvAltKeys"));
}

} // namespace zv::ui
