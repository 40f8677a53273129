/*
 * Draws a caption shifted by two offsets and sizes the widget to fit it. The setters for caption,
 * offsets and wrapping store the value, resize through AdjustBounds() and ask for a repaint, while
 * colour and transparency only repaint. Left-button releases and double clicks go to optional
 * handlers through ui::guard.
 */
#include "controls/layout/TzvOffsetLabel.h"

#include "platform/ui/Guard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zv {

TzvOffsetLabel::TzvOffsetLabel(QWidget *parent)
    : QWidget(parent)
{
    // Tells Qt not to erase the background first; paintEvent() must then fill the whole rectangle,
    // so SetTransparent() switches this together with the fill.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    AdjustBounds();
}

void TzvOffsetLabel::SetCaption(const QString &caption)
{
    m_caption = caption;
    AdjustBounds();
    update();
}

void TzvOffsetLabel::SetHorzOffset(int offset)
{
    m_horzOffset = offset;
    AdjustBounds();
    update();
}

void TzvOffsetLabel::SetVertOffset(int offset)
{
    m_vertOffset = offset;
    AdjustBounds();
    update();
}

void TzvOffsetLabel::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    AdjustBounds();
    update();
}

void TzvOffsetLabel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    update();
}

QColor TzvOffsetLabel::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Window);
}

void TzvOffsetLabel::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

int TzvOffsetLabel::textFlags() const
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (m_wordWrap ? Qt::TextWordWrap : 0);
}

QRect TzvOffsetLabel::TextRect() const
{
    return rect().translated(m_horzOffset, m_vertOffset);
}

void TzvOffsetLabel::AdjustBounds()
{
    // Measuring uses the same flags as painting, or the size would not fit the drawn text. Under
    // word wrap the present width decides where lines break.
    const QRect measured = fontMetrics().boundingRect(rect(), textFlags(), m_caption);
    // A caption measured as 40 by 15 at the origin, with both offsets 2, gives a widget of 42 by
    // 17.
    resize(measured.x() + measured.width() + m_horzOffset, measured.y() + measured.height() + m_vertOffset);
}

void TzvOffsetLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
    QWidget::changeEvent(event);
}

void TzvOffsetLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), Color());
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(TextRect(), textFlags(), m_caption);
}

void TzvOffsetLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the label and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        ui::guard([this] { m_onClick(this); });
    QWidget::mouseReleaseEvent(event);
}

void TzvOffsetLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onDblClick)
        ui::guard([this] { m_onDblClick(this); });
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace zv
