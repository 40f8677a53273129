#pragma once

#include "imaging/zvImagingExport.h"

#include <QColor>
#include <QWidget>

namespace zvImaging70 {

// A busy indicator: a band of lit blocks that moves across the bar each time it is stepped.
class ZV_IMAGING_EXPORT TzvIndeterminateProgressBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultHeight = 17;

    explicit TzvIndeterminateProgressBar(QWidget *parent = nullptr);

    void StepIt();
    int Position() const { return m_position; }
    QColor Color() const { return m_color; }
    void SetColor(const QColor &Color);
    QColor GradientColor() const { return m_gradient; }
    void SetGradientColor(const QColor &Color);

    // The intensity (0-100) of block Index for a bar of Width pixels at Position.
    static int BlockIntensity(int Index, int Position, int Width);
    QSize sizeHint() const override { return {100, DefaultHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QColor m_gradient;
    int m_position = 0;
};

} // namespace zvImaging70
