#include "Objects/tavProblem/EntryBoxes.h"

#include "Objects/shared/SharedObjects.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QToolTip>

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
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods == Qt::ControlModifier) {
            if (!m_editKeys)
                return false;
            int code = key->key();
            zv::ui::guard([&] { modShared::HandleEditKeys(code, 2, qobject_cast<QWidget *>(watched)); });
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

// Shows and hides a label with the box it belongs to.
class VisibleWith : public QObject
{
public:
    VisibleWith(QWidget *box, QWidget *label)
        : QObject(box)
        , m_label(label)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_label && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
            m_label->setVisible(event->type() == QEvent::ShowToParent);
        return false;
    }

private:
    QPointer<QWidget> m_label;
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

void limitPlainText(QPlainTextEdit *Box, int Max, QLabel *Count)
{
    Count->setTextFormat(Qt::PlainText);
    Count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // a line right under the box
    Count->setVisible(!Box->isHidden());
    const auto count = [Box, Max, Count](qsizetype LeftOut) {
        QString text = QStringLiteral("%1 of %2 characters").arg(Box->toPlainText().size()).arg(Max);
        if (LeftOut > 0)
            text += QStringLiteral(": no more fit, %1 left out").arg(LeftOut);
        Count->setText(text);
        if (LeftOut > 0 && Box->isVisible())
            QToolTip::showText(Box->mapToGlobal(QPoint(0, Box->height())), text, Box);
    };
    count(0);
    QObject::connect(Box, &QPlainTextEdit::textChanged, Box, [Box, Max, count] {
        const QString text = Box->toPlainText();
        if (text.size() <= Max) {
            count(0);
            return;
        }
        // What did not fit is the end of what was just typed or pasted, which ends at the
        // cursor: the text around it stays as it was.
        const qsizetype over = text.size() - Max;
        QTextCursor cursor = Box->textCursor();
        const int end = cursor.position();
        if (end >= over) {
            cursor.setPosition(int(end - over));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            Box->setPlainText(text.left(Max));
            cursor = Box->textCursor();
            cursor.setPosition(std::min(end, Max));
        }
        Box->setTextCursor(cursor);
        count(over);
    });
    Box->installEventFilter(new VisibleWith(Box, Count));
}

} // namespace KepTavProblem
