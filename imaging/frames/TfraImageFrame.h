#pragma once

#include "imaging/graphics/IGraphic.h"
#include "imaging/graphics/TBackThread.h"

#include <QWidget>

class QAction;
class QFrame;
class QIODevice;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace zv::ui {
class Timer;
}

namespace zvImaging70 {

class TzvGraphicScrollBox;
class TzvIndeterminateProgressBar;

// The picture viewer of the imaging windows: a tool bar to rotate, zoom in fixed steps, switch
// between actual size and best fit and page through multi-page pictures, the viewer box, and a
// status line with the picture's type, size, data size and zoom.
class ZV_IMAGING_EXPORT TfraImageFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ZoomSteps[15] = {2, 5, 10, 20, 33, 50, 66, 100, 200, 300, 400, 500, 600, 700, 800};

    explicit TfraImageFrame(QWidget *parent = nullptr);
    ~TfraImageFrame() override;

    void SetGraphic(const IGraphicPtr &Graphic);
    const IGraphicPtr &Graphic() const { return m_graphic; }
    // The picture of the stream, read as Read says; false (nothing changed) when it holds none
    // the library reads.
    bool Load(QIODevice &Stream, PictureRead Read = PictureRead::Preview);
    // The waiting state before a download ends.
    void PreLoad();
    void UpdateImage();
    QString ZoomFactorStr() const;
    QString DataSizeStr() const;
    int CurrentZoomIndex() const;
    void PageClick(int Page);
    // The action list's update: page menu and button, and every action's enabling.
    void UpdateActions();

    static QString DataSizeText(qint64 Bytes);
    static QString ZoomText(double Scale);
    static int ZoomIndex(double Scale);

    QFrame *pnlMain = nullptr;
    QFrame *pnlSub = nullptr;
    TzvGraphicScrollBox *Viewer = nullptr;
    QScrollArea *PageScroller = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *btnRotateLeft = nullptr;
    QToolButton *btnRotateRight = nullptr;
    QToolButton *btnZoomIn = nullptr;
    QToolButton *btnZoomOut = nullptr;
    QToolButton *btnActualSize = nullptr;
    QToolButton *btnBestFit = nullptr;
    QToolButton *btnPrior = nullptr;
    QToolButton *btnPage = nullptr;
    QToolButton *btnNext = nullptr;
    QFrame *pnlStatus = nullptr;
    QLabel *lblStatus = nullptr;
    TzvIndeterminateProgressBar *ProgressBar = nullptr;
    QMenu *popPages = nullptr;
    QAction *actBestFit = nullptr;
    QAction *actActualSize = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actRotateLeft = nullptr;
    QAction *actRotateRight = nullptr;
    QAction *actPrior = nullptr;
    QAction *actNext = nullptr;

Q_SIGNALS:
    // The viewer reported changed image data (after a rotation, for instance).
    void DataChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addButton(QAction *action, const char *name);
    // Runs an action as a click would: its update first, so a disabled action does nothing.
    void run(QAction *action);
    void ImageLoaded();
    void BusyChanged();
    void ImageChanged();
    void ImageDataChanged();
    void ImageResize();
    void pnlStatusResize();
    void TimerTimer();
    void zoomTo(double scale);
    void fitToolBar();

    IGraphicPtr m_graphic;
    int m_captionsWidth = 0; // the tool bar's with its captions; 0: to be measured
    int m_pageShown = 0;
    int m_pageCountShown = 0;
    zv::ui::Timer *m_timer = nullptr;
};

} // namespace zvImaging70
