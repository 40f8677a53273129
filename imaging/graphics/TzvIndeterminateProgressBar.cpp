/*
 * Draws a busy bar as a row of 8-pixel blocks on a plain background, with a 15-block band of light
 * that fades toward both ends. StepIt advances one counter and repaints; paintEvent asks
 * BlockIntensity how strongly to light each block and blends the two colours by that percentage.
 */
#include "imaging/graphics/TzvIndeterminateProgressBar.h"

#include <QPainter>

namespace zvImaging70 {

namespace {

const int kBand[15] = {9, 22, 35, 48, 61, 74, 87, 100, 87, 74, 61, 48, 35, 22, 9};

int mix(int gradient, int base, int intensity)
{
    return std::clamp((gradient * intensity + base * (100 - intensity)) / 100, 0, 255);
}

} // namespace

TzvIndeterminateProgressBar::TzvIndeterminateProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::Button))
    , m_gradient(palette().color(QPalette::Highlight))
{
    setFixedHeight(DefaultHeight);
}

void TzvIndeterminateProgressBar::StepIt()
{
    m_position += 10;
    // repaint() paints before it returns, so the band moves even while the caller is busy and no
    // events are handled.
    repaint();
}

void TzvIndeterminateProgressBar::SetColor(const QColor &Color)
{
    m_color = Color;
    update();
}

void TzvIndeterminateProgressBar::SetGradientColor(const QColor &Color)
{
    m_gradient = Color;
    update();
}

int TzvIndeterminateProgressBar::BlockIntensity(int Index, int Position, int Width)
{
    const int n = Width / 10;
    // With Width 100, n is 10 and the cycle is 40 positions. At Position 10, block 2 gives d = -8
    // and kBand[7], the full 100; at Position 0 the whole band is still left of the bar.
    const int position = Position % (n + 30);
    const int d = Index - position;
    return d >= -15 && d <= -1 ? kBand[d + 15] : 0;
}

void TzvIndeterminateProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, m_color);
    const QRect first = client.adjusted(1, 1, -1, -1);
    const int n = client.width() / 10;
    for (int i = 0; i <= n; ++i) {
        const int intensity = BlockIntensity(i, m_position, client.width());
        if (intensity == 0)
            continue;
        const QColor c(mix(m_gradient.red(), m_color.red(), intensity), mix(m_gradient.green(), m_color.green(), intensity),
                       mix(m_gradient.blue(), m_color.blue(), intensity));
        p.fillRect(QRect(first.left() + 10 * i, first.top(), 8, first.height()), c);
    }
}

} // namespace zvImaging70
