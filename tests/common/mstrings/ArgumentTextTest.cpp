#include "common/mstrings/ArgumentText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

TEST(ArgumentText, SanitiserDropsCaretsAndFlattensLineBreaks)
{
    EXPECT_EQ(SanitizeArgumentText(QStringLiteral("a^b\r\nc\nd")), QStringLiteral("a b  c d"));
    EXPECT_TRUE(IsArgumentTextClean(QStringLiteral("plain ~ text")));
    EXPECT_FALSE(IsArgumentTextClean(QStringLiteral("x^")));
}

TEST(ArgumentText, TypedAndPastedTextIsCleaned)
{
    QLineEdit line;
    guardArgumentText(&line);
    QTest::keyClicks(&line, QStringLiteral("a^b"));
    EXPECT_EQ(line.text(), QStringLiteral("ab"));
    line.insert(QStringLiteral("^^c"));
    EXPECT_EQ(line.text(), QStringLiteral("ab c"));

    QPlainTextEdit box;
    guardArgumentText(&box);
    box.insertPlainText(QStringLiteral("one^\ntwo"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("one two"));
    // The caret stays after what was pasted.
    box.clear();
    box.insertPlainText(QStringLiteral("AB\r\nCD"));
    box.insertPlainText(QStringLiteral("E"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("AB CDE"));
}

// The lines of a paste into a box of several lines join with one blank, whichever kind of
// line break ends them: the words stay words ("pipe" and "line" never read "pipeline").
TEST(ArgumentText, PastedLinesJoinWithOneBlank)
{
    const struct
    {
        const char *pasted;
        const char *kept;
    } rows[] = {
        {"pipe\nline", "pipe line"},       {"pipe\r\nline", "pipe line"}, {"pipe\n\n\nline", "pipe line"},
        {"pipe \nline", "pipe line"},      {"pipe\n line", "pipe line"},   {"\nfirst", "first"},
        {"last\n", "last "},               {"a\u2029b", "a b"},             {"one\ntwo\nthree", "one two three"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pasted);
        for (const bool rich : {false, true}) {
            QPlainTextEdit plain;
            QTextEdit richBox;
            if (rich) {
                guardArgumentText(&richBox);
                richBox.insertPlainText(QString::fromUtf8(row.pasted));
            } else {
                guardArgumentText(&plain);
                plain.insertPlainText(QString::fromUtf8(row.pasted));
            }
            EXPECT_EQ(rich ? richBox.toPlainText() : plain.toPlainText(), QString::fromUtf8(row.kept));
            EXPECT_EQ(rich ? richBox.textCursor().position() : plain.textCursor().position(), int(QString::fromUtf8(row.kept).size()));
        }
    }
}

TEST(ArgumentText, ACaretTakenOutFromBetweenBlanksLeavesOneBlank)
{
    struct Row
    {
        const char *typed;
        const char *kept;
        const char *pastedKept = nullptr; // when a paste keeps another text
    } rows[] = {
        {"Walk daily ^ 30 mins", "Walk daily 30 mins"},
        {"Walk daily ^^ 30 mins", "Walk daily 30 mins"},
        {"daily ^30", "daily 30"},
        {"daily^ 30", "daily 30"},
        {"daily^30", "daily30", "daily 30"}, // typed, the "^" ended the text
        {"daily  30", "daily  30"}, // the user's own blanks stay
        {"daily ^", "daily "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        const QString typed = QString::fromLatin1(row.typed);
        QLineEdit line;
        guardArgumentText(&line);
        QTest::keyClicks(&line, typed);
        EXPECT_EQ(line.text(), QString::fromLatin1(row.kept)) << "typed in a line";
        QPlainTextEdit box;
        guardArgumentText(&box);
        QTest::keyClicks(&box, typed);
        EXPECT_EQ(box.toPlainText(), QString::fromLatin1(row.kept)) << "typed in a box of lines";
        // Pasted whole, and sent.
        QLineEdit pasted;
        guardArgumentText(&pasted);
        pasted.insert(typed);
        const QString pastedKept = QString::fromLatin1(row.pastedKept ? row.pastedKept : row.kept);
        EXPECT_EQ(pasted.text(), pastedKept) << "pasted";
        EXPECT_EQ(SanitizeArgumentText(typed), pastedKept);
    }
    // A blank typed elsewhere after the caret went stays.
    QLineEdit line;
    guardArgumentText(&line);
    QTest::keyClicks(&line, QStringLiteral("a ^b"));
    line.setCursorPosition(1);
    QTest::keyClicks(&line, QStringLiteral(" "));
    EXPECT_EQ(line.text(), QStringLiteral("a  b"));
}

// A "^" taken out from between two words leaves a blank where it stood, so the words stay
// words ("Corner^Pharmacy" never reads "CornerPharmacy"), in every box that takes it out and in
// the text sent; the caret stays after what was pasted.
TEST(ArgumentText, ACaretBetweenWordsLeavesABlank)
{
    const struct
    {
        const char *pasted;
        const char *kept;
    } rows[] = {
        {"Corner^Pharmacy", "Corner Pharmacy"},
        {"Smith^John^A", "Smith John A"},
        {"a^^b", "a b"},         // one blank for a run
        {"a ^b", "a b"},         // none beside a blank
        {"a^ b", "a b"},
        {"^lead", "lead"},       // nor at either end
        {"trail^", "trail"},
        {"x^,y", "x ,y"},        // a sign is a word's too
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pasted);
        const QString pasted = QString::fromLatin1(row.pasted);
        const QString kept = QString::fromLatin1(row.kept);
        QLineEdit line;
        guardArgumentText(&line);
        line.insert(pasted);
        EXPECT_EQ(line.text(), kept) << "a line";
        EXPECT_EQ(line.cursorPosition(), int(kept.size()));
        QLineEdit printable;
        printable.setValidator(new PrintableArgumentValidator(&printable));
        printable.insert(pasted);
        EXPECT_EQ(printable.text(), kept) << "a printable name";
        EXPECT_EQ(printable.cursorPosition(), int(kept.size()));
        QPlainTextEdit box;
        guardArgumentText(&box);
        box.insertPlainText(pasted);
        EXPECT_EQ(box.toPlainText(), kept) << "a box of lines";
        EXPECT_EQ(box.textCursor().position(), int(kept.size()));
        EXPECT_EQ(SanitizeArgumentText(pasted), kept) << "sent";
        EXPECT_EQ(PrintableArgumentText(pasted), kept) << "sent as a name";
    }
    // Typed between two words, it parts them, the caret after the blank.
    QLineEdit line;
    guardArgumentText(&line);
    line.setText(QStringLiteral("lefteye"));
    line.setCursorPosition(4);
    QTest::keyClicks(&line, QStringLiteral("^"));
    EXPECT_EQ(line.text(), QStringLiteral("left eye"));
    EXPECT_EQ(line.cursorPosition(), 5);
}

// A name box takes line breaks and tabs out as it takes a "^": from between two words they
// leave a blank; a letter it cannot hold is dropped without one.
TEST(ArgumentText, ANameKeepsThePastedWordsApart)
{
    const struct
    {
        const char16_t *pasted;
        const char *kept;
    } rows[] = {
        {u"Night^time\r\nasthma", "Night time asthma"},
        {u"A\tB", "A B"},
        {u"one\n\ntwo", "one two"},
        {u"end\r\n", "end"},
        {u"line \nnext", "line next"},
        {u"Caf\u00e9 au lait", "Caf au lait"},
    };
    for (const auto &row : rows) {
        const QString pasted = QString::fromUtf16(row.pasted);
        SCOPED_TRACE(pasted.toStdString());
        const QString kept = QString::fromLatin1(row.kept);
        QLineEdit printable;
        printable.setValidator(new PrintableArgumentValidator(&printable));
        printable.insert(pasted);
        EXPECT_EQ(printable.text(), kept);
        EXPECT_EQ(printable.cursorPosition(), int(kept.size()));
        EXPECT_EQ(PrintableArgumentText(pasted), kept);
    }
}
