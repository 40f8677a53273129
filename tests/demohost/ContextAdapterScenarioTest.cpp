// The context adapter zvDemoHost makes at start-up, heard on a session bus of the test's own
// as another application of the desktop hears it: the session announced from the host's
// window, then each patient "Select Patient..." commits.

#include "DemoScenario.h"

#include "host/DemoPatient.h"
#include "testkit/dbus/PrivateSessionBus.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QDialog>
#include <QListWidget>
#include <QStatusBar>

namespace {

namespace demo = zv::testkit::demo;

const QString kDomain = QStringLiteral("Zovanti Domain Event - Clinical");
const QString kEvent = QStringLiteral("Zovanti Event - Clinical");

class ContextAdapterScenarioTest : public DemoScenario
{
protected:
    // A bus of the process's own, started before anything in the process connects to one and
    // kept for the suite's repeats.
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(zv::testkit::PrivateSessionBus::startForProcess(&error)) << error.toStdString();
    }

    void SetUp() override
    {
        DemoScenario::SetUp();
        listener = std::make_unique<zv::testkit::ContextAnnouncements>(QStringLiteral("demoListener"));
        ASSERT_TRUE(listener->isListening());
    }
    void TearDown() override
    {
        listener.reset();
        DemoScenario::TearDown();
    }

    QStringList hear(int count) { return listener->hear(count); }
    QString windowId() const { return QStringLiteral("%1").arg(quint32(window->winId()), 8, 16, QLatin1Char('0')).toUpper(); }

    std::unique_ptr<zv::testkit::ContextAnnouncements> listener;
};

} // namespace

TEST_F(ContextAdapterScenarioTest, TheHostAnnouncesTheSessionAndSelectPatientSendsTheNewPatient)
{
    ASSERT_TRUE(window->startContextAdapter()) << window->errorString().toStdString();
    const QString sender = windowId();
    EXPECT_EQ(host->session()->GetProperty(QStringLiteral("CHART_HANDLE")).toString(), sender);
    EXPECT_EQ(hear(2), (QStringList{kDomain + "|" + sender + "|BEG^CHART;DEMO.ZOVANTI.TEST^7^9",
                                    kEvent + "|" + sender + "|BEG^CHART^7^9"}));

    ASSERT_TRUE(open(QStringLiteral("KepTavPatientEd.tavPatEd")));
    prompts.onForm(QStringLiteral("frmSelectPatient"), [](QDialog &form) {
        auto *list = form.findChild<QListWidget *>(QStringLiteral("lstPatients"));
        ASSERT_TRUE(list);
        list->setCurrentRow(1);
        form.accept();
    });
    window->mnuSelectPatient->trigger();
    ASSERT_EQ(host->patient()->DFN(), demo::child.dfn);
    const QString child = QStringLiteral("15^000000015^") + demo::fileManDay(demo::child.dob) + QStringLiteral("^DEMO,CHILD TWO");
    EXPECT_EQ(hear(2), (QStringList{kDomain + "|" + sender + "|XPT^CHART;DEMO.ZOVANTI.TEST^" + child,
                                    kEvent + "|" + sender + "|XPT^CHART^" + child}));

    // A Cancel sends nothing: what comes next is the way back to the first patient.
    prompts.onForm(QStringLiteral("frmSelectPatient"), [](QDialog &form) { form.reject(); });
    window->mnuSelectPatient->trigger();
    ASSERT_TRUE(window->changePatient(demo::patient.dfn));
    const QStringList back = hear(2);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1], kEvent + "|" + sender + "|XPT^CHART^7^000000007^" + demo::fileManDay(demo::patient.dob) + "^DEMO,PATIENT ONE");
}


TEST_F(ContextAdapterScenarioTest, AskedForAsAControlTheAdapterGetsNoTabAndTheStatusSaysWhy)
{
    ASSERT_TRUE(window->startContextAdapter()) << window->errorString().toStdString();
    ASSERT_EQ(hear(2).size(), 2);
    const int tabs = window->controlCount();
    EXPECT_TRUE(window->showControl(QStringLiteral("JOVContextAdapter.ContextAdapter"))) << window->errorString().toStdString();
    EXPECT_EQ(window->controlCount(), tabs);
    EXPECT_TRUE(window->errorString().isEmpty());
    const QString status = window->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("has no window"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("Interface not supported"))) << status.toStdString();
}
