/*
 * Checks how super-bills are written to and read from tab-separated files, and how a bill's name
 * is proposed from a path. The file tests work in a temporary directory, on files that Write made
 * or that writeBytes laid down byte for byte. A refused file must give an error text and leave the
 * caller's list as it was.
 */
#include "Objects/tavItems/SuperBillFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KepTavItems;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The file closes, and so flushes, when it goes out of scope, which lets Read open it right
    // afterwards. A failed ASSERT here leaves only the helper, not the calling test.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SuperBillFile, EveryWrittenLineReadsBackWithItsElevenCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Well Child.zgs"));
    const QString assoc = QStringLiteral("7^DTAP^Immunization^1^0^1^0^44^1^^7\r\n250^V20.2^ICD Diagnosis^0^1^1^0^45^^^0\r\n");
    // The lines hold 7, 11 and 7 cells. A tab inside a narrative, quotes, and line breaks inside
    // the association cell would each split or spoil a naive tab-separated line, so they must
    // survive the round trip.
    const QList<QStringList> lines{
        {"Freq", "Narrative", "CPT", "CPT Name", "CPT ien", "Unit Chrg.", "ITEM ien"},
        {"4", "Well child\tvisit", "99392", "Prev Visit", "51", "$85.00", "301", "", "", "", assoc},
        {"0", "\"Quoted\" narrative", "90700", "Dtap", "52", "", "302"},
    };
    QString error;
    ASSERT_TRUE(SuperBillFile::Write(path, lines, &error)) << error.toStdString();

    QList<QStringList> read;
    ASSERT_TRUE(SuperBillFile::Read(path, read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 3);
    for (const QStringList &line : read)
        EXPECT_EQ(line.size(), 11);
    EXPECT_EQ(read[0].mid(0, 7), lines[0]);
    EXPECT_EQ(read[0].mid(7), (QStringList{"", "", "", ""}));
    EXPECT_EQ(read[1], lines[1]);
    EXPECT_EQ(read[1][10], assoc);
    EXPECT_EQ(read[2].mid(0, 7), lines[2]);
    EXPECT_TRUE(read[2][10].isEmpty());
}

TEST(SuperBillFile, ReadsPlainTabSeparatedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.zgs"));
    writeBytes(path, "Freq\tNarrative\tCPT\r\n3\tFlu shot\t90658\r\n");
    QList<QStringList> read;
    QString error;
    ASSERT_TRUE(SuperBillFile::Read(path, read, &error));
    ASSERT_EQ(read.size(), 2);
    // A plain line is not padded to 11 cells: it keeps the 3 it has.
    EXPECT_EQ(read[1], (QStringList{"3", "Flu shot", "90658"}));
}

TEST(SuperBillFile, RefusesFilesThatAreNoSuperBills)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"empty", ""},
        {"two cells on a line", "Freq\tNarrative\tCPT\n3\tFlu shot\n"},
        {"no tabs at all", "just some text\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        writeBytes(path, row.bytes);
        // Filled beforehand to show that a refusal does not touch the list.
        QList<QStringList> read{{"untouched"}};
        QString error;
        EXPECT_FALSE(SuperBillFile::Read(path, read, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read, (QList<QStringList>{{"untouched"}}));
    }
    QString error;
    QList<QStringList> read;
    EXPECT_FALSE(SuperBillFile::Read(dir.filePath(QStringLiteral("missing.zgs")), read, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SuperBillFile, ProposesTheFileNameInProperCase)
{
    // The name ends at a lower-case .zgs, whatever follows it. An upper-case .ZGS is not cut, only
    // lowered with the rest, and a letter after a hyphen stays small.
    struct Row
    {
        const char *file;
        const char *name;
    } rows[] = {
        {"C:\\My Documents\\Well Child.zgs", "Well Child"},
        {"/home/user/my bill.zgs.bak", "My Bill"},
        {"/home/user/URGENT CARE.ZGS", "Urgent Care.zgs"},
        {"bill", "Bill"},
        {"/tmp/well-child visit.zgs", "Well-child Visit"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(SuperBillFile::ProposedName(QString::fromLatin1(row.file)), QString::fromLatin1(row.name));
    }
}
