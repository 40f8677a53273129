#pragma once

#include "common/zvCommonExport.h"

#include <QList>
#include <QPoint>
#include <QWidget>

namespace zv {

// A horizontal or vertical separator line with a caption in up to three parts, separated by
// "\": the first at the start, the second centred, the third at the end.
class ZV_COMMON_EXPORT TRzSeparatorEx : public QWidget
{
    Q_OBJECT

public:
    explicit TRzSeparatorEx(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    Qt::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(Qt::Orientation orientation);

    struct CaptionPart
    {
        int part = 0;   // 1, 2 or 3
        QString text;
        QPoint origin;  // where the text's base line starts; upward text when vertical
    };
    // Where the non-empty caption parts go in the current size and font.
    QList<CaptionPart> CaptionLayout() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    Qt::Orientation m_orientation = Qt::Horizontal;
};

} // namespace zv
