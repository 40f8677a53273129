#pragma once

#include "controls/zvControlsExport.h"

#include <QList>
#include <QObject>
#include <QPixmap>

namespace zv {

// A list of equally sized images that controls draw from; it tells them when it changes.
class ZV_CONTROLS_EXPORT TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject *parent = nullptr);
    TImageList(int width, int height, QObject *parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    // The image at index, null outside 0..Count-1.
    QPixmap Image(int index) const;

    // Adds an image (scaled to the list's size when it differs); returns its index.
    int Add(const QPixmap &image);
    void Replace(int index, const QPixmap &image);
    void Clear();

Q_SIGNALS:
    void Changed();

private:
    QPixmap fit(const QPixmap &image) const;

    int m_width = 16;
    int m_height = 16;
    QList<QPixmap> m_images;
};

} // namespace zv
