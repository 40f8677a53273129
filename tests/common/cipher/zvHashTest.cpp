/*
 * Checks Encrypt and Decrypt both as a round trip and against a separate translation written here.
 * An enciphered text is one index character, the translated body and a second index character;
 * each index is a character code less 32 and picks one of twenty alphabets. Encrypt draws the
 * indexes anew, so the tests read them from the result or build a text with known ones. The last
 * test installs another table and puts the shipped one back.
 */
#include "common/cipher/zvHash.h"

#include "common/cipher/CipherTable.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Codes 0 to 255 include NUL, the control characters and the blank, so the round trip covers
// characters both inside and outside the alphabets.
QString allCharacters()
{
    QString text;
    for (int c = 0; c < 256; ++c)
        text += QChar(char16_t(c));
    return text;
}

// A character found in one alphabet is replaced by the one at the same position in the other, and
// one not found is kept. Both alphabets must have the same length, or the position could lie
// beyond the end of the second.
QString translate(const QString &text, const QString &from, const QString &to)
{
    QString out;
    for (QChar c : text) {
        const qsizetype p = from.indexOf(c);
        out += p < 0 ? c : to[p];
    }
    return out;
}

} // namespace

TEST(zvHash, RoundTripsEveryCharacterAndFramesTheTextWithTwoIndexes)
{
    const QString text = allCharacters() + QStringLiteral("Zugang \u20AC \U0001F600");
    QSet<QString> seen;
    for (int n = 0; n < 200; ++n) {
        const QString e = zv::Encrypt(text);
        // Sizes count UTF-16 units: the last character of the text takes two, and both must
        // survive. The 2 added here are the index characters.
        ASSERT_EQ(e.size(), text.size() + 2);
        const int i = e.front().unicode() - 32;
        const int j = e.back().unicode() - 32;
        ASSERT_TRUE(i >= 0 && i < 20 && j >= 0 && j < 20) << i << " " << j;
        // Equal indexes would translate an alphabet into itself and leave the text readable.
        ASSERT_NE(i, j);
        ASSERT_EQ(zv::Decrypt(e), text);
        seen << e;
    }
    // The alphabets are drawn afresh for every call.
    EXPECT_GT(seen.size(), 1);
}

TEST(zvHash, TranslatesFromTheFirstIndexAlphabetToTheLastAndLeavesOtherCharacters)
{
    const QStringList table = zv::cipher::table();
    const QString plain = QStringLiteral("Verify-Code 12!\t\x01\xe9");
    const QString body = translate(plain, table[4], table[17]);
    // Index 4 is written as code 36, a dollar sign, and 17 as code 49, the digit 1. Decrypt has to
    // translate back from alphabet 17 to alphabet 4.
    const QString e = QChar(char16_t(32 + 4)) + body + QChar(char16_t(32 + 17));
    EXPECT_EQ(zv::Decrypt(e), plain);
    // Characters outside the alphabets travel as they are.
    EXPECT_TRUE(body.endsWith(QStringLiteral("\t\x01\xe9")));
    EXPECT_EQ(body.indexOf(QLatin1Char(' ')), plain.indexOf(QLatin1Char(' ')));

    const QString control = QStringLiteral("\x01\x02\r\n\x7f");
    const QString enciphered = zv::Encrypt(control);
    // None of these five characters is in an alphabet, so they appear unchanged between the two
    // index characters.
    EXPECT_EQ(enciphered.mid(1, control.size()), control);
}

TEST(zvHash, DecryptRejectsTextsWithoutIndexCharacters)
{
    EXPECT_EQ(zv::Decrypt(QString()), QString());
    // An empty text is accepted and gives a value, unlike the single character below, which cannot
    // hold two indexes.
    ASSERT_TRUE(zv::tryDecrypt(QString()).has_value());

    // The limits are tested closely: the digit 4 has code 52 and gives 20, one past the last
    // index, and code 31 gives -1. 0x2020 would pass as a blank if cut to its low byte, so the
    // full code has to be compared. The split literal keeps the letters abc from being read as
    // part of the hex escape.
    struct Row
    {
        const char *name;
        QString text;
    } rows[] = {
        {"one character", QStringLiteral("#")},
        {"first beyond 19", QStringLiteral("4abc#")},
        {"last beyond 19", QStringLiteral("#abc4")},
        {"first below 32", QStringLiteral("\x1f" "abc#")},
        {"last a letter", QStringLiteral("#abcz")},
        {"first far beyond", QString(QChar(char16_t(0x2020))) + QStringLiteral("abc#")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // tryDecrypt tells a rejected text from an empty one; Decrypt returns an empty string for
        // both.
        EXPECT_FALSE(zv::tryDecrypt(row.text).has_value());
        EXPECT_EQ(zv::Decrypt(row.text), QString());
    }
    // The two index characters alone stand for an empty text.
    EXPECT_EQ(zv::tryDecrypt(QStringLiteral(" 3")), QString());
}

TEST(zvHash, UsesTheInstalledTable)
{
    QTemporaryDir dir;
    QStringList installed = zv::cipher::defaultTable();
    // Reversing twenty lines moves every one of them, so an index picks a different alphabet than
    // it does in the shipped table.
    std::reverse(installed.begin(), installed.end());
    const QString file = dir.filePath(QStringLiteral("table.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString &line : installed)
            f.write(line.toLatin1() + '\n');
    }
    qputenv(zv::cipher::TableVariable, file.toLocal8Bit());
    zv::cipher::reloadTable();

    const QString plain = QStringLiteral("ACCESS;CODE");
    const QString e = zv::Encrypt(plain);
    const int i = e.front().unicode() - 32;
    const int j = e.back().unicode() - 32;
    // The expected body comes from the installed lines, so this fails if Encrypt still used the
    // shipped table; the round trip below would succeed with either.
    EXPECT_EQ(e.mid(1, plain.size()), translate(plain, installed[i], installed[j]));
    EXPECT_EQ(zv::Decrypt(e), plain);

    // The variable and the loaded table outlive this test, so both are put back for those that
    // follow in the same process.
    qunsetenv(zv::cipher::TableVariable);
    zv::cipher::reloadTable();
}
