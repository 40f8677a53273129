#include "platform/settings/IniFileCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using zv::settings::IniFileCache;

namespace {

void write(const QString &file, const QByteArray &text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

QString caption(IniFileCache &cache, const QString &file)
{
    return cache.document(file).value(u"Settings", u"Caption").value_or(QStringLiteral("(none)"));
}

} // namespace

// A file asked for again and again is read once; every kind of change is seen at the next read,
// also a rewrite of the same size right after the last, within one tick of the file clock.
TEST(IniFileCache, AFileIsReadOnceAndAgainAtEachChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zvBroker.ini"));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const struct
    {
        const char *name;
        std::function<void()> change;
        const char *caption; // what the next read gives
        bool readAgain;
    } rows[] = {
        {"first read", [] {}, "One", true},
        {"unchanged", [] {}, "One", false},
        {"rewritten in place, the same size", [&] { write(file, "[Settings]\nCaption=Two\n"); }, "Two", true},
        {"at once again", [&] { write(file, "[Settings]\nCaption=Six\n"); }, "Six", true},
        {"another file of its folder", [&] { write(other, "[Settings]\nCaption=Nine\n"); }, "Six", false},
        {"replaced by another file",
         [&] {
             write(dir.filePath(QStringLiteral("new.ini")), "[Settings]\nCaption=Ten\n");
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("new.ini")), file));
         },
         "Ten", true},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(file)); }, "(none)", false},
        {"made again", [&] { write(file, "[Settings]\nCaption=Back\n"); }, "Back", true},
        {"then unchanged", [] {}, "Back", false},
    };
    write(file, "[Settings]\nCaption=One\n");
    IniFileCache cache;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        const int before = cache.fileReads();
        EXPECT_EQ(caption(cache, file), QString::fromLatin1(row.caption));
        for (int i = 0; i < 20; ++i)
            caption(cache, file);
        EXPECT_EQ(cache.fileReads() - before, row.readAgain ? 1 : 0);
    }
    // Told to forget it, after a write of one's own, it is read again.
    cache.forget(file);
    EXPECT_EQ(caption(cache, file), QStringLiteral("Back"));
    EXPECT_EQ(cache.fileReads(), 6);
}

// A file whose folder is not there yet is read once it appears, and one that cannot be read
// reads as empty, as IniFile does.
TEST(IniFileCache, AFolderMadeLaterAndAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("later"));
    const QString file = QDir(folder).filePath(QStringLiteral("zvBroker.ini"));
    IniFileCache cache;
    EXPECT_TRUE(cache.document(file).isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    write(file, "[Settings]\nCaption=Here\n");
    EXPECT_EQ(caption(cache, file), QStringLiteral("Here"));
    EXPECT_TRUE(cache.document(folder).isEmpty()) << "a folder is no file";
}
