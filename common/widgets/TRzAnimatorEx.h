#pragma once

#include "common/zvCommonExport.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace zv {

namespace ui {
class Timer;
}

// An animator that shows a list of images in turn, optionally only a range of them.
class ZV_COMMON_EXPORT TRzAnimatorEx : public QWidget
{
    Q_OBJECT

public:
    explicit TRzAnimatorEx(QWidget *parent = nullptr);
    ~TRzAnimatorEx() override;

    QList<QPixmap> ImageList() const { return m_images; }
    void SetImageList(const QList<QPixmap> &images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Animate() const { return m_animate; }
    void SetAnimate(bool animate);
    int Delay() const { return m_delay; }
    void SetDelay(int ms);

    // -1 means no limit.
    int StartingIndex() const { return m_startingIndex; }
    void SetStartingIndex(int index) { m_startingIndex = index; }
    int EndingIndex() const { return m_endingIndex; }
    void SetEndingIndex(int index) { m_endingIndex = index; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void ImageChanged(int index);

protected:
    // Runs for every frame: keeps the index inside the range, then shows the image.
    void DrawImage();
    void paintEvent(QPaintEvent *event) override;

private:
    void nextFrame();

    QList<QPixmap> m_images;
    int m_imageIndex = 0;
    bool m_animate = false;
    int m_delay = 100;
    int m_startingIndex = -1;
    int m_endingIndex = -1;
    ui::Timer *m_timer = nullptr; // owned as a Qt child
};

} // namespace zv
