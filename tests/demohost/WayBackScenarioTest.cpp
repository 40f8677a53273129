// The way back to the server from where the user is: Escape in the Reconnecting window during a
// form's save keeps the form and says, in the request's own name, whether it went; the
// reconnection's sign-on form is never drawn under the Reconnecting window; and after the
// signature prompt locks itself the sign-on it asks for is open.

#include "DemoScenario.h"

#include "common/dialogs/ModelessDialog.h"
#include "common/host/ILYS_User.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString wayBackQuestion = QStringLiteral("Do you wish to reconnect");

zv::TfrmModelessDialog *shownReconnectingWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *notice = qobject_cast<zv::TfrmModelessDialog *>(w);
        if (notice && notice->isVisible())
            return notice;
    }
    return nullptr;
}

class WayBackScenario : public DemoScenario
{
protected:
    int withComment(const QString &comment)
    {
        int n = 0;
        for (const QString &event : demo.education().events(7))
            n += event.section(u'^', 7, 7) == comment;
        return n;
    }
    // The boxes other than the reconnection's question.
    QStringList boxes() const
    {
        QStringList out;
        for (const QString &text : prompts.messages()) {
            if (!text.contains(wayBackQuestion))
                out << text;
        }
        return out;
    }
};

} // namespace

// Escape in the Reconnecting window while an education event's edit is saved: the request
// reached the server (its reply lost) or was never sent. One box says which, in the request's
// or the save's own words and never the socket's; a save not sent keeps the form with its
// entries; the host's own box does not come while the form is open; and once signed on the
// event holds the comment once.
TEST_F(WayBackScenario, EscapeInTheReconnectingWindowDuringASaveKeepsTheFormAndNamesTheRequest)
{
    const struct
    {
        const char *name;
        bool reachedServer;
    } rows[] = {
        {"the save was not sent", false},
        {"the save had reached the server", true},
    };
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_GT(grid->rows(), 1);
    QObject context;
    std::function<void()> pressEscape = [&] {
        if (zv::TfrmModelessDialog *notice = shownReconnectingWindow()) {
            QTest::keyClick(notice, Qt::Key_Escape);
            return;
        }
        QMetaObject::invokeMethod(&context, pressEscape, Qt::QueuedConnection);
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString comment = row.reachedServer ? QStringLiteral("Walks after lunch") : QStringLiteral("Walks at dawn");
        ASSERT_TRUE(pollUntil([&] { return grid->rows() > 1; }));
        grid->setFocus();
        grid->setRow(1);
        prompts.clearShown();
        bool keptOpen = false;
        QString keptComment;
        bool hostBoxBehindTheForm = false;
        prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
            ASSERT_TRUE(activate(&form));
            auto *text = child<QPlainTextEdit>(&form, "txtComment");
            text->setPlainText(comment);
            // The connection goes under the save itself.
            if (row.reachedServer) {
                server.injectFault({'R', QStringLiteral("TAVVPED SET")},
                                   zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
            } else {
                server.closeAllConnections();
                ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
            }
            prompts.answer(zv::ui::IDYES, wayBackQuestion, QStringLiteral("Connection Lost")).during([&] {
                server.setRefuseConnections(true);
                QMetaObject::invokeMethod(&context, pressEscape, Qt::QueuedConnection);
            });
            // Every box is looked at below; OK leaves the session gone.
            prompts.answerAnyWith(zv::ui::IDOK);
            auto *ok = child<QPushButton>(&form, "cmdOK");
            QTest::keyClick(ok, Qt::Key_Space);
            keptOpen = form.isVisible();
            keptComment = text->toPlainText();
            EXPECT_FALSE(host->broker().Connected());
            EXPECT_EQ(shownReconnectingWindow(), nullptr);
            QCoreApplication::processEvents();
            for (const QString &box : boxes())
                hostBoxBehindTheForm = hostBoxBehindTheForm || box.contains(QLatin1String("signs on later"));
            // The server is back: signed on, the same form saves again.
            server.setRefuseConnections(false);
            ASSERT_TRUE(host->signOnAgain());
            if (form.isVisible())
                QTest::keyClick(ok, Qt::Key_Space);
            if (form.isVisible())
                form.reject();
        });
        ASSERT_TRUE(pressButton(control, Qt::Key_E));
        const QString shown = prompts.messages().join(QStringLiteral("\n----\n"));
        EXPECT_FALSE(hostBoxBehindTheForm) << qPrintable(shown);
        // The reached one's second Save, once signed on, reads it back and says it is on file.
        ASSERT_EQ(boxes().size(), row.reachedServer ? 2 : 1) << qPrintable(shown);
        for (const QString &box : boxes()) {
            EXPECT_FALSE(box.contains(QLatin1String("TCP"))) << qPrintable(box);
            EXPECT_FALSE(box.contains(QLatin1String("forcibly closed"))) << qPrintable(box);
        }
        if (row.reachedServer) {
            // Told in the save's own words that it may have been stored.
            EXPECT_TRUE(boxes().first().contains(QLatin1String("whether the change of the"))) << qPrintable(shown);
            EXPECT_TRUE(keptOpen) << qPrintable(shown);
            EXPECT_TRUE(boxes().last().contains(QLatin1String("is on file"))) << qPrintable(shown);
        } else {
            // A failed call is no save: the form keeps the entries, and the box names the request.
            EXPECT_TRUE(keptOpen) << qPrintable(shown);
            EXPECT_EQ(keptComment, comment);
            EXPECT_TRUE(boxes().first().contains(QLatin1String("the request TAVVPED SET was not sent"))) << qPrintable(shown);
        }
        EXPECT_TRUE(host->broker().Connected());
        // Stored once, whether the first save had gone or not.
        ASSERT_TRUE(pollUntil([&] { return withComment(comment) == 1; })) << withComment(comment);
        prompts.answerAnyWith(0);
    }
}

// The reconnection's sign-on asks for the codes once the attempts are over: the Reconnecting
// window is gone by then, and the sign-on form is the window in front.
TEST_F(WayBackScenario, TheSignOnFormOfAReconnectionShowsWithoutTheReconnectingWindow)
{
    ASSERT_TRUE(zv::testkit::waitFor([&] { return host->broker().Poller() && host->broker().Poller()->Cycles() >= 1; }));
    host->broker().UserName.clear();
    host->broker().Password.clear();
    bool formShown = false;
    QPointer<zv::TfrmModelessDialog> noticeBehind;
    prompts.answer(zv::ui::IDYES, wayBackQuestion, QStringLiteral("Connection Lost"));
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        formShown = true;
        noticeBehind = shownReconnectingWindow();
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    server.closeAllConnections();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
    clock.advance(host->broker().Poller()->Interval());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return formShown && !host->broker().Connecting(); }));
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(noticeBehind.data(), nullptr);
}

// Three wrong signature codes close the prompt for the session and say to sign on again: that
// way is open while signed on, asks first, and the new session's prompt opens again.
TEST_F(WayBackScenario, AfterTheSignaturePromptLocksTheSignOnItNamesIsOpen)
{
    prompts.onForm(QStringLiteral("frmESig"), [](QDialog &form) {
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
        for (const char *wrong : {"WRONG1", "WRONG2", "WRONG3"}) {
            code->setText(QString::fromLatin1(wrong));
            QTest::keyClick(code, Qt::Key_Return);
        }
        EXPECT_FALSE(form.isVisible());
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("sign on again"));
    window->mnuSignature->trigger();
    const QStringList locked = prompts.messages().filter(QStringLiteral("sign on again"));
    ASSERT_FALSE(locked.isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(host->broker().Connected());
    // The way the message names can be taken now.
    EXPECT_TRUE(window->mnuSignOnAgain->isEnabled());
    prompts.clearShown();
    prompts.answer(zv::ui::IDYES, QStringLiteral("Sign on again?"), QStringLiteral("zvDemoHost"));
    window->mnuSignOnAgain->trigger();
    ASSERT_TRUE(host->broker().Connected());
    // The new session's prompt opens again, and takes the right code.
    bool asked = false;
    prompts.onForm(QStringLiteral("frmESig"), [&](QDialog &form) {
        asked = true;
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
        code->setText(QStringLiteral("DEMOSIG1"));
        QTest::keyClick(code, Qt::Key_Return);
        if (form.isVisible())
            form.reject();
    });
    window->mnuSignature->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(prompts.messages().filter(QStringLiteral("sign on again")).isEmpty()) << qPrintable(prompts.messages().join(u'|'));
}

// A reconnection whose new session does not take a control's event again says so in the status
// line, naming it, rather than leave the control deaf without a word.
TEST_F(WayBackScenario, AnEventTheServerDoesNotTakeAgainAfterAReconnectionIsNamed)
{
    auto ear = std::make_shared<EventEar>();
    const QString event = QStringLiteral("ZZDEMO.WAYBACK");
    host->session()->RegisterEvent(event, ear);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return host->broker().Poller() && host->broker().Poller()->Cycles() >= 1; }));
    prompts.answer(zv::ui::IDYES, wayBackQuestion, QStringLiteral("Connection Lost")).during([&] {
        server.setSubscribeReply(QStringLiteral("0"));
    });
    server.closeAllConnections();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
    clock.advance(host->broker().Poller()->Interval());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty() && host->broker().Connected() && !host->broker().Connecting(); }));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(event)) << qPrintable(window->statusBar()->currentMessage());
    server.setSubscribeReply(QStringLiteral("1"));
    host->session()->UnregisterEvent(event, ear);
}
