/*
 * Runs IniFile against real files in a temporary folder and compares both what it reads back and
 * the exact bytes it leaves on disk. Each test seeds a file through the fixture or lets the first
 * write create it, then goes through an IniFile on the same path. The raw bytes are read without
 * IniFile, so a mistake shared by its reading and writing cannot cancel out. The last test checks
 * permission bits with POSIX calls instead of contents.
 */
#include "platform/settings/IniFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using zv::settings::FileProtection;
using zv::settings::IniFile;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, not the
    // calling test. The file is flushed and closed when the local QFile goes out of scope, so an
    // IniFile used afterwards finds all the bytes.
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened gives the same empty array as an empty one, so compare against
    // non-empty bytes to prove that a file exists.
    QByteArray contents(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // GoogleTest builds a new fixture for each test, so each gets its own empty folder, removed
    // with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndFirstWriteCreatesIt)
{
    IniFile ini(path(QStringLiteral("zvBroker.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("Servers"), QStringLiteral("Main")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Caption"), QStringLiteral("Logon")),
              QStringLiteral("Logon"));
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    EXPECT_FALSE(ini.deleteKey(QStringLiteral("Servers"), QStringLiteral("Main")));
    EXPECT_FALSE(ini.eraseSection(QStringLiteral("Servers")));
    EXPECT_FALSE(ini.exists()) << "deleting from nothing writes nothing";

    ini.writeString(QStringLiteral("Servers"), QStringLiteral("Main"), QStringLiteral("10.0.0.1:9200:ZAZ"));
    EXPECT_EQ(contents(QStringLiteral("zvBroker.ini")), QByteArray("[Servers]\nMain=10.0.0.1:9200:ZAZ\n"));
}

TEST_F(IniFileTest, ReadsIntegersOnlyWhenTheWholeValueIsANumber)
{
    put(QStringLiteral("a.ini"),
        "[Settings]\nA=8\nB= -1 \nC=abc\nD=12abc\nE=\nF=99999999999\nG=+5\nH=0x10\n");
    const IniFile ini(path(QStringLiteral("a.ini")));
    struct Row
    {
        const char *key;
        int expected;
    };
    // The default 32 differs from every number in the file, so a 32 can only mean a fallback.
    // "12abc" is not cut to 12, "0x10" is not taken as hexadecimal, and 99999999999 exceeds a
    // 32-bit int's 2147483647; blanks around -1 and the plus of +5 are accepted.
    const Row rows[] = {{"A", 8}, {"B", -1}, {"C", 32}, {"D", 32}, {"E", 32},
                        {"F", 32}, {"G", 5}, {"H", 32}, {"Missing", 32}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ini.readInteger(QStringLiteral("Settings"), QString::fromUtf8(row.key), 32), row.expected);
    }
}

TEST_F(IniFileTest, EditsKeepTheRestOfTheFile)
{
    put(QStringLiteral("zvManager.ini"), "; site tools\r\n[tools]\r\nNotepad=notepad.exe a=b\r\n\r\n[other]\r\nx=1\r\n");
    IniFile ini(path(QStringLiteral("zvManager.ini")));
    // TOOLS must find [tools], and X below must find x: names match whatever their case, while the
    // file keeps its own spelling.
    ini.writeInteger(QStringLiteral("TOOLS"), QStringLiteral("Count"), 2);
    EXPECT_TRUE(ini.deleteKey(QStringLiteral("other"), QStringLiteral("X")));
    // Count goes after the section's last key, ahead of the blank line, and takes the file's CRLF
    // ending. Removing its only key leaves [other] as an empty section.
    EXPECT_EQ(contents(QStringLiteral("zvManager.ini")),
              QByteArray("; site tools\r\n[tools]\r\nNotepad=notepad.exe a=b\r\nCount=2\r\n\r\n[other]\r\n"));
    EXPECT_TRUE(ini.eraseSection(QStringLiteral("Other")));
    EXPECT_EQ(ini.sectionNames(), QStringList{QStringLiteral("tools")});
    EXPECT_EQ(ini.readSection(QStringLiteral("tools")).size(), 2);
}

TEST_F(IniFileTest, ByteOrderMarksSurviveARewriteAndHideNoSection)
{
    const QByteArray mark("\xEF\xBB\xBF");
    // Zero marks is the plain case; the others put the bytes right before the first bracket, where
    // they could keep [Servers] from being seen as a header.
    for (int marks = 0; marks <= 3; ++marks) {
        SCOPED_TRACE(marks);
        const QString name = QStringLiteral("marks%1.ini").arg(marks);
        put(name, mark.repeated(marks) + "[Servers]\nMain=10.0.0.1:9200:ZAZ\n");
        IniFile ini(path(name));
        EXPECT_EQ(ini.sectionNames(), QStringList{QStringLiteral("Servers")});
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("DefaultServer"), QStringLiteral("Main"));
        EXPECT_EQ(contents(name),
                  mark.repeated(marks) + "[Servers]\nMain=10.0.0.1:9200:ZAZ\n[Settings]\nDefaultServer=Main\n");
        EXPECT_EQ(ini.sectionNames(), (QStringList{QStringLiteral("Servers"), QStringLiteral("Settings")}));
        EXPECT_EQ(ini.readString(QStringLiteral("Servers"), QStringLiteral("Main")), QStringLiteral("10.0.0.1:9200:ZAZ"));
    }
}

TEST_F(IniFileTest, AnUnreadableFileIsNeverOverwritten)
{
    // A folder where the file should be stands for any file that exists but cannot be read.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.ini")));
    IniFile ini(path(QStringLiteral("blocked.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    // The read above falls back to its default, but a write must throw: treating unreadable
    // contents as empty would lose them on saving.
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), zv::Error);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("blocked.ini"))).isDir());
}

TEST_F(IniFileTest, CredentialFilesStayOwnerOnly)
{
    const QString name = path(QStringLiteral("credentials.ini"));
    IniFile ini(name, FileProtection::Credentials);
    ini.writeString(QStringLiteral("Passwords"), QStringLiteral("10.0.0.1:9200:ZAZ"), QStringLiteral("secret"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Loosens the mode from outside, so the next write has to restore 0600 on an existing file,
    // not just set it at creation.
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0644), 0);
    ini.writeString(QStringLiteral("Passwords"), QStringLiteral("other"), QStringLiteral("secret"));
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
