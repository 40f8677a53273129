#include "common/dialogs/ModelessDialog.h"

#include "testkit/ScriptedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStyle>

#include <gtest/gtest.h>

using namespace zv;

TEST(TfrmModelessDialog, NothingToShowGivesNothing)
{
    testkit::ScriptedPrompts prompts;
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
    EXPECT_EQ(w->pnlMsg->text(), QStringLiteral("\nAttempting..."));
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, QStringLiteral("modeless"));
    const int open = TfrmModelessDialog::OpenCount();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(TfrmModelessDialog::OpenCount(), open - 1);
}

TEST(TfrmModelessDialog, CaptionAloneIsTheMessage)
{
    testkit::ScriptedPrompts prompts;
    std::unique_ptr<TfrmModelessDialog> w(TfrmModelessDialog::Execute(QStringLiteral("Only this"), QString()));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pnlMsg->text(), QStringLiteral("\nOnly this"));
}

TEST(TfrmModelessDialog, FurtherWindowsCascade)
{
    testkit::ScriptedPrompts prompts;
    std::unique_ptr<TfrmModelessDialog> a(TfrmModelessDialog::Execute(QStringLiteral("A"), QStringLiteral("one"), nullptr, true));
    std::unique_ptr<TfrmModelessDialog> b(TfrmModelessDialog::Execute(QStringLiteral("B"), QStringLiteral("two"), nullptr, true));
    const int ch = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_EQ(b->pos() - a->pos(), QPoint(ch, ch));
}
