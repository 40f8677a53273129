/*
 * Holds pixmaps that share one size and emits Changed after an edit. Add and Replace both pass
 * through fit, and an index outside the list changes nothing.
 */
#include "controls/lists/TImageList.h"

namespace zv {

TImageList::TImageList(QObject *parent)
    : QObject(parent)
{
}

TImageList::TImageList(int width, int height, QObject *parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
}

QPixmap TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images.at(index);
}

QPixmap TImageList::fit(const QPixmap &image) const
{
    // A matching image skips the resampling; others are stretched without keeping their
    // proportions, so 32 x 16 becomes 16 x 16 in a 16 x 16 list.
    if (image.width() == m_width && image.height() == m_height)
        return image;
    return image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::Add(const QPixmap &image)
{
    m_images.append(fit(image));
    Q_EMIT Changed();
    return Count() - 1;
}

void TImageList::Replace(int index, const QPixmap &image)
{
    if (index < 0 || index >= Count())
        return;
    m_images[index] = fit(image);
    Q_EMIT Changed();
}

void TImageList::Clear()
{
    if (m_images.isEmpty())
        return;
    m_images.clear();
    Q_EMIT Changed();
}

} // namespace zv
