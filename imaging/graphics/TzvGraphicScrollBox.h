#pragma once

#include "imaging/graphics/IGraphic.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>

#include <memory>

namespace zvImaging70 {

class TGraphicLink;

enum class TZoomMode { zmScale, zmFitWidth, zmFitHeight, zmBestFit };

// Shows one graphic: sized by a zoom mode or a scale, scrolled by bars, wheel and a hand-panning
// drag, and painted by asking the graphic to render the part in view. Holds no pixels itself.
class ZV_IMAGING_EXPORT TzvGraphicScrollBox : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int LineStep = 8;

    explicit TzvGraphicScrollBox(QWidget *parent = nullptr);
    ~TzvGraphicScrollBox() override;

    void SetImage(const IGraphicPtr &Graphic);
    const IGraphicPtr &Image() const { return m_graphic; }

    double Scale() const { return m_scale; }
    void SetScale(double Value);
    TZoomMode ZoomMode() const { return m_zoomMode; }
    void SetZoomMode(TZoomMode Mode);

    // Shown while there is no picture.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &Caption);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &Color);

    QPoint ViewOrigin() const { return m_origin; }
    void SetViewOrigin(QPoint Point);
    void SetViewOrigin(int X, int Y) { SetViewOrigin(QPoint(X, Y)); }
    // The picture in viewport coordinates.
    QRect GetImageRect() const;
    bool IsScrollable() const { return m_scrollable; }
    bool IsPanning() const { return m_panning; }

    int GetViewWidth() const;
    int GetViewHeight() const;
    int GetFrameCount() const;
    int GetActiveFrame() const;
    bool GetBusy() const;
    void SetActiveFrame(int Page);
    void RotateRight();
    void RotateLeft();

    // The view size the zoom mode gives in Area; the fit modes leave their scale in Scale().
    QSize CalcViewSize(QSize Area);

Q_SIGNALS:
    void Changed();
    void BusyChanged();
    void DataChanged();
    void Loaded();
    void LoadError();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void ImageChanged();
    void RecalcImageSize();
    void UpdateScrollbars();
    QPoint LimitedOrigin(QPoint wanted) const;
    void UpdateCursor();

    IGraphicPtr m_graphic;
    std::unique_ptr<TGraphicLink> m_link;
    QPoint m_origin;
    QSize m_client;
    bool m_panning = false;
    QPoint m_lastMouse;
    double m_scale = 1;
    bool m_scrollable = false;
    bool m_updating = false;
    bool m_scrolling = false;
    TZoomMode m_zoomMode = TZoomMode::zmScale;
    QString m_caption;
    QColor m_color;
};

} // namespace zvImaging70
