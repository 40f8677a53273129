#include "imaging/frames/ThumbnailCache.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/PictureData.h"
#include "platform/ui/HandOver.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
    StartupGDIPlus(); // the types of the files are told by their first bytes
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
}

ThumbnailCache::~ThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
    ShutdownGDIPlus();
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
        // Read within the preview's budget: a large picture reduced as it is read, or refused
        // with the reason kept for the list to show, like a file that cannot be read.
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QString type = IdentifyMimeType(bytes);
        ReducedPicture read;
        if (!type.isEmpty() && type != QLatin1String("application/pdf"))
            read = ReadReducedPicture(bytes, type, bound, PreviewBudgetBytes, QFileInfo(path).fileName(), 0, true);
        QImage image = read.picture;
        if (!image.isNull() && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString refused = read.refused;
        ++m_loads;
        // The pool is drained before the cache goes, so this is alive here; the delivery
        // is dropped by Qt when it has gone meanwhile.
        zv::ui::postTo(this, [self, key, path, image, refused] {
            if (self)
                self->deliver(key, path, image, refused);
        });
    });
    return {};
}

QString ThumbnailCache::Refused(const QString &Path) const
{
    const QFileInfo info(Path);
    return info.isFile() ? m_refused.value(keyOf(info)) : QString();
}

void ThumbnailCache::deliver(const QString &Key, const QString &Path, const QImage &Image, const QString &Refused)
{
    m_pending.remove(Key);
    if (!Refused.isEmpty())
        m_refused.insert(Key, Refused);
    // A file that cannot be read keeps an empty entry, so it is not read again and again.
    m_images.insert(Key, new QImage(Image));
    Q_EMIT ThumbnailReady(Path);
}

} // namespace zvImaging70
