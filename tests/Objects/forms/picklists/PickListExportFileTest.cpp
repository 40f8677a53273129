/*
 * Checks how pick list export files, lines of tab-separated cells, are written and read, using
 * real files in a temporary folder. Written content is compared as raw bytes and also read back,
 * so an error shared by both directions would still show.
 */
#include "Objects/shared/forms/picklists/PickListExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace modShared;

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this function; the calling test carries on with the failure
// recorded.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PickListExportFile, CellsAreWrittenPlainAndEveryLineReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Asthma.zge"));
    // Each tab, CR or LF inside a cell becomes one space, so "TR\r\nIG" reads back with two. The
    // last line ends in an empty cell, which must survive as a fifth cell.
    const QList<QStringList> lines{
        {"Freq", "Education Topic", "EDT ien", "ITEM ien", "Mnemonic"},
        {"3", "ASTHMA\tTRIGGERS", "11", "101", "TR\r\nIG"},
        {"0", QString::fromUtf8("CAF\xC3\x89"), "13", "103", ""},
    };
    QString error;
    ASSERT_TRUE(PickListExportFile::Write(path, lines, &error)) << error.toStdString();
    EXPECT_TRUE(bytesOf(path).startsWith("Freq\tEducation Topic\tEDT ien\tITEM ien\tMnemonic\n3\tASTHMA TRIGGERS\t"));

    QList<QStringList> read;
    ASSERT_TRUE(PickListExportFile::Read(path, read, &error));
    ASSERT_EQ(read.size(), 3); // the final line end adds no line
    EXPECT_EQ(read[0], lines[0]);
    EXPECT_EQ(read[1], (QStringList{"3", "ASTHMA TRIGGERS", "11", "101", "TR  IG"}));
    EXPECT_EQ(read[2], lines[2]);
}

TEST(PickListExportFile, ReadsCrLfLinesAndOldWorkstationText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.zge"));
    // The byte E9 followed by CR is not valid UTF-8, so the reader has to fall back to a
    // single-byte encoding, where it is é.
    writeBytes(path, "Freq\tEducation Topic\r\n2\tCaf\xE9\r\n");
    QList<QStringList> read;
    QString error;
    ASSERT_TRUE(PickListExportFile::Read(path, read, &error));
    EXPECT_EQ(read, (QList<QStringList>{{"Freq", "Education Topic"}, {"2", QString::fromUtf8("Caf\xC3\xA9")}}));
}

TEST(PickListExportFile, FailuresSayWhyAndLeaveWhatWasThere)
{
    QTemporaryDir dir;
    QString text = QStringLiteral("untouched");
    QString error;
    EXPECT_FALSE(PickListExportFile::ReadText(dir.filePath(QStringLiteral("missing.zge")), text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(text, QStringLiteral("untouched"));

    // Cleared so that the earlier message cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(PickListExportFile::WriteText(dir.filePath(QStringLiteral("no/such/folder.zge")), text, &error));
    EXPECT_FALSE(error.isEmpty());

    // A folder in the file's place cannot be replaced: the write fails and the folder stays.
    const QString taken = dir.filePath(QStringLiteral("taken.zge"));
    ASSERT_TRUE(QDir().mkdir(taken));
    error.clear();
    EXPECT_FALSE(PickListExportFile::WriteText(taken, text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(taken).isDir());
}
