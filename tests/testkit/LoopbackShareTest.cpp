#include "testkit/webdav/LoopbackShare.h"

#include "testkit/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>

using zv::testkit::LoopbackShare;

namespace {

// Gone, or a zombie nobody has reaped yet.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) == "Z" || text.mid(end + 2, 1) == "X";
}

} // namespace

TEST(LoopbackShareDeathTest, TheShareEndsWithTheProcessThatStartedIt)
{
    // The dying process leaves its temporary folders here, which go with the test.
    QTemporaryDir scratch;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    qint64 lighttpd = 0;
    // A process that starts a share, says its process id and crashes, as a test binary may.
    // The harness's own pipes are kept from lighttpd: one left open there would hold up the
    // harness until lighttpd ends, rather than let this test see it run on.
    EXPECT_DEATH(
        {
            for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
                if (fd.toInt() > 2)
                    ::fcntl(fd.toInt(), F_SETFD, FD_CLOEXEC);
            }
            LoopbackShare share;
            std::fprintf(stderr, "share %lld: %s\n", share.processId(), qPrintable(share.errorString()));
            std::fflush(stderr);
            std::abort();
        },
        testing::Truly([&](const std::string &output) {
            const QRegularExpressionMatch said =
                QRegularExpression(QStringLiteral("share (\\d+):")).match(QString::fromStdString(output));
            lighttpd = said.captured(1).toLongLong();
            return lighttpd > 0;
        }));
    qputenv("TMPDIR", previousTemp);
    ASSERT_GT(lighttpd, 0);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return processEnded(lighttpd); })) << "the share outlived its process";
    if (!processEnded(lighttpd))
        ::kill(pid_t(lighttpd), SIGTERM);
}
