/*
 * Checks the table behind the cipher: its shape, the parser that accepts or rejects a file, and
 * the choice between the shipped table and an installed one. The broken inputs are made by
 * altering the shipped table in one respect at a time, so a rejection points to one rule. The last
 * test changes the process environment and the loaded table, and restores both at its end.
 */
#include "common/cipher/CipherTable.h"

#include "platform/Error.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A line end follows each line, the last one included; the parser tests rely on that when they
// chop the final character or put two results together.
QByteArray tableBytes(const QStringList &table, const char *lineEnd = "\n")
{
    QByteArray out;
    for (const QString &line : table)
        out += line.toLatin1() + lineEnd;
    return out;
}

} // namespace

TEST(CipherTable, ShippedTableHoldsTwentyDistinctArrangements)
{
    const QStringList table = zv::cipher::defaultTable();
    ASSERT_EQ(table.size(), 20);
    EXPECT_TRUE(zv::cipher::isValidTable(table));
    EXPECT_EQ(QSet<QString>(table.begin(), table.end()).size(), 20);
    for (const QString &line : table) {
        // 94 is the number of printable ASCII characters from 33 to 126, that is, without the
        // blank.
        EXPECT_EQ(line.size(), 94);
        EXPECT_FALSE(line.contains(QLatin1Char(' ')));
    }
}

TEST(CipherTable, ParsesOnlyTwentyArrangementsOfThePrintableCharacters)
{
    const QStringList good = zv::cipher::defaultTable();
    QStringList duplicate = good;
    // The line keeps its length of 94, but one character now occurs twice and another is missing,
    // so a check of length alone would let it pass.
    duplicate[3][10] = duplicate[3][11];
    QStringList shortLine = good;
    shortLine[0].chop(1);
    QStringList withBlank = good;
    withBlank[5][0] = QLatin1Char(' ');
    QStringList withTilde = good;
    withTilde[7] += QLatin1Char('~');

    // Line ends may be LF or CR-LF, and the last may be missing. The number of lines is strict:
    // the row with a blank line between has twenty good arrangements but is still rejected, as the
    // blank line is not skipped.
    struct Row
    {
        const char *name;
        QByteArray data;
        bool valid;
    } rows[] = {
        {"as shipped", tableBytes(good), true},
        {"CR-LF line ends", tableBytes(good, "\r\n"), true},
        {"no final line break", tableBytes(good).chopped(1), true},
        {"nineteen lines", tableBytes(good.mid(0, 19)), false},
        {"twenty-one lines", tableBytes(good + QStringList{good.first()}), false},
        {"a character twice", tableBytes(duplicate), false},
        {"a line one short", tableBytes(shortLine), false},
        {"a blank in a line", tableBytes(withBlank), false},
        {"a line one long", tableBytes(withTilde), false},
        {"a blank line between", tableBytes(good.mid(0, 10)) + "\n" + tableBytes(good.mid(10)), false},
        {"empty", QByteArray(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const QStringList parsed = zv::cipher::parseTable(row.data, &error);
        if (row.valid) {
            EXPECT_EQ(parsed, good);
        } else {
            // A failed parse returns an empty list and a reason, never the good lines alone.
            EXPECT_TRUE(parsed.isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(CipherTable, InstallationFileNamedByTheSettingReplacesTheShippedTable)
{
    QTemporaryDir dir;
    QStringList installed = zv::cipher::defaultTable();
    // Moving the first line to the end keeps the table valid but changes its order, so comparing
    // lists tells which of the two is in use.
    std::rotate(installed.begin(), installed.begin() + 1, installed.end());
    const QString goodFile = dir.filePath(QStringLiteral("good.txt"));
    const QString badFile = dir.filePath(QStringLiteral("bad.txt"));
    {
        // Both files are closed at the end of this block, so their contents are written out before
        // the table is loaded from them.
        QFile f(goodFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tableBytes(installed));
        QFile b(badFile);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("not a table\n");
    }

    qputenv(zv::cipher::TableVariable, goodFile.toLocal8Bit());
    // The changes to the variable in this test are each followed by a reload, so that the next
    // look at the table goes by the new value.
    zv::cipher::reloadTable();
    EXPECT_EQ(zv::cipher::table(), installed);

    // The variable wins over a file the settings name.
    zv::cipher::setTableFile(badFile, QStringLiteral("a setting"));
    // The setting names the bad file, so if it took precedence the next line would throw instead
    // of returning the installed table.
    EXPECT_EQ(zv::cipher::tableFile(), goodFile);
    EXPECT_EQ(zv::cipher::table(), installed);
    zv::cipher::setTableFile(QString());

    // A named file that is no table, or none at all, is an error naming it: never the
    // shipped table in its place.
    for (const QString &file : {badFile, dir.filePath(QStringLiteral("missing.txt"))}) {
        SCOPED_TRACE(file.toStdString());
        qputenv(zv::cipher::TableVariable, file.toLocal8Bit());
        zv::cipher::reloadTable();
        // The same failure is seen in two ways: as a text that names the file and the variable,
        // and as an exception when the table is asked for.
        const QString error = zv::cipher::tableError();
        EXPECT_TRUE(error.startsWith(QStringLiteral("The cipher table ") + file + QStringLiteral(" (named by ZV_CIPHER_TABLE) cannot be used: ")))
            << error.toStdString();
        EXPECT_THROW(zv::cipher::table(), zv::Error);
    }

    // The environment belongs to the whole process, so without this later tests would still be
    // pointed at the missing file.
    qunsetenv(zv::cipher::TableVariable);
    zv::cipher::reloadTable();
    EXPECT_EQ(zv::cipher::tableError(), QString());
    EXPECT_EQ(zv::cipher::table(), zv::cipher::defaultTable());
}
