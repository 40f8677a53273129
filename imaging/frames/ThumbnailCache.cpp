#include "imaging/frames/ThumbnailCache.h"

#include "imaging/graphics/GraphicUtils.h"
#include "platform/ui/HandOver.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <functional>

namespace zvImaging70 {

namespace {

QString keyOf(const QFileInfo &info)
{
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

ThumbnailCache::ThumbnailCache(QSize Bound, QObject *parent)
    : QObject(parent)
    , m_bound(Bound)
    , m_images(2000)
{
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
}

ThumbnailCache::~ThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage ThumbnailCache::Thumbnail(const QString &Path)
{
    const QFileInfo info(Path);
    if (!info.isFile())
        return {};
    const QString key = keyOf(info);
    if (const QImage *image = m_images.object(key))
        return *image;
    if (m_pending.contains(key))
        return {};
    m_pending.insert(key);
    const QPointer<ThumbnailCache> self(this);
    const QSize bound = m_bound;
    const auto start = [this](std::function<void()> task) { m_pool.start(std::move(task)); };
    zv::ui::startHandedOver(start, [this, self, key, path = info.absoluteFilePath(), bound] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
            reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        // Most formats decode whole before they scale: a file that cannot hold the picture it
        // claims is left unread, like one that cannot be read.
        QFile file(path);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(10) : QByteArray();
        QImage image;
        if (PictureOutOfProportionText(DecodedPictureSize(size, header), reader.imageFormat(), file.size()).isEmpty()
            && PngChunkPastTheEndText(file).isEmpty())
            image = reader.read();
        if (!image.isNull() && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ++m_loads;
        // The pool is drained before the cache goes, so this is alive here; the delivery
        // is dropped by Qt when it has gone meanwhile.
        zv::ui::postTo(this, [self, key, path, image] {
            if (self)
                self->deliver(key, path, image);
        });
    });
    return {};
}

void ThumbnailCache::deliver(const QString &Key, const QString &Path, const QImage &Image)
{
    m_pending.remove(Key);
    // A file that cannot be read keeps an empty entry, so it is not read again and again.
    m_images.insert(Key, new QImage(Image));
    Q_EMIT ThumbnailReady(Path);
}

} // namespace zvImaging70
