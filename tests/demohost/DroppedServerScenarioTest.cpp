#include "DemoScenario.h"

#include "common/components/FrameworkClassIds.h"
#include "common/dialogs/ModelessDialog.h"
#include "common/host/ILYS_User.h"
#include "common/session/zvInit.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/server/zvrImaging.h"
#include "platform/Error.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/MessageFlags.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// What the host says to every command once the user has declined to reconnect.
const QString notConnected = QStringLiteral("choose Session > Sign On Again... to sign on, then do it again");
// What the host says, once, when the connection was given up (its box offers the sign-on).
const QString signOnAgain = QStringLiteral("Session > Sign On Again... signs on later.");

class DroppedServerScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        zvImaging70::ResetImagingCaches();
        DemoScenario::SetUp();
    }
    void TearDown() override
    {
        zvImaging70::TfrmImaging::CloseAllGroups();
        DemoScenario::TearDown();
        zvImaging70::ResetImagingCaches();
    }

    // The server goes away as a killed process does; the user declines to reconnect, and
    // declines the host's offer to sign on again.
    void dropAndDecline()
    {
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDNO, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost"));
        server.setRefuseConnections(true);
        server.closeAllConnections();
        ASSERT_TRUE(pollUntil([&] { return !host->broker().Connected(); }));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); }))
            << qPrintable(prompts.unused().join(u'|'));
        EXPECT_TRUE(window->mnuSignOnAgain->isEnabled());
    }
};

QString viewStatus(const QWidget *control)
{
    const auto *label = control->findChild<QLabel *>(QStringLiteral("pnlStatus"));
    return label ? label->text() : QString();
}

} // namespace

TEST_F(DroppedServerScenario, EachCommandSaysTheConnectionIsGoneAndWhatToDo)
{
    QWidget *meds = open(zv::frameworkids::medListProgId());
    ASSERT_TRUE(meds);
    ASSERT_TRUE(pollUntil([&] { return viewStatus(meds) != QLatin1String("Loading..."); }));
    auto *list = child<QTreeWidget>(meds, "lvItems");
    ASSERT_GT(list->topLevelItemCount(), 0);
    QWidget *postings = open(zv::frameworkids::cwadProgId());
    QWidget *detail = open(zv::frameworkids::ptDetailProgId());
    ASSERT_TRUE(postings && detail);
    dropAndDecline();

    const struct
    {
        const char *name;
        std::function<void()> act;
    } commands[] = {
        {"a medication's detail", [&] { list->setCurrentItem(list->topLevelItem(1)); }},
        {"the medication filter", [&] { child<QRadioButton>(meds, "rgrpStatus(1)")->click(); }},
        {"the postings tile", [&] { QTest::mouseClick(child<QLabel>(postings, "lblPostings"), Qt::LeftButton); }},
        {"the patient detail", [&] { QTest::mouseClick(child<QToolButton>(detail, "Button"), Qt::LeftButton); }},
        {"Patient Images...", [&] { window->mnuPatientImages->trigger(); }},
        {"the signature dialog",
         [&] {
             prompts.onForm(QStringLiteral("frmESig"), [](QDialog &form) {
                 auto *code = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
                 QTest::keyClicks(code, QStringLiteral("DEMOSIG1"));
                 QTest::keyClick(code, Qt::Key_Return);
                 // The code typed stays for a try once the server is back.
                 EXPECT_TRUE(form.isVisible());
                 EXPECT_EQ(code->text(), QStringLiteral("DEMOSIG1"));
                 QTest::keyClick(code, Qt::Key_Escape);
             });
             EXPECT_EQ(zv::zvUser()->ESigValidate(QString()), QString());
         }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        prompts.clearShown();
        prompts.answer(zv::ui::IDOK, notConnected);
        command.act();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
    }
    // Nothing half-made stays behind: a second try of the images asks the server again.
    EXPECT_TRUE(zvImaging70::TfrmImaging::OpenLists().isEmpty());
    EXPECT_EQ(window->controlCount(), 3);
}

// Signing on again, from the host's offer or from the Session menu, brings the open controls
// back: their commands reach the server again and the server's events reach them again.
TEST_F(DroppedServerScenario, SigningOnAgainBringsWhatIsOpenBack)
{
    QWidget *meds = open(zv::frameworkids::medListProgId());
    ASSERT_TRUE(meds);
    ASSERT_TRUE(pollUntil([&] { return viewStatus(meds) != QLatin1String("Loading..."); }));
    auto ear = std::make_shared<EventEar>();
    const QString event = QStringLiteral("ZZDEMO.AGAIN");
    host->session()->RegisterEvent(event, ear);
    for (const bool fromTheMenu : {false, true}) {
        SCOPED_TRACE(fromTheMenu ? "Session > Sign On Again..." : "the offer after the loss");
        prompts.clearShown();
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(fromTheMenu ? zv::ui::IDNO : zv::ui::IDYES, signOnAgain, QStringLiteral("zvDemoHost")).during([&] {
            server.setRefuseConnections(false);
        });
        server.setRefuseConnections(true);
        server.closeAllConnections();
        // Yes to the offer signs on again at once.
        ASSERT_TRUE(pollUntil([&] { return !host->broker().Connected() || prompts.unused().isEmpty(); }));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
        if (fromTheMenu) {
            ASSERT_FALSE(host->broker().Connected());
            ASSERT_TRUE(window->mnuSignOnAgain->isEnabled());
            window->mnuSignOnAgain->trigger();
        }
        ASSERT_TRUE(host->broker().Connected());
        // Still open: signed on, it begins a new session, asked first.
        EXPECT_TRUE(window->mnuSignOnAgain->isEnabled());
        // The new session sends the events of what is open...
        ear->heard.clear();
        server.postEvent(event, QStringLiteral("x"));
        EXPECT_TRUE(pollUntil([&] { return ear->heard.contains(event); }));
        // ...and takes its commands.
        const int before = calls(QStringLiteral("JOVORXCV LIST"));
        child<QRadioButton>(meds, "rgrpStatus(1)")->click();
        EXPECT_TRUE(pollUntil([&] { return calls(QStringLiteral("JOVORXCV LIST")) > before; }));
        // The question and the one offer; nothing else.
        EXPECT_EQ(prompts.messages().size(), 2) << qPrintable(prompts.messages().join(u'|'));
    }
    host->session()->UnregisterEvent(event, ear);
}

// When the connection cannot be had back, the host says what happened in plain words, once,
// and offers the sign-on again; the user's own stop is no server fault.
TEST_F(DroppedServerScenario, AConnectionThatCannotBeHadBackIsSaidPlainlyWithTheOffer)
{
    enum class Lost { Declined, AttemptsFailed, SignonCancelled, AttemptsStopped };
    const struct
    {
        const char *name;
        Lost lost;
        const char *says;
        bool serverFault;
    } rows[] = {
        {"No to reconnecting", Lost::Declined, "you chose not to reconnect", false},
        {"every attempt failed", Lost::AttemptsFailed, "could not be re-established", true},
        {"the reconnection's sign-on was cancelled", Lost::SignonCancelled, "the sign-on was cancelled", false},
        {"the attempts were stopped", Lost::AttemptsStopped, "you stopped the attempts", false},
    };
    QObject context;
    std::function<void()> pressCancel = [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *notice = qobject_cast<zv::TfrmModelessDialog *>(w);
            if (notice && notice->isVisible() && notice->btnCancel && notice->btnCancel->isEnabled()) {
                notice->btnCancel->click();
                return;
            }
        }
        QMetaObject::invokeMethod(&context, pressCancel, Qt::QueuedConnection);
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.clearShown();
        QString meanwhile;
        const bool reconnect = row.lost != Lost::Declined;
        prompts.answer(reconnect ? zv::ui::IDYES : zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"),
                       QStringLiteral("Connection Lost"))
            .during([&] {
                // A control's call while the question is open is refused, unsent.
                try {
                    host->session()->RPCStr(QStringLiteral("JOVORXCV LIST"), zv::com::Variant(QStringLiteral("7")));
                } catch (const zv::com::ComError &e) {
                    meanwhile = e.message();
                    EXPECT_EQ(zv::CallOutcomeOf(e), zv::CallOutcome::Refused);
                }
                if (row.lost == Lost::AttemptsStopped)
                    QMetaObject::invokeMethod(&context, pressCancel, Qt::QueuedConnection);
            });
        if (row.lost == Lost::SignonCancelled) {
            // The server is back, but the new session's sign-on asks for the codes, and the
            // user cancels it.
            host->broker().UserName.clear();
            host->broker().Password.clear();
            prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &form) {
                QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            });
        }
        prompts.answer(zv::ui::IDNO, signOnAgain, QStringLiteral("zvDemoHost"));
        server.setRefuseConnections(row.lost != Lost::SignonCancelled);
        server.closeAllConnections();
        ASSERT_TRUE(pollUntil([&] { return !host->broker().Connected(); }));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
        ASSERT_EQ(prompts.messages().size(), 2) << qPrintable(prompts.messages().join(u'|'));
        const QString told = prompts.messages().at(1);
        EXPECT_TRUE(told.contains(QLatin1String(row.says))) << qPrintable(told);
        EXPECT_EQ(told.contains(QLatin1String("Check that the server is running")), row.serverFault) << qPrintable(told);
        EXPECT_TRUE(meanwhile.contains(QLatin1String(reconnect ? "being re-established, so nothing was sent" : "nothing was sent")))
            << qPrintable(meanwhile);
        EXPECT_TRUE(window->mnuSignOnAgain->isEnabled());
        // The server is back: the Session menu signs on again for the next row.
        server.setRefuseConnections(false);
        host->setServer(server.address(), server.port(), zv::testkit::DemoDataSet::accessCode(),
                        zv::testkit::DemoDataSet::verifyCode());
        window->mnuSignOnAgain->trigger();
        ASSERT_TRUE(host->broker().Connected());
    }
}
