/*
 * Checks a message window that stays open while the caller goes on: how its text is trimmed and
 * fitted, where further windows are placed, and how Cancel ends it. Execute shows the window at
 * once, while Prepare leaves showing to ui::showModeless, so a button can be added first. A closed
 * window is deleted later through a posted event, so tests that close one follow it with a
 * QPointer and deliver that event themselves.
 */
#include "common/dialogs/ModelessDialog.h"

#include "platform/ui/Prompts.h"
#include "testkit/ScriptedPrompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace zv;

TEST(TfrmModelessDialog, NothingToShowGivesNothing)
{
    testkit::ScriptedPrompts prompts;
    // With neither caption nor text there is no window to own, so the caller has to expect a null
    // pointer.
    EXPECT_EQ(TfrmModelessDialog::Execute(QString(), QString()), nullptr);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST(TfrmModelessDialog, ShowsTheTextWithoutBlankLinesBelowOneEmptyLine)
{
    testkit::ScriptedPrompts prompts;
    QPointer<TfrmModelessDialog> w = TfrmModelessDialog::Execute(QStringLiteral("Reconnecting"),
                                                                 QStringLiteral("\r\n  \r\nAttempting...\r\n\r\n"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reconnecting"));
    // Blank lines at both ends are cut, also those holding only spaces, and a single empty line is
    // put above what remains.
    EXPECT_EQ(w->pnlMsg->text(), QStringLiteral("\nAttempting..."));
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, QStringLiteral("modeless"));
    // Read while the window is open and compared as a difference, so other open windows do not
    // disturb the check.
    const int open = TfrmModelessDialog::OpenCount();
    w->close();
    // No event loop runs here, so the pending deletion is delivered by hand; without this the
    // QPointer would still hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(TfrmModelessDialog::OpenCount(), open - 1);
}

TEST(TfrmModelessDialog, CaptionAloneIsTheMessage)
{
    testkit::ScriptedPrompts prompts;
    // This window is never closed by the test, so nothing else deletes it and the unique_ptr can
    // own it.
    std::unique_ptr<TfrmModelessDialog> w(TfrmModelessDialog::Execute(QStringLiteral("Only this"), QString()));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pnlMsg->text(), QStringLiteral("\nOnly this"));
}

TEST(TfrmModelessDialog, FurtherWindowsCascade)
{
    testkit::ScriptedPrompts prompts;
    std::unique_ptr<TfrmModelessDialog> a(TfrmModelessDialog::Execute(QStringLiteral("A"), QStringLiteral("one"), nullptr, true));
    std::unique_ptr<TfrmModelessDialog> b(TfrmModelessDialog::Execute(QStringLiteral("B"), QStringLiteral("two"), nullptr, true));
    // Each further window moves right and down by one title bar, which keeps the title of the one
    // beneath in view. Window a has to stay open while b is made.
    const int ch = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_EQ(b->pos() - a->pos(), QPoint(ch, ch));
}

// Every line keeps clear of both edges of the window, also after the text has grown.
TEST(TfrmModelessDialog, TheTextKeepsClearOfBothEdges)
{
    testkit::ScriptedPrompts prompts;
    const QString longer = QStringLiteral("Attempting to re-establish a connection to the host, a longer line...");
    std::unique_ptr<TfrmModelessDialog> w(
        TfrmModelessDialog::Prepare(QStringLiteral("Reconnecting"), QStringLiteral("Attempting...\nAttempt 1 of 21..."), nullptr, true));
    ASSERT_TRUE(w);
    // The empty entry stands for the text given to Prepare, left as it is; the second replaces it
    // with a longer line, so the margins are checked before and after growing.
    for (const QString &text : {QString(), longer}) {
        SCOPED_TRACE(text.toStdString());
        if (!text.isEmpty())
            w->SetMessage(text);
        const QFontMetrics fm(w->pnlMsg->font());
        int widest = 0;
        for (const QString &line : w->pnlMsg->text().split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const QRect panel = w->pnlMsg->geometry();
        EXPECT_GE(panel.left(), 12);
        // QRect::right is the last column inside the rectangle, so the window's own last column is
        // width less 1. In a window 400 wide, a panel ending at column 387 leaves 399 - 387 = 12.
        EXPECT_GE(w->width() - 1 - panel.right(), 12);
        EXPECT_LE(widest, panel.width());
    }
    // Set ZV_SNAPSHOT_DIR to look at the window with its Cancel.
    const QString dir = qEnvironmentVariable("ZV_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        std::unique_ptr<TfrmModelessDialog> notice(TfrmModelessDialog::Prepare(
            QStringLiteral("Reconnecting"), QStringLiteral("Attempting to re-establish a connection to the host...\nAttempt 1 of 21...")));
        notice->AddCancelButton();
        notice->SetMessage(QStringLiteral("Attempting to re-establish a connection to the host...\nAttempt 3 of 21..."));
        notice->grab().save(dir + QStringLiteral("/Reconnecting.png"));
    }
}

TEST(TfrmModelessDialog, ACancelButtonBelowTheTextRejectsTheWindow)
{
    testkit::ScriptedPrompts prompts;
    // Each way of leaving the window must end in the same single rejected signal, so a caller
    // needs to listen only for that.
    const struct
    {
        const char *name;
        std::function<void(TfrmModelessDialog &)> act;
    } ways[] = {
        {"the button", [](TfrmModelessDialog &w) { w.btnCancel->click(); }},
        {"Escape", [](TfrmModelessDialog &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the close box", [](TfrmModelessDialog &w) { w.close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        QPointer<TfrmModelessDialog> w =
            TfrmModelessDialog::Prepare(QStringLiteral("Reconnecting"), QStringLiteral("Attempting...\nAttempt 1 of 21..."));
        ASSERT_TRUE(w);
        const int before = w->height();
        QPushButton *button = w->AddCancelButton();
        // A second call hands back the button already there instead of adding another.
        EXPECT_EQ(w->AddCancelButton(), button);
        EXPECT_EQ(button->objectName(), QStringLiteral("btnCancel"));
        EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
        EXPECT_GT(w->height(), before);
        // The longer message that follows leaves the button in the window, clear of the text.
        w->SetMessage(QStringLiteral("Attempting...\nAttempt 2 of 21...\nA third line"));
        const QFontMetrics fm(w->pnlMsg->font());
        // Four lines: the empty one on top and the three of the message.
        EXPECT_GE(w->pnlMsg->height(), 4 * fm.height());
        EXPECT_GE(button->geometry().top(), w->pnlMsg->geometry().bottom());
        EXPECT_TRUE(w->rect().contains(button->geometry()));
        ui::showModeless(*w);
        int rejected = 0;
        // Connected before the action and counted, so that a way which rejects twice fails as well
        // as one which does not reject.
        QObject::connect(w, &QDialog::rejected, [&] { ++rejected; });
        way.act(*w);
        EXPECT_EQ(rejected, 1);
        // If the action scheduled the window's deletion, it happens here and the QPointer turns
        // null, so the delete below does nothing. If not, that delete frees the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete w.data();
    }
}
