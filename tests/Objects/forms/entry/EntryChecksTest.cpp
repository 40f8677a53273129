/*
 * Checks the rules for a comment's size and for the length entry, loud and quiet. A loud check may
 * show a box and change the entry; a quiet one gives the same answer and does neither.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/EntryChecks.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zv;

using EntryChecks = FormsFixture;

TEST_F(EntryChecks, ACommentIsLongerThanOneCharacterAndAtMostItsLimit)
{
    // The limit comes from the caller and is itself allowed: 245 characters pass at 245, 201 fail
    // at 200. An empty comment passes, though a single character does not.
    struct Row
    {
        const char *name;
        QString text;
        int limit;
        const char *message; // null: passes
    } rows[] = {
        {"empty", QString(), 100, nullptr},
        {"one character", QStringLiteral("x"), 100, "Comment must be longer than 1 character."},
        {"two characters", QStringLiteral("xy"), 100, nullptr},
        {"at the limit", QString(245, u'c'), 245, nullptr},
        {"over the limit", QString(201, u'c'), 200, "Comment cannot be longer than 200 characters."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Queued for failing rows alone, as a passing one shows no box.
        if (row.message)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message));
        EXPECT_EQ(modShared::checkCommentLength(row.text, row.limit), row.message == nullptr);
        // Quiet tells the same without a box.
        EXPECT_EQ(modShared::checkCommentLength(row.text, row.limit, true), row.message == nullptr);
    }
}

TEST_F(EntryChecks, QuietChecksChangeNoBox)
{
    QPlainTextEdit comment;
    comment.setPlainText(QStringLiteral("x\r\n"));
    EXPECT_TRUE(modShared::checkEducationComment(&comment, true));
    // The edit itself turned \r\n into one \n. The quiet check leaves that break, which the loud
    // one at the end removes.
    EXPECT_EQ(comment.toPlainText(), QStringLiteral("x\n"));
    QLineEdit length;
    length.setText(QStringLiteral("ten"));
    EXPECT_FALSE(modShared::checkEducationLength(&length, true));
    EXPECT_EQ(length.text(), QStringLiteral("ten"));

    prompts.answer(ui::IDOK, QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
    // Runs after the quiet call because it clears the refused text.
    EXPECT_FALSE(modShared::checkEducationLength(&length));
    EXPECT_TRUE(length.text().isEmpty());
    EXPECT_TRUE(modShared::checkEducationComment(&comment));
    EXPECT_EQ(comment.toPlainText(), QStringLiteral("x"));
}
