#pragma once

#include "imaging/zvImagingExport.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>

namespace zvImaging70 {

// Small pictures of image files, read within the preview's budget (a large scan reduced as it
// is read, never decoded whole) by a thread pool and kept per file, its size and modification
// time, so a changed file is read again.
class ZV_IMAGING_EXPORT ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailCache(QSize Bound = QSize(100, 100), QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The picture when it is in; otherwise a null image, and the file is read in the
    // background (ThumbnailReady follows, also for a file that cannot be read).
    QImage Thumbnail(const QString &Path);
    QSize Bound() const { return m_bound; }
    // Why the file's picture, once read, was refused (too large to read within the budget,
    // damaged), naming the file; empty when it was read, not read yet, or simply unreadable.
    QString Refused(const QString &Path) const;
    // How many files were read (each read once while its entry is kept).
    int Loads() const { return m_loads.load(); }
    // Files being read.
    int Pending() const { return int(m_pending.size()); }

Q_SIGNALS:
    void ThumbnailReady(const QString &Path);

private:
    void deliver(const QString &Key, const QString &Path, const QImage &Image, const QString &Refused);

    QSize m_bound;
    QThreadPool m_pool;
    QCache<QString, QImage> m_images;
    QSet<QString> m_pending;
    QHash<QString, QString> m_refused; // why, by the key of each file refused
    std::atomic<int> m_loads{0};
};

} // namespace zvImaging70
