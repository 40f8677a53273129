#pragma once

#include "common/zvCommonExport.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace zv {

// A round progress indicator whose wedge fills clockwise from twelve o'clock.
class ZV_COMMON_EXPORT TProgressPie : public QWidget
{
    Q_OBJECT

public:
    explicit TProgressPie(QWidget *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    bool ShowPosition() const { return m_showPosition; }
    QColor BackgroundColor() const { return m_backgroundColor; }
    QColor ForegroundColor() const { return m_foregroundColor; }
    QColor GetBorderColor() const { return m_borderColor; }
    int GetBorderWidth() const { return m_borderWidth; }

    // Min may not rise above Max, Max must stay above Min and BorderWidth within 0..20;
    // a refused value throws zv::Error("Invalid property value") and the property keeps its value.
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    void SetShowPosition(bool value);
    void SetBackgroundColor(const QColor &color);
    void SetForegroundColor(const QColor &color);
    void SetBorderColor(const QColor &color);
    void SetBorderWidth(int value);

    // Clamps Position to Min..Max and repaints.
    void Adjust();

    // The face geometry for the current size and values.
    int PercentDone() const;
    QRect FaceRect() const;
    QPoint RadialPoint() const; // relative to FaceRect's top-left corner

Q_SIGNALS:
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_showPosition = true;
    QColor m_backgroundColor = Qt::black;
    QColor m_foregroundColor = Qt::red;
    QColor m_borderColor = Qt::black;
    int m_borderWidth = 0;
};

} // namespace zv
