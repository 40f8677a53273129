#include "../FormsFixture.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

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
        {"one^\ntwo", "one two"},            {"x ^\ny", "x y"},            {"Corner^Pharmacy", "Corner Pharmacy"},
        {"a^^b", "a b"},                     {"a^ b", "a b"},               {"trail^", "trail"},
        {"a^\u00e9b", "a b"},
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

// A "^" (or another character a box cannot hold) typed or pasted into a clinical box never
// vanishes without a word: the box says so in a tip under it, in the suite's words, the same in
// a comment box, a lookup box and a narrative box; what it keeps is the text without it.
TEST_F(PrintableText, ACharacterTheBoxCannotHoldIsNamedInATip)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *comment = new QPlainTextEdit(&window);
    modShared::keepPrintable(comment);
    auto *lookup = new QLineEdit(&window);
    new modShared::LookupBox(lookup, nullptr, [] { return true; });
    auto *narrative = new QPlainTextEdit(&window);
    modShared::guardArgumentText(narrative);
    for (QWidget *box : {static_cast<QWidget *>(comment), static_cast<QWidget *>(lookup), static_cast<QWidget *>(narrative)})
        layout->addWidget(box);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QString caret = QStringLiteral("The character \"^\" cannot be used here and was removed.");
    const auto typeInto = [](QWidget *box, const QString &text) { QTest::keyClicks(box, text); };
    const auto pasteInto = [](QWidget *box, const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->paste();
        else
            static_cast<QPlainTextEdit *>(box)->paste();
    };
    const auto textOf = [](QWidget *box) {
        auto *line = qobject_cast<QLineEdit *>(box);
        return line ? line->text() : static_cast<QPlainTextEdit *>(box)->toPlainText();
    };
    const struct
    {
        const char *name;
        QWidget *box;
        std::function<void(QWidget *, const QString &)> enter;
        QString entered;
        QString kept;
        QString told; // "" for no word
    } rows[] = {
        {"a comment, typed", comment, typeInto, QStringLiteral("left^eye"), QStringLiteral("lefteye"), caret},
        {"a comment, pasted", comment, pasteInto, QStringLiteral("left^eye"), QStringLiteral("left eye"), caret},
        {"a comment, a letter it cannot hold", comment, pasteInto, QStringLiteral("caf\u00e9"), QStringLiteral("caf"),
         QStringLiteral("The character \"\u00e9\" cannot be used here and was removed.")},
        {"a comment, clean", comment, typeInto, QStringLiteral("left eye"), QStringLiteral("left eye"), QString()},
        {"a lookup box, typed", lookup, typeInto, QStringLiteral("left^eye"), QStringLiteral("lefteye"), caret},
        {"a lookup box, pasted", lookup, pasteInto, QStringLiteral("left^eye"), QStringLiteral("left eye"), caret},
        {"a narrative, typed", narrative, typeInto, QStringLiteral("left^eye"), QStringLiteral("lefteye"), caret},
        {"a narrative, pasted lines", narrative, pasteInto, QStringLiteral("left\neye"), QStringLiteral("left eye"), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (auto *line = qobject_cast<QLineEdit *>(row.box))
            line->clear();
        else
            static_cast<QPlainTextEdit *>(row.box)->clear();
        row.box->setFocus();
        ASSERT_TRUE(row.box->hasFocus());
        QToolTip::showText(QPoint(0, 0), QStringLiteral("before"), &window);
        row.enter(row.box, row.entered);
        EXPECT_EQ(textOf(row.box), row.kept);
        EXPECT_EQ(QToolTip::text(), row.told.isEmpty() ? QStringLiteral("before") : row.told);
    }
    QToolTip::hideText();
}
