#include "platform/settings/IniFileCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::settings {
namespace {

// Which file a path names, its size and its time of change. Times are as coarse as the
// kernel's clock tick, so two writes of the same size within one tick share a stamp: the
// folder's change events tell those apart.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};

    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.changed.tv_sec == b.changed.tv_sec
               && a.changed.tv_nsec == b.changed.tv_nsec;
    }
    static FileStamp of(const struct stat &info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }
};

constexpr uint32_t folderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                  | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

struct IniFileCache::Private
{
    struct Entry
    {
        FileStamp stamp;
        IniDocument document;
    };

    mutable QMutex lock;
    int reads = 0;
    int events = -1; // the inotify descriptor, -1 without one
    QHash<QString, int> watchOfFolder;
    QHash<int, QString> folderOfWatch;
    QHash<QString, Entry> entries;

    Private() { events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
    ~Private()
    {
        if (events >= 0)
            ::close(events);
    }

    void forgetFolder(const QString &folder)
    {
        const QString prefix = folder + QLatin1Char('/');
        for (auto it = entries.begin(); it != entries.end();) {
            if (it.key().startsWith(prefix))
                it = entries.erase(it);
            else
                ++it;
        }
    }

    // Drops every file the kernel told of a change of since the last call.
    void takeEvents()
    {
        if (events < 0)
            return;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(events, buffer, sizeof buffer);
            if (length <= 0)
                return; // EAGAIN: nothing more
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    entries.clear();
                    continue;
                }
                const QString folder = folderOfWatch.value(event->wd);
                if (folder.isEmpty())
                    continue;
                if (event->len > 0)
                    entries.remove(folder + QLatin1Char('/') + QFile::decodeName(event->name));
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    forgetFolder(folder);
                    if (event->mask & IN_IGNORED) {
                        watchOfFolder.remove(folder);
                        folderOfWatch.remove(event->wd);
                    }
                }
            }
        }
    }

    bool watch(const QString &folder)
    {
        if (events < 0)
            return false;
        if (watchOfFolder.contains(folder))
            return true;
        const int wd = ::inotify_add_watch(events, QFile::encodeName(folder).constData(), folderEvents | IN_ONLYDIR);
        if (wd < 0)
            return false;
        watchOfFolder.insert(folder, wd);
        folderOfWatch.insert(wd, folder);
        return true;
    }
};

IniFileCache::IniFileCache()
    : d(std::make_unique<Private>())
{
}

IniFileCache::~IniFileCache() = default;

IniDocument IniFileCache::document(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray native = QFile::encodeName(path);
    QMutexLocker lock(&d->lock);
    d->takeEvents();
    struct stat now{};
    if (::stat(native.constData(), &now) != 0) {
        d->entries.remove(path);
        return {};
    }
    if (const auto kept = d->entries.constFind(path); kept != d->entries.cend() && kept->stamp == FileStamp::of(now))
        return kept->document;
    // Watched before it is read, so that no change after the read goes untold.
    const bool watched = d->watch(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &now) != 0)
        return {};
    ++d->reads;
    const IniDocument document = IniDocument::parse(file.readAll());
    // Without the folder's events, a change within one tick of the clock would go unseen: such a
    // file is read every time.
    if (file.error() == QFileDevice::NoError && watched)
        d->entries.insert(path, {FileStamp::of(now), document});
    return document;
}

void IniFileCache::forget(const QString &fileName)
{
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    QMutexLocker lock(&d->lock);
    d->entries.remove(path);
}

int IniFileCache::fileReads() const
{
    QMutexLocker lock(&d->lock);
    return d->reads;
}

} // namespace zv::settings
