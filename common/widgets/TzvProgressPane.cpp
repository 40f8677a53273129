/*
 * Paints a pane whose bar fills from the left behind a caption. The part counts lead through
 * CalculatePercent to SetPercent, which repaints when the value changes. At painting time BarRect
 * turns the percentage into a width, and DrawCaption draws both the bar and the text.
 */
#include "common/widgets/TzvProgressPane.h"

#include "common/widgets/CaptionLayout.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zv {

TzvProgressPane::TzvProgressPane(QWidget *parent)
    : QWidget(parent)
    , m_barColor(palette().color(QPalette::Highlight))
{
}

void TzvProgressPane::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TzvProgressPane::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TzvProgressPane::SetCaptionOffset(int offset)
{
    m_captionOffset = offset;
    update();
}

void TzvProgressPane::SetBarColor(const QColor &color)
{
    if (color == m_barColor)
        return;
    m_barColor = color;
    update();
}

void TzvProgressPane::SetPartsComplete(int parts)
{
    m_partsComplete = parts;
    CalculatePercent();
}

void TzvProgressPane::SetTotalParts(int parts)
{
    m_totalParts = parts;
    CalculatePercent();
}

void TzvProgressPane::SetPercent(int percent)
{
    if (percent == m_percent)
        return;
    // Stored without limits, so Percent can return 150; BarRect does the limiting when the bar is
    // drawn.
    m_percent = percent;
    update();
}

void TzvProgressPane::CalculatePercent()
{
    SetPercent(percentOfParts(m_partsComplete, m_totalParts));
}

QRect TzvProgressPane::CaptionRect() const
{
    // One pixel is left free on each side, so a pane 120 wide has 118 for the bar and caption.
    return rect().adjusted(1, 1, -1, -1);
}

QRect TzvProgressPane::BarRect() const
{
    // The product is taken in 64 bits so that a large percentage cannot overflow it. At a width of
    // 118, 50 percent gives 59 and 150 percent gives 177, cut to 118.
    const QRect r = CaptionRect();
    // More parts done than there are, or fewer than none, must not paint outside the pane.
    const int width = std::clamp(int(qint64(r.width()) * m_percent / 100), 0, r.width());
    return QRect(r.left(), r.top(), width, r.height());
}

QPoint TzvProgressPane::CaptionOrigin(const QString &text) const
{
    return alignedCaptionOrigin(CaptionRect(), QFontMetrics(font()), text, m_alignment, m_captionOffset,
                                Qt::AlignLeft);
}

QSize TzvProgressPane::sizeHint() const
{
    return QSize(120, fontMetrics().height() + 6);
}

void TzvProgressPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    DrawCaption(painter, m_caption);
}

void TzvProgressPane::DrawCaption(QPainter &painter, const QString &text)
{
    const QRect r = CaptionRect();
    const QFontMetrics fm(font());
    const QPoint origin = CaptionOrigin(text);
    painter.save();
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The text is drawn here for the part the bar leaves free, and again after the bar, whose fill
    // covers it. Both passes use the same origin, so the letters line up across the bar's edge.
    drawCaptionAt(painter, fm, origin, text);
    const QRect bar = BarRect();
    if (!bar.isEmpty()) {
        painter.fillRect(bar, m_barColor);
        painter.setBackgroundMode(Qt::TransparentMode);
        drawCaptionAt(painter, fm, origin, text);
    }
    painter.restore();
}

} // namespace zv
