/*
 * Runs TfrmInputDialog the way a user would. ScriptedPrompts calls the handler registered for the
 * form while Execute has it open; the handler types into the edit and clicks a button. Execute
 * then tells whether OK was chosen, and only in that case does the typed text replace the caller's
 * value.
 */
#include "common/dialogs/InputDialog.h"

#include "testkit/ScriptedPrompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

TEST(TfrmInputDialog, KeyFilterKeepsOrDropsTheCharacterSet)
{
    // The flag decides what the character set means: true keeps only its characters, false drops
    // them. An empty set filters nothing, even with the flag at true.
    struct Row
    {
        const char *name;
        QString chars;
        bool allowOnly;
        QString typed;
        QString expected;
    } rows[] = {
        {"digits only", QStringLiteral("0123456789"), true, QStringLiteral("a1b2"), QStringLiteral("12")},
        {"no digits", QStringLiteral("0123456789"), false, QStringLiteral("a1b2"), QStringLiteral("ab")},
        {"no filter", QString(), true, QStringLiteral("a1^"), QStringLiteral("a1^")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        testkit::ScriptedPrompts prompts;
        // Registered before Execute, which returns only after the form has been closed.
        prompts.onForm(QStringLiteral("frmInputDialog"), [&](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Caption"));
            auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edtValue"));
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, row.typed);
            EXPECT_EQ(edit->text(), row.expected);
            QTest::keyClick(edit, Qt::Key_Backspace); // always passes
            form.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        QString value = QStringLiteral("start");
        EXPECT_TRUE(TfrmInputDialog::Execute(value, QStringLiteral("Caption"), QStringLiteral("Prompt"), 0, row.chars,
                                             row.allowOnly));
        // The Backspace in the handler took the last character, so the typed 12 comes back as 1.
        EXPECT_EQ(value, row.expected.chopped(1));
    }
}

TEST(TfrmInputDialog, CancelLeavesTheValue)
{
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmInputDialog"), [](QDialog &form) {
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edtValue"));
        EXPECT_EQ(edit->text(), QStringLiteral("keep"));
        // The fourth argument of Execute arrives as the edit's length limit; the start value is
        // exactly four characters and fits uncut.
        EXPECT_EQ(edit->maxLength(), 4);
        // Changed before cancelling, so an unchanged value shows that the edit's text was not
        // copied back.
        edit->setText(QStringLiteral("gone"));
        form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    QString value = QStringLiteral("keep");
    EXPECT_FALSE(TfrmInputDialog::Execute(value, QStringLiteral("C"), QStringLiteral("P"), 4));
    EXPECT_EQ(value, QStringLiteral("keep"));
}
