/*
 * Lets the style draw the button without its caption, then draws the caption itself with the
 * chosen alignment and wrapping. The setters store their value and ask for a repaint, and
 * TextFlags joins the values when the caption is drawn.
 */
#include "controls/layout/TzvAlignButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace zv {

TzvAlignButton::TzvAlignButton(QWidget *parent)
    : QPushButton(parent)
{
}

void TzvAlignButton::SetAlignment(Qt::Alignment alignment)
{
    alignment &= Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
    // AlignTop alone masks to 0 here and so gives AlignHCenter.
    m_alignment = alignment ? alignment : Qt::AlignHCenter;
    update();
}

void TzvAlignButton::SetLayout(Qt::Alignment layout)
{
    layout &= Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
    m_layout = layout ? layout : Qt::AlignVCenter;
    update();
}

void TzvAlignButton::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}

int TzvAlignButton::TextFlags() const
{
    int flags = Qt::TextShowMnemonic | int(m_alignment) | int(m_layout);
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void TzvAlignButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // Put back before the contents rectangle is asked for, as the style is handed the whole option
    // and may use the text.
    option.text = caption;
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(contents, TextFlags(), option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace zv
