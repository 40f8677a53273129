#include "common/update/FileVersion.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace zv;

namespace {

TVersion v(quint32 a, quint32 b, quint32 c, quint32 d)
{
    TVersion r;
    r.parts = {a, b, c, d};
    return r;
}

} // namespace

TEST(FileVersion, TextForms)
{
    EXPECT_EQ(VersionToStr(v(5, 2, 0, 0)), QStringLiteral("5.2"));
    EXPECT_EQ(VersionToStr(v(5, 0, 3, 0)), QStringLiteral("5.0.3"));
    EXPECT_EQ(VersionToStr(v(1, 5, 7, 5)), QStringLiteral("1.5.7.5"));
    EXPECT_EQ(VersionToStr(v(0, 0, 0, 0)), QString());
    EXPECT_EQ(VersionToStr(v(1, 2, 3, 4), vpMinor), QStringLiteral("1.2"));
    EXPECT_EQ(StrToVersion(QStringLiteral("1.1.6")), v(1, 1, 6, 0));
    EXPECT_EQ(StrToVersion(QStringLiteral("2.x.7.9")), v(2, 0, 7, 9));
    EXPECT_EQ(StrToVersion(QStringLiteral("4294967295.1")), v(4294967295u, 1, 0, 0));
    EXPECT_EQ(StrToVersion(QStringLiteral("4294967296")), v(0, 0, 0, 0));
    // Parts after the depth are those of the start value.
    EXPECT_EQ(StrToVersion(QStringLiteral("3.4.5.6"), vpMinor, v(9, 9, 9, 9)), v(3, 4, 9, 9));
}

TEST(FileVersion, CompareIsUnsignedAndStopsAtTheDepth)
{
    EXPECT_EQ(CompareVersions(v(4294967295u, 0, 0, 0), v(1, 0, 0, 0)), 1);
    EXPECT_EQ(CompareVersions(v(1, 1, 0, 0), v(1, 2, 0, 0)), -1);
    EXPECT_EQ(CompareVersions(v(1, 1, 5, 0), v(1, 1, 6, 0), vpMinor), 0);
    EXPECT_EQ(CompareVersions(v(1, 1, 5, 0), v(1, 1, 5, 0)), 0);
}

TEST(FileVersion, BinariesCarryTheVersionTheBuildSet)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&VersionToStr), &info), 0);
    const QString library = QString::fromLocal8Bit(info.dli_fname);
    EXPECT_TRUE(library.contains(QLatin1String("zvCommon20"))) << library.toStdString();
    EXPECT_EQ(VersionToStr(GetFileVersion(library)), QStringLiteral(ZV_TEST_VERSION));
}

TEST(FileVersion, FileWithoutStampGivesItsDateVersion)
{
    EXPECT_TRUE(GetFileVersion(QString()).isNull());
    QTemporaryDir dir;
    EXPECT_TRUE(GetFileVersion(dir.filePath(QStringLiteral("absent"))).isNull());
    const QString path = dir.filePath(QStringLiteral("plain.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ZVFILEVERSION=no digits here");
    f.close();
    const QDateTime t(QDate(2023, 7, 9), QTime(13, 5, 7), Qt::UTC);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(GetFileVersion(path), v(2023, 7, 9, 130507));
}
