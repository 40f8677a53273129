/*
 * Shows a year in a line edit masked to at most four digits and reads it back as a number, with an
 * empty field standing for 0.
 */
#include "controls/dates/TzvDateComboEdit.h"

#include <QKeyEvent>

namespace zv {

TzvDateComboEdit::TzvDateComboEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("0000; "));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int TzvDateComboEdit::Year() const
{
    bool ok = false;
    const int year = text().trimmed().toInt(&ok);
    return ok ? year : 0;
}

void TzvDateComboEdit::SetYear(int year)
{
    setText(year > 0 ? QString::number(year) : QString());
}

void TzvDateComboEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Other keys, a read-only field and a year already begun go to the base class.
    if (typed.size() == 1 && typed.at(0).isDigit() && text().trimmed().isEmpty() && !isReadOnly()) {
        setText(typed);
        setCursorPosition(1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zv
