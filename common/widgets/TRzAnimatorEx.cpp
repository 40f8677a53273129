/*
 * Steps through a list of pixmaps on a timer and paints the current one at the top left. The timer
 * calls nextFrame, which advances the index; DrawImage then applies the optional range, repaints
 * and emits ImageChanged. Setting the list or the index goes through DrawImage too, so the signal
 * can come without a change of index.
 */
#include "common/widgets/TRzAnimatorEx.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QPainter>

#include <algorithm>

namespace zv {

TRzAnimatorEx::TRzAnimatorEx(QWidget *parent)
    : QWidget(parent)
    , m_timer(new ui::Timer(this))
{
    m_timer->setInterval(m_delay);
    connect(m_timer, &ui::Timer::timeout, this, ui::guarded(this, &TRzAnimatorEx::nextFrame));
}

TRzAnimatorEx::~TRzAnimatorEx() = default;

void TRzAnimatorEx::SetImageList(const QList<QPixmap> &images)
{
    m_images = images;
    if (m_imageIndex >= m_images.size())
        m_imageIndex = 0;
    // The size hint follows the first image, so the layout has to ask for it again.
    updateGeometry();
    DrawImage();
}

void TRzAnimatorEx::SetImageIndex(int index)
{
    m_imageIndex = std::max(0, index);
    DrawImage();
}

void TRzAnimatorEx::SetAnimate(bool animate)
{
    if (animate == m_animate)
        return;
    m_animate = animate;
    if (m_animate)
        m_timer->start(m_delay);
    else
        m_timer->stop();
}

void TRzAnimatorEx::SetDelay(int ms)
{
    m_delay = std::max(1, ms);
    m_timer->setInterval(m_delay);
    if (m_animate)
        m_timer->start(m_delay);
}

QSize TRzAnimatorEx::sizeHint() const
{
    return m_images.isEmpty() ? QSize(32, 32) : m_images.first().size();
}

void TRzAnimatorEx::nextFrame()
{
    if (m_images.isEmpty())
        return;
    m_imageIndex = m_imageIndex + 1 >= m_images.size() ? 0 : m_imageIndex + 1;
    DrawImage();
}

void TRzAnimatorEx::DrawImage()
{
    // The range counts only while animating. With five images and a range of 1..3, index 3 steps
    // to 4, which is past the end and goes back to 1.
    if (m_animate) {
        if (m_startingIndex >= 0 && m_imageIndex < m_startingIndex)
            m_imageIndex = m_startingIndex;
        else if (m_endingIndex >= 0 && m_imageIndex > m_endingIndex)
            m_imageIndex = std::max(0, m_startingIndex);
    }
    update();
    Q_EMIT ImageChanged(m_imageIndex);
}

void TRzAnimatorEx::paintEvent(QPaintEvent *)
{
    // SetImageIndex has no upper bound; an index past the list paints nothing.
    if (m_imageIndex < 0 || m_imageIndex >= m_images.size())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_images.at(m_imageIndex));
}

} // namespace zv
