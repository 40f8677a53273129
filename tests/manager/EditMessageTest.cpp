/*
 * Drives the message dialog through its own widgets by typing, pasting and clicking, then checks
 * the text it keeps, the count label and the text handed back. Checks that need only the widgets
 * build the form directly. Checks of the result go through the static Execute, which runs the
 * dialog to its end, so the script that works the dialog has to be registered before the call.
 * Each paste takes its text from the application clipboard, which is set just before it.
 */
#include "manager/TfrmEditMessage.h"

#include "testkit/ScriptedPrompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

TEST(EditMessage, CaretsAreDiscardedTypedOrPastedAndBlanksCannotBeConfirmed)
{
    TfrmEditMessage form;
    QPlainTextEdit *memo = form.memMessage;
    EXPECT_FALSE(form.cmdOK->isEnabled());
    QTest::keyClicks(memo, QStringLiteral("a^b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("^x^y"));
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abxy"));
    // The caret stays where the text went in.
    QTest::keyClicks(memo, QStringLiteral("z"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abxyz"));
    EXPECT_TRUE(form.cmdOK->isEnabled());
    // The typed text had enabled the button, so this also shows that it is turned off again once
    // only spaces, a tab and a line break are left.
    memo->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

TEST(EditMessage, OkReturnsTheLinesJoinedByCrLfAndCancelLeavesTheText)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [](QDialog &form) {
        auto &dialog = static_cast<TfrmEditMessage &>(form);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Caption"));
        // The second line is not in the text passed to Execute below; the dialog adds it. The tags
        // must show as typed, hence the check for plain text that follows.
        EXPECT_EQ(dialog.lblInformation->text(), QStringLiteral("Some <b>info</b>\nClick OK to proceed or Cancel to abort."));
        EXPECT_EQ(dialog.lblInformation->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.memMessage->toPlainText(), QStringLiteral("start"));
        dialog.memMessage->setPlainText(QStringLiteral("one\ntwo"));
        dialog.cmdOK->click();
    });
    QString text = QStringLiteral("start");
    EXPECT_TRUE(TfrmEditMessage::Execute(QStringLiteral("Caption"), QStringLiteral("Some <b>info</b>"), text));
    EXPECT_EQ(text, QStringLiteral("one\r\ntwo"));

    // Both ways out must return false and leave text alone. The value expected is the one the OK
    // run above stored, so this part relies on that run coming first.
    for (const char *how : {"cancel", "close"}) {
        SCOPED_TRACE(how);
        prompts.onForm(QStringLiteral("TfrmEditMessage"), [how](QDialog &form) {
            auto &dialog = static_cast<TfrmEditMessage &>(form);
            dialog.memMessage->setPlainText(QStringLiteral("changed"));
            if (QByteArray(how) == "cancel")
                dialog.cmdCancel->click();
            else
                dialog.close();
        });
        EXPECT_FALSE(TfrmEditMessage::Execute(QStringLiteral("Caption"), QStringLiteral("Info"), text));
        EXPECT_EQ(text, QStringLiteral("one\r\ntwo"));
    }
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// The limit is said as the message is typed or pasted, and what does not fit is left out
// there and then, never cut later behind the user's back.
TEST(EditMessage, TheLimitIsToldAsTheUserTypesOrPastes)
{
    const int limit = TfrmEditMessage::kMaxLength;
    const struct
    {
        const char *name;
        QString before;   // in the box first, the cursor at its end
        QString pasted;
        QString expected; // the message as it stands afterwards
        // Characters of the paste that found no room, with a line break counted once. The last row
        // pastes 200 and keeps 83 * 2 + 1 = 167, so 33 are left out; at two characters a break,
        // those 167 come to 83 * 3 + 1 = 250, the limit.
        int leftOut;
    } rows[] = {
        {"a paste that fits", QString(), QString(100, u'a'), QString(100, u'a'), 0},
        {"a 300-character paste", QString(), QString(300, u'b'), QString(limit, u'b'), 50},
        {"a paste after typed text", QStringLiteral("Dear all: "), QString(300, u'c'),
         QStringLiteral("Dear all: ") + QString(limit - 10, u'c'), 60},
        // A line break is sent as two characters.
        {"line breaks count twice", QString(), QStringLiteral("x\n").repeated(100),
         QStringLiteral("x\n").repeated(83) + u'x', 33},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmEditMessage form;
        form.memMessage->setPlainText(row.before);
        form.memMessage->moveCursor(QTextCursor::End);
        // The plain size serves as the count because no starting text has a line break in it.
        EXPECT_EQ(form.lblCount->text(), QStringLiteral("%1 of %2 characters").arg(row.before.size()).arg(limit));
        QGuiApplication::clipboard()->setText(row.pasted);
        form.memMessage->paste();
        EXPECT_EQ(form.memMessage->toPlainText(), row.expected);
        EXPECT_LE(form.messageText().size(), limit);
        QString count = QStringLiteral("%1 of %2 characters").arg(form.messageText().size()).arg(limit);
        if (row.leftOut > 0)
            count += QStringLiteral(": no more fit, %1 left out").arg(row.leftOut);
        EXPECT_EQ(form.lblCount->text(), count);
    }

    // Typing at the limit adds nothing, and says so; what is there is sent whole.
    zv::testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmEditMessage &>(form);
        dialog.memMessage->setPlainText(QString(limit - 1, u'd'));
        dialog.memMessage->moveCursor(QTextCursor::End);
        // One place is free: with a limit of 250 the box holds 249, so "e" fits and "f" is the one
        // left out.
        QTest::keyClicks(dialog.memMessage, QStringLiteral("ef"));
        EXPECT_EQ(dialog.lblCount->text(), QStringLiteral("%1 of %1 characters: no more fit, 1 left out").arg(limit));
        dialog.cmdOK->click();
    });
    QString text;
    EXPECT_TRUE(TfrmEditMessage::Execute(QStringLiteral("Send Message"), QStringLiteral("Info"), text));
    EXPECT_EQ(text, QString(limit - 1, u'd') + u'e');
}

} // namespace
} // namespace zvManager::test
