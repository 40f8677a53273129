/*
 * Paints a frame, a background, a bar sized by the percentage and a caption on top. The percentage
 * is either set directly or worked out from the completed and total parts; both ways end in
 * SetPercent, which keeps it within 0 to 100. GetCaptionRect gives the area inside the frame, and
 * the bar, the percent text and the caption all use it.
 */
#include "common/widgets/TzvProgressBar.h"

#include "common/widgets/CaptionLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace zv {

namespace {

// Thickness in pixels of the drawn frame for a style; 0 means that no frame is painted.
// GetCaptionRect and paintEvent both rely on it, so the bar starts where the frame ends.
int frameWidth(TzvProgressBar::TFrameStyle style)
{
    switch (style) {
    case TzvProgressBar::fsFlat:
    case TzvProgressBar::fsStatus:
    case TzvProgressBar::fsPopup:
        return 1;
    case TzvProgressBar::fsGroove:
    case TzvProgressBar::fsBump:
    case TzvProgressBar::fsLowered:
    case TzvProgressBar::fsButtonDown:
    case TzvProgressBar::fsRaised:
    case TzvProgressBar::fsButtonUp:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// The bar and background colours are copied from the palette once, so a later palette change does
// not reach them; the frame and text colours are read at each paint.
TzvProgressBar::TzvProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_barColor(palette().color(QPalette::Highlight))
    , m_backColor(palette().color(QPalette::Base))
{
    // The caption takes the place of the bar's own percent text.
    m_showPercent = false;
}

void TzvProgressBar::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TzvProgressBar::SetAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped: AlignRight with AlignVCenter is stored as AlignRight.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TzvProgressBar::SetCaptionOffset(int offset)
{
    m_captionOffset = offset;
    update();
}

void TzvProgressBar::SetBarColor(const QColor &color)
{
    // Only the bar changes; the caption's font colour is the palette's text colour, untouched.
    m_barColor = color;
    update();
}

void TzvProgressBar::SetBackColor(const QColor &color)
{
    m_backColor = color;
    update();
}

void TzvProgressBar::SetBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    update();
}

void TzvProgressBar::SetBorderOuter(TFrameStyle style)
{
    m_borderOuter = style;
    update();
}

void TzvProgressBar::SetOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void TzvProgressBar::SetShowPercent(bool show)
{
    m_showPercent = show;
    update();
}

void TzvProgressBar::SetPartsComplete(int parts)
{
    m_partsComplete = parts;
    calculatePercent();
}

void TzvProgressBar::SetTotalParts(int parts)
{
    m_totalParts = parts;
    calculatePercent();
}

void TzvProgressBar::SetPercent(int percent)
{
    // The bar's size in paintEvent relies on this range; 130 is stored as 100, so the bar cannot
    // outgrow its area.
    m_percent = std::clamp(percent, 0, 100);
    update();
}

void TzvProgressBar::calculatePercent()
{
    // A change to either part count replaces a percentage that was set directly.
    SetPercent(percentOfParts(m_partsComplete, m_totalParts));
}

QRect TzvProgressBar::GetCaptionRect() const
{
    // With a border width of 3 and fsLowered, which is 2 thick, the inset is 5, so a widget of 150
    // by 24 leaves 140 by 14.
    const int inset = m_borderWidth + frameWidth(m_borderOuter);
    return rect().adjusted(inset, inset, -inset, -inset);
}

QPoint TzvProgressBar::CaptionOrigin(const QString &text) const
{
    return alignedCaptionOrigin(GetCaptionRect(), QFontMetrics(font()), text, m_alignment, m_captionOffset,
                                Qt::AlignHCenter);
}

QSize TzvProgressBar::sizeHint() const
{
    return QSize(150, fontMetrics().height() + 8);
}

void TzvProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int frame = frameWidth(m_borderOuter);
    if (frame > 0) {
        const bool sunken = m_borderOuter == fsLowered || m_borderOuter == fsButtonDown
                            || m_borderOuter == fsGroove || m_borderOuter == fsStatus;
        qDrawShadePanel(&painter, rect(), palette(), sunken, frame);
    }
    const QRect inner = GetCaptionRect();
    painter.fillRect(inner, m_backColor);
    QRect bar = inner;
    // A horizontal bar grows from the left, a vertical one from the bottom. With an inner top of 2
    // and height of 100, 30 percent puts the vertical top at 102 - 30 = 72, leaving 30 rows; at 0
    // percent the bar is empty.
    if (m_orientation == Qt::Horizontal)
        bar.setWidth(inner.width() * m_percent / 100);
    else
        bar.setTop(inner.bottom() + 1 - inner.height() * m_percent / 100);
    painter.fillRect(bar, m_barColor);
    if (m_showPercent) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(m_percent));
    }
    DrawCaption(painter, m_caption);
}

void TzvProgressBar::DrawCaption(QPainter &painter, const QString &text)
{
    if (text.isEmpty())
        return;
    const QRect r = GetCaptionRect();
    const QFontMetrics fm(font());
    const QPoint origin = CaptionOrigin(text);
    painter.save();
    // A caption longer than the area is cut off here instead of running over the frame; the
    // restore below lifts the clip.
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBackgroundMode(Qt::TransparentMode);
    drawCaptionAt(painter, fm, origin, text);
    painter.restore();
}

} // namespace zv
