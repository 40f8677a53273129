#include "Objects/shared/forms/entry/TextLimit.h"

#include "common/widgets/EntryTip.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace modShared {
namespace {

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

void limitPlainText(QPlainTextEdit *Box, int Max, QLabel *Count)
{
    Count->setTextFormat(Qt::PlainText);
    Count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // a line right under the box
    Count->setVisible(!Box->isHidden());
    const auto count = [Box, Max, Count](qsizetype LeftOut) {
        const QString text = zv::LengthLimitText(Box->toPlainText().size(), Max, LeftOut);
        Count->setText(text);
        if (LeftOut > 0)
            zv::ShowEntryTip(Box, text);
    };
    count(0);
    // The text last counted: a change a handler made before this one was told of it arrives
    // here twice, and the second time must not take back what the first said was left out.
    auto counted = std::make_shared<QString>(Box->toPlainText());
    QObject::connect(Box, &QPlainTextEdit::textChanged, Box, [Box, Max, count, counted] {
        const QString text = Box->toPlainText();
        if (text == *counted)
            return;
        if (text.size() <= Max) {
            *counted = text;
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
        *counted = Box->toPlainText();
        count(over);
    });
    Box->installEventFilter(new VisibleWith(Box, Count));
}

void limitLineText(QLineEdit *Box, int Max)
{
    QObject::connect(Box, &QLineEdit::textEdited, Box, [Box, Max](const QString &Text) {
        if (Text.size() <= Max)
            return;
        const qsizetype over = Text.size() - Max;
        const int end = Box->cursorPosition();
        if (end >= over) {
            Box->setText(Text.left(end - over) + Text.mid(end));
            Box->setCursorPosition(int(end - over));
        } else {
            Box->setText(Text.left(Max));
            Box->setCursorPosition(std::min(end, Max));
        }
        zv::ShowEntryTip(Box, zv::LengthLimitText(Max, Max, over));
    });
}

} // namespace modShared
