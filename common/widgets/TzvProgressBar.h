#pragma once

#include "common/zvCommonExport.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace zv {

// A progress bar that draws a caption of its own inside the bar.
class ZV_COMMON_EXPORT TzvProgressBar : public QWidget
{
    Q_OBJECT

public:
    enum TFrameStyle {
        fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp,
        fsStatus, fsPopup
    };

    explicit TzvProgressBar(QWidget *parent = nullptr);

    // The caption is the control's text; setting it repaints.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment); // Qt::AlignLeft, AlignRight or AlignHCenter
    int CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(int offset);

    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor &color); // the caption's font colour stays as it was
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor &color);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    TFrameStyle BorderOuter() const { return m_borderOuter; }
    void SetBorderOuter(TFrameStyle style);
    Qt::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(Qt::Orientation orientation);
    bool ShowPercent() const { return m_showPercent; }
    void SetShowPercent(bool show);

    int PartsComplete() const { return m_partsComplete; }
    void SetPartsComplete(int parts);
    int TotalParts() const { return m_totalParts; }
    void SetTotalParts(int parts);
    int Percent() const { return m_percent; }
    void SetPercent(int percent);

    QRect GetCaptionRect() const;
    // Where the caption's base-line text box starts, for the current size, font and text.
    QPoint CaptionOrigin(const QString &text) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void DrawCaption(QPainter &painter, const QString &text);

private:
    void calculatePercent();

    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    int m_captionOffset = 2;
    QColor m_barColor;
    QColor m_backColor;
    int m_borderWidth = 0;
    TFrameStyle m_borderOuter = fsLowered;
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_showPercent = true;
    int m_partsComplete = 0;
    int m_totalParts = 0;
    int m_percent = 0;
};

} // namespace zv
