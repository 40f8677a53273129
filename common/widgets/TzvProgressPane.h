#pragma once

#include "common/zvCommonExport.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace zv {

// A status-bar pane that fills with a progress bar behind its caption.
class ZV_COMMON_EXPORT TzvProgressPane : public QWidget
{
    Q_OBJECT

public:
    explicit TzvProgressPane(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment); // Qt::AlignLeft, AlignRight or AlignHCenter
    int CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(int offset);

    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor &color);
    int PartsComplete() const { return m_partsComplete; }
    void SetPartsComplete(int parts);
    int TotalParts() const { return m_totalParts; }
    void SetTotalParts(int parts);
    int Percent() const { return m_percent; }
    void SetPercent(int percent);

    // Percent = PartsComplete x 100 / TotalParts, rounded; 0 when there are no parts.
    void CalculatePercent();

    QRect CaptionRect() const;
    // The filled part of the caption rectangle; empty at 0 %.
    QRect BarRect() const;
    QPoint CaptionOrigin(const QString &text) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void DrawCaption(QPainter &painter, const QString &text);

private:
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_captionOffset = 2;
    QColor m_barColor;
    int m_partsComplete = 0;
    int m_totalParts = 0;
    int m_percent = 0;
};

} // namespace zv
