/*
 * Checks on real files, in a temporary folder for each test, that writeFileAtomically() replaces a
 * file as a whole, throws zv::Error when it fails and sets the permission bits. The results are
 * read back from the file system: the inode number tells a replaced file from an overwritten one,
 * the folder listing shows leftovers and the mode shows the protection.
 */
#include "platform/settings/AtomicFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using zv::settings::FileProtection;
using zv::settings::writeFileAtomically;

namespace {

// A failed stat() is recorded as a test failure but does not stop the test; the caller then gets a
// zeroed struct.
struct stat statOf(const QString &name)
{
    struct stat st{};
    EXPECT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0) << name.toStdString();
    return st;
}

// A file that cannot be opened reads as empty, so only a comparison with non-empty content proves
// that it is there.
QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AtomicFile, ReplacesTheFileInsteadOfOverwritingIt)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("zvBroker.ini"));
    writeFileAtomically(name, "[Servers]\nMain=old\n");
    const ino_t oldInode = statOf(name).st_ino;

    // A reader that opened the old file keeps reading all of it while the new one lands.
    QFile reader(name);
    // The open handle also keeps the old inode in use, so the new file cannot be given the same
    // number by chance.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    writeFileAtomically(name, "[Servers]\nMain=new\n");
    EXPECT_EQ(reader.readAll(), QByteArray("[Servers]\nMain=old\n"));

    EXPECT_NE(statOf(name).st_ino, oldInode);
    EXPECT_EQ(readAll(name), QByteArray("[Servers]\nMain=new\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zvBroker.ini")})
        << "no temporary file is left behind";
}

TEST(AtomicFile, AFailedWriteLeavesNoTraceAndThrows)
{
    QTemporaryDir dir;
    // The rename cannot replace a folder: the write fails at its last step.
    const QString name = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("target")));
    EXPECT_THROW(writeFileAtomically(name, "data"), zv::Error);
    // QDir::Files leaves out the folder "target" itself, so an empty list means that no temporary
    // file stayed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The error names the file and the reason.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder.ini"));
    try {
        writeFileAtomically(missing, "data");
        ADD_FAILURE() << "a write into a missing folder succeeded";
    } catch (const zv::Error &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("No such file or directory"))) << e.message().toStdString();
    }
}

TEST(AtomicFile, SetsTheModeByProtection)
{
    QTemporaryDir dir;
    // The mask decides a new file's mode: 0666 without 022 is 0644. It belongs to the whole
    // process, so it is put back at the end.
    const mode_t previous = ::umask(022);

    const QString plain = dir.filePath(QStringLiteral("plain.ini"));
    writeFileAtomically(plain, "a");
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0644u) << "a new file gets the usual mode";
    // 0640 is neither the 0644 of a new file nor the 0600 of a credential file, so only a kept
    // mode passes.
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0640), 0);
    writeFileAtomically(plain, "b");
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0640u) << "a rewrite keeps the file's mode";

    const QString secret = dir.filePath(QStringLiteral("secret.ini"));
    writeFileAtomically(secret, "a", FileProtection::Credentials);
    EXPECT_EQ(statOf(secret).st_mode & 07777, 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0666), 0);
    writeFileAtomically(secret, "b", FileProtection::Credentials);
    EXPECT_EQ(statOf(secret).st_mode & 07777, 0600u) << "a credential file goes back to 0600";

    // Turning a plain file into a credential file tightens it too.
    writeFileAtomically(plain, "c", FileProtection::Credentials);
    // The file still had 0640 from above: the protection asked for outweighs the mode found.
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0600u);

    ::umask(previous);
}
