/*
 * Draws an ellipse with a wedge for the position and, if wanted, the position as a number on top.
 * The range and position setters end in Adjust, which keeps the position in range and repaints.
 * For the wedge, PercentDone gives a whole percent, RadialPoint turns it into a direction, and
 * paintEvent turns that into angles.
 */
#include "common/widgets/TProgressPie.h"

#include "platform/Error.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

[[noreturn]] void invalidValue()
{
    throw Error(QStringLiteral("Invalid property value"));
}

} // namespace

TProgressPie::TProgressPie(QWidget *parent)
    : QWidget(parent)
{
    resize(50, 50);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The limits are checked one at a time, so the order of calls matters: to go from 0..100 to
// 200..300, SetMax must come first, since SetMin(200) throws while Max is 100.
void TProgressPie::SetMin(int value)
{
    if (value == m_min)
        return;
    // A Min above Max would turn the range inside out and the face would show nonsense.
    if (value > m_max)
        invalidValue();
    m_min = value;
    Adjust();
}

void TProgressPie::SetMax(int value)
{
    if (value == m_max)
        return;
    if (value <= m_min)
        invalidValue();
    m_max = value;
    Adjust();
}

void TProgressPie::SetPosition(int value)
{
    if (value == m_position)
        return;
    m_position = value;
    Adjust();
}

void TProgressPie::SetShowPosition(bool value)
{
    if (value == m_showPosition)
        return;
    m_showPosition = value;
    update();
}

void TProgressPie::SetBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void TProgressPie::SetForegroundColor(const QColor &color)
{
    m_foregroundColor = color;
    update();
}

void TProgressPie::SetBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void TProgressPie::SetBorderWidth(int value)
{
    if (value < 0 || value > 20)
        invalidValue();
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    update();
}

void TProgressPie::Adjust()
{
    m_position = std::clamp(m_position, m_min, m_max);
    update();
}

int TProgressPie::PercentDone() const
{
    // Min can be raised to Max; such a face is empty or full, never a division by zero.
    if (m_max <= m_min)
        return m_position >= m_max ? 100 : 0;
    // The 64-bit differences cannot overflow even with extreme limits. Position 15 in 10..30 gives
    // 500 / 20 = 25.
    const double p = (qint64(m_position) - m_min) * 100.0 / (qint64(m_max) - m_min);
    return int(std::lround(p));
}

QRect TProgressPie::FaceRect() const
{
    // The pen is centred on the outline, so an inset of its full width keeps it inside the widget:
    // 50 pixels with a border of 3 leave 44.
    return rect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
}

// The point runs clockwise along the diamond that joins the middles of the face's sides; only its
// direction from the centre is used. On a 50 by 50 face 0 % gives (25, 0), 25 % (50, 25), 50 %
// (25, 50) and 75 % (0, 25).
QPoint TProgressPie::RadialPoint() const
{
    const int p = PercentDone();
    const QRect r = FaceRect();
    const int w = r.width();
    const int h = r.height();
    int x;
    if (p < 25)
        x = w * (p + 25) / 50;
    else if (p < 75)
        x = w * (75 - p) / 50;
    else
        x = w * (p - 75) / 50;
    const int y = p < 50 ? h * p / 50 : h * (100 - p) / 50;
    return QPoint(x, y);
}

void TProgressPie::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Releasing the button outside the widget cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

void TProgressPie::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT DblClick();
}

void TProgressPie::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = FaceRect();
    if (m_borderWidth == 0)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(m_borderColor, m_borderWidth));

    painter.setBrush(m_position == m_max ? m_foregroundColor : m_backgroundColor);
    painter.drawEllipse(r);

    if (m_min < m_position && m_position < m_max) {
        // From the radial through (x, y) counter-clockwise up to twelve o'clock; Qt measures
        // angles counter-clockwise from three o'clock, with y growing downwards.
        const QPoint radial = RadialPoint();
        const double dx = radial.x() - r.width() / 2.0;
        const double dy = r.height() / 2.0 - radial.y();
        double start = std::atan2(dy, dx) * 180.0 / M_PI;
        // On a 50 by 50 face 25 % gives start 0 and span 90; 75 % gives start 180, and its span of
        // -90 becomes 270.
        double span = 90.0 - start;
        while (span < 0.0)
            span += 360.0;
        // Coinciding radials: a position that rounds to 0 % shows no wedge, one that rounds
        // to 100 % a whole face.
        if (PercentDone() >= 100)
            span = 360.0;
        if (span > 0.0) {
            painter.setBrush(m_foregroundColor);
            // drawPie takes sixteenths of a degree, so 90 degrees are passed as 1440.
            painter.drawPie(r, int(std::lround(start * 16)), int(std::lround(span * 16)));
        }
    }

    if (m_showPosition) {
        // A long number is cut at the face rectangle instead of running on to the widget's edge.
        painter.setClipRect(r);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_position));
    }
}

} // namespace zv
