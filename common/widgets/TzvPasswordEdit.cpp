#include "common/widgets/TzvPasswordEdit.h"

#include <QKeyEvent>

namespace zv {
namespace {

bool isCopyOut(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut);
}

} // namespace

TzvPasswordEdit::TzvPasswordEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);
    // Password echo also keeps the selection out of the clipboard and the X11 selection.
    setEchoMode(QLineEdit::Password);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                        | Qt::ImhNoAutoUppercase);
}

void TzvPasswordEdit::keyPressEvent(QKeyEvent *event)
{
    if (isCopyOut(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TzvPasswordEdit::event(QEvent *event)
{
    // Claim the copy and cut keys so no window-wide shortcut copies the selection instead.
    if (event->type() == QEvent::ShortcutOverride && isCopyOut(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

QVariant TzvPasswordEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods get no surrounding or selected text to remember.
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        return QString();
    default:
        return QLineEdit::inputMethodQuery(query);
    }
}

} // namespace zv
