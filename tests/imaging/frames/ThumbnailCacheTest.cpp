#include "imaging/frames/ThumbnailCache.h"

#include "testkit/WaitFor.h"
#include "tests/imaging/ImagingSamples.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zvImaging70;

// A file in the folder pane that names a picture it cannot hold (a 35-byte GIF of a 7000 x 7000
// screen, within the toolkit's own limit) is left unread, as one that cannot be read, beside a
// GIF that is read.
TEST(ThumbnailCache, AFileThatCannotHoldItsPictureIsLeftUnread)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(root.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QByteArray claims = samples::gif();
    claims[6] = char(0x58); // the logical screen: 7000 x 7000
    claims[7] = char(0x1B);
    claims[8] = char(0x58);
    claims[9] = char(0x1B);
    ASSERT_TRUE(write(QStringLiteral("claims.gif"), claims));
    ASSERT_TRUE(write(QStringLiteral("pic.gif"), samples::gif()));
    ThumbnailCache cache;
    QStringList ready;
    QObject::connect(&cache, &ThumbnailCache::ThumbnailReady, [&](const QString &path) { ready << path; });
    for (const QString &name : {QStringLiteral("claims.gif"), QStringLiteral("pic.gif")})
        EXPECT_TRUE(cache.Thumbnail(root.filePath(name)).isNull());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return ready.size() == 2; }));
    EXPECT_EQ(cache.Pending(), 0);
    EXPECT_TRUE(cache.Thumbnail(root.filePath(QStringLiteral("claims.gif"))).isNull());
    EXPECT_EQ(cache.Thumbnail(root.filePath(QStringLiteral("pic.gif"))).size(), QSize(1, 1));
    // The refused one says why, naming the file, for the file's entry to show.
    EXPECT_TRUE(cache.Refused(root.filePath(QStringLiteral("claims.gif"))).startsWith(QLatin1String("claims.gif: ")));
    EXPECT_TRUE(cache.Refused(root.filePath(QStringLiteral("pic.gif"))).isEmpty());
    EXPECT_EQ(cache.Loads(), 2); // each read once, the refused one too
}
