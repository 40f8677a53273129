#include "platform/ui/AltKeys.h"

#include "platform/ui/ApplicationFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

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
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *list = qobject_cast<QComboBox *>(watched);
        if (!list || list->isEditable())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Alt is AltGr on some keyboards, which types characters: only a plain Alt counts.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods != Qt::AltModifier || key->text().isEmpty() || !key->text().at(0).isPrint())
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
