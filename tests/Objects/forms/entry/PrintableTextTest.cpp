#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/PrintableText.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

using PrintableText = FormsFixture;

// The lines of a paste join with one blank, as the problem note's do: the words stay words
// ("pipe" and "line" never read "pipeline"), and a blank already beside the break is enough.
TEST_F(PrintableText, PastedLinesJoinWithOneBlank)
{
    const struct
    {
        const char *pasted;
        const char *kept;
    } rows[] = {
        {"pipe\nline", "pipe line"},         {"pipe\r\nline", "pipe line"},   {"pipe\n\n\nline", "pipe line"},
        {"pipe \nline", "pipe line"},        {"pipe\n line", "pipe line"},     {"\nfirst", "first"},
        {"last\n", "last "},                 {"a\u2029b", "a b"},               {"one\ntwo\nthree", "one two three"},
        {"one^\ntwo", "one two"},            {"x ^\ny", "x y"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pasted);
        QPlainTextEdit box;
        modShared::keepPrintable(&box);
        box.insertPlainText(QString::fromUtf8(row.pasted));
        const QString kept = QString::fromUtf8(row.kept);
        EXPECT_EQ(box.toPlainText(), kept);
        EXPECT_EQ(box.textCursor().position(), int(kept.size()));
    }
}

// Pasted into the middle of a comment, the caret stays after what was pasted.
TEST_F(PrintableText, APasteInTheMiddleKeepsTheCaretAfterIt)
{
    QPlainTextEdit box;
    modShared::keepPrintable(&box);
    box.setPlainText(QStringLiteral("left right"));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(5);
    box.setTextCursor(cursor);
    box.insertPlainText(QStringLiteral("\r\neye\r\n"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("left eye right"));
    EXPECT_EQ(box.textCursor().position(), 9);
}

// A typed Enter adds neither a line break nor a blank, and it stays in the box: no default
// button of the form is pressed by it.
TEST_F(PrintableText, ATypedEnterAddsNothing)
{
    QPlainTextEdit box;
    modShared::keepPrintable(&box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("left eye"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, QStringLiteral(", right"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("left eye, right"));
    // Pasted by the keys, the lines still join.
    QApplication::clipboard()->setText(QStringLiteral("\nand\r\nmore"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("left eye, right and more"));
}
