/*
 * Checks how an ObjectRegistration is written to a file and read back. A full sample record is
 * written and compared byte for byte with a golden file, then read back and compared as a value,
 * so the sample and the golden file must change together. Two further tests give the writer lists
 * with gaps and the reader a hand-written file, to fix which entries are dropped and where a
 * numbered list ends.
 */
#include "manager/ObjectRegistrationFile.h"
#include "testkit/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

using zv::testkit::writeFile;

// Gives an empty array for a file that cannot be opened as well as for an empty one, which is why
// the golden test asserts non-empty bytes before it compares.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ObjectRegistration sample()
{
    ObjectRegistration r;
    r.progId = QStringLiteral("zvPatPhoto.PatientPhoto");
    r.clsid = QStringLiteral("{0B7A5C2E-93D4-4F61-8E2B-5A6C7D8E9F01}");
    r.source = QStringLiteral("zvPatPhoto.ocx");
    r.version = QStringLiteral("1.4.2.0");
    r.height = QStringLiteral("120");
    r.width = QStringLiteral("100");
    r.name = QStringLiteral("Patient photo");
    r.multiple = true;
    r.sideBySide = true;
    r.propSave = {QStringLiteral("ShowBorder=BOOL"), QStringLiteral("Caption=TEXT")};
    r.propInit = {QStringLiteral("ShowBorder=1")};
    r.required = {QStringLiteral("zvCommon20.dll;2.1.0.4 -r"), QStringLiteral("zvPhoto.res")};
    r.aliases = {QStringLiteral("PatientPhoto")};
    r.keys = {QStringLiteral("TAV PROVIDER")};
    r.uses = {QStringLiteral("zvDate.zvDates")};
    r.categories = {QStringLiteral("Clinical"), QStringLiteral("Imaging")};
    r.readme = {QString(), QStringLiteral("Shows the patient's photograph."), QStringLiteral("  indented \"quoted\" "),
                QStringLiteral("\"wholly quoted\"")};
    r.technical = {QStringLiteral("Photos come from the imaging server.")};
    return r;
}

TEST(ObjectRegistrationFile, TheWrittenFileMatchesTheGoldenFileByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.zor"));
    // Older content is put there first: had the write merged with it or appended to it, STALE=1
    // would show up in the comparison.
    writeFile(path, "[OLD SECTION]\nSTALE=1\n");
    sample().write(path);
    const QByteArray golden = fileBytes(QStringLiteral(ZV_MANAGER_TEST_DATA "/ObjectRegistration.zor"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(fileBytes(path), golden);
}

TEST(ObjectRegistrationFile, ReadingBackGivesWhatWasWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.zor"));
    const ObjectRegistration written = sample();
    written.write(path);
    const ObjectRegistration read = ObjectRegistration::read(path);
    EXPECT_EQ(read, written);
    // The golden file is read as well, because a writer and a reader that err in the same way
    // would still agree with each other.
    EXPECT_EQ(ObjectRegistration::read(QStringLiteral(ZV_MANAGER_TEST_DATA "/ObjectRegistration.zor")), written);
}

TEST(ObjectRegistrationFile, ListsAreTrimmedAndNumberedWithoutGaps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gaps.zor"));
    ObjectRegistration r;
    r.progId = QStringLiteral("A.B");
    r.required = {QStringLiteral(" first.dll "), QString(), QStringLiteral("second.dll")};
    r.readme = {QStringLiteral(" lead"), QStringLiteral("body"), QString(), QString()};
    r.write(path);
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.contains("REQUIRED1=first.dll\nREQUIRED2=second.dll\n"));
    EXPECT_FALSE(bytes.contains("REQUIRED3"));
    const ObjectRegistration read = ObjectRegistration::read(path);
    EXPECT_EQ(read.required, (QStringList{QStringLiteral("first.dll"), QStringLiteral("second.dll")}));
    // The leading blank survives; the empty lines at the end do not.
    EXPECT_EQ(read.readme, (QStringList{QStringLiteral(" lead"), QStringLiteral("body")}));
}

TEST(ObjectRegistrationFile, ReadingStopsAtTheFirstMissingNumberAndIgnoresUnknownKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.zor"));
    // The text departs from the usual form on purpose: CRLF line ends, a mixed-case section name
    // and a lowercase key. KEYS2 is absent, so KEYS3 is not read; USES2 holds four backslashes,
    // which end that list, so USES3 is not read either.
    writeFile(path, "[Zovanti Object Registration]\r\nprogid=X.Y\r\nKEYS1=ONE\r\nKEYS3=THREE\r\nMULTIPLE=2\r\n"
                    "DISABLED=YES\r\nHIDDEN=0\r\nUSES1=A.B\r\nUSES2=\\\\\\\\\r\nUSES3=C.D\r\nSOMETHING=else\r\n"
                    "[README]\r\n1=\"  quoted  \"\r\n2=\r\n");
    const ObjectRegistration r = ObjectRegistration::read(path);
    EXPECT_EQ(r.progId, QStringLiteral("X.Y"));
    EXPECT_EQ(r.keys, QStringList{QStringLiteral("ONE")});
    EXPECT_EQ(r.uses, QStringList{QStringLiteral("A.B")});
    EXPECT_TRUE(r.multiple);  // any number but 0
    EXPECT_FALSE(r.disabled); // not a number
    EXPECT_FALSE(r.hidden);
    EXPECT_FALSE(r.service);  // missing
    EXPECT_EQ(r.readme, QStringList{QStringLiteral("  quoted  ")});
    EXPECT_TRUE(ObjectRegistration::read(dir.filePath(QStringLiteral("missing.zor"))).progId.isEmpty());
}

} // namespace
} // namespace zvManager::test
