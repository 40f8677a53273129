#include "manager/TfrmEditMessage.h"

#include "testkit/ScriptedPrompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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
    memo->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

TEST(EditMessage, OkReturnsTheLinesJoinedByCrLfAndCancelLeavesTheText)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("TfrmEditMessage"), [](QDialog &form) {
        auto &dialog = static_cast<TfrmEditMessage &>(form);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(dialog.lblInformation->text(), QStringLiteral("Some <b>info</b>\nClick OK to proceed or Cancel to abort."));
        EXPECT_EQ(dialog.lblInformation->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.memMessage->toPlainText(), QStringLiteral("start"));
        dialog.memMessage->setPlainText(QStringLiteral("one\ntwo"));
        dialog.cmdOK->click();
    });
    QString text = QStringLiteral("start");
    EXPECT_TRUE(TfrmEditMessage::Execute(QStringLiteral("Caption"), QStringLiteral("Some <b>info</b>"), text));
    EXPECT_EQ(text, QStringLiteral("one\r\ntwo"));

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

} // namespace
} // namespace zvManager::test
