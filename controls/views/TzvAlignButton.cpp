/*
 * Paints a push button in two passes, since the style's own drawing would place the caption
 * itself: first the button without text, then the caption with flags built from the stored
 * alignment, layout and wrap settings. Each setter stores its value and asks for a repaint.
 */
#include "controls/views/TzvAlignButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace zv {

TzvAlignButton::TzvAlignButton(QWidget *parent)
    : QPushButton(parent)
{
}

void TzvAlignButton::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void TzvAlignButton::SetLayout(TTextLayout layout)
{
    m_layout = layout;
    update();
}

void TzvAlignButton::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}

int TzvAlignButton::TextFlags() const
{
    int flags = Qt::TextShowMnemonic;
    switch (m_alignment) {
    case taLeftJustify: flags |= Qt::AlignLeft; break;
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
    }
    switch (m_layout) {
    case tlTop: flags |= Qt::AlignTop; break;
    case tlCenter: flags |= Qt::AlignVCenter; break;
    case tlBottom: flags |= Qt::AlignBottom; break;
    }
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
    // The caption goes back in before the contents rectangle is asked for, because a style may use
    // the text in working it out.
    option.text = caption;
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(contents, TextFlags(), option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace zv
