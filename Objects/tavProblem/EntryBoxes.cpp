/*
 * Filters key presses before a text box sees them. The filter is a child of its box, so it lasts
 * as long as the box does. Returning true swallows the key and false leaves it to the box, and a
 * typed character is put to the caller's function. Text that arrives without a key press does not
 * pass through here.
 */
#include "Objects/tavProblem/EntryBoxes.h"

#include "Objects/shared/SharedObjects.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace KepTavProblem {
namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(QWidget *box, std::function<bool(QChar)> accepts, bool editKeys)
        : QObject(box)
        , m_accepts(std::move(accepts))
        , m_editKeys(editKeys)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift and the keypad flag are masked out, so Ctrl+Shift+C counts as Ctrl+C and a keypad
        // digit as a plain one.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods == Qt::ControlModifier) {
            if (!m_editKeys)
                return false;
            int code = key->key();
            zv::ui::guard([&] { modShared::HandleEditKeys(code, 2, qobject_cast<QWidget *>(watched)); });
            // A code of 0 after the shared handler means the key is used up, and the box must not
            // act on it as well.
            return code == 0;
        }
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (qobject_cast<QPlainTextEdit *>(watched)) {
                event->ignore(); // on to the form, as from a one-line box
                return true;
            }
            return false;
        default:
            break;
        }
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        // One refused character drops the whole key press, even when the event carries several.
        for (const QChar c : text) {
            if (!m_accepts(c))
                return true;
        }
        return false;
    }

private:
    std::function<bool(QChar)> m_accepts;
    bool m_editKeys;
};

} // namespace

void installKeyFilter(QWidget *Box, std::function<bool(QChar)> Accepts, bool EditKeys)
{
    Box->installEventFilter(new KeyFilter(Box, std::move(Accepts), EditKeys));
}

bool isPrintableAscii(QChar C)
{
    return C.unicode() >= u' ' && C.unicode() <= u'~';
}

} // namespace KepTavProblem
