#include "platform/settings/AtomicFile.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::settings {
namespace {

[[noreturn]] void fail(const QString &what, const QString &fileName, int error)
{
    throw Error(what + u' ' + fileName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)),
                error);
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be opened or synced costs only that.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A temporary name beside the file that stays within the folder's name limit however long the
// file's own name is: a name the folder takes must always be writable. The stem is cut at a
// character's first byte, and O_EXCL keeps two cut names apart.
QByteArray temporaryName(const QByteArray &folder, const QByteArray &fileName)
{
    const QByteArray suffix = '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    QByteArray stem = '.' + fileName;
    if (stem.size() + suffix.size() > limit) {
        qsizetype keep = qsizetype(limit) - suffix.size();
        while (keep > 1 && (uchar(stem.at(keep)) & 0xC0) == 0x80)
            --keep;
        stem.truncate(keep);
    }
    return folder + '/' + stem + suffix;
}

} // namespace

void writeFileAtomically(const QString &fileName, const QByteArray &contents, FileProtection protection)
{
    const QFileInfo info(fileName);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    const bool credentials = protection == FileProtection::Credentials;
    // Credentials are never readable by others, not even for the moment before the rename;
    // other files start from 0666 less the umask, as any new file would.
    const mode_t createMode = credentials ? S_IRUSR | S_IWUSR : 0666;
    mode_t finalMode = 0;
    bool setMode = credentials;
    if (credentials) {
        finalMode = S_IRUSR | S_IWUSR;
    } else {
        struct stat st{};
        if (::stat(target.constData(), &st) == 0) {
            finalMode = st.st_mode & 07777;
            setMode = true;
        }
    }

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryName(folder, QFile::encodeName(info.fileName()));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            fail(QStringLiteral("Cannot create a temporary file in ") + info.absolutePath() + QStringLiteral(" to write"),
                 fileName, errno);
    }
    if (fd < 0)
        fail(QStringLiteral("Cannot create a temporary file in ") + info.absolutePath() + QStringLiteral(" to write"),
             fileName, EEXIST);

    int error = 0;
    if (!writeAll(fd, contents))
        error = errno;
    else if (setMode && ::fchmod(fd, finalMode) != 0)
        error = errno;
    else if (::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        fail(QStringLiteral("Cannot write"), fileName, error);
    }
    syncFolder(folder);
}

} // namespace zv::settings
