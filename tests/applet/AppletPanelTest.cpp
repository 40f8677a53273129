#include "applet/panel/AppletPanel.h"
#include "broker/BrokerSettings.h"
#include "common/help/TzvHelpViewer.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoDataSet.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QString kAccess = testkit::DemoDataSet::accessCode();
const QString kVerify = testkit::DemoDataSet::verifyCode();

QList<QMainWindow *> utilityWindows()
{
    QList<QMainWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<QMainWindow *>(w); main && w->objectName() == QLatin1String("TfrmMain"))
            out << main;
    }
    return out;
}

// The panel with the management applet, its utility signing on to a loopback server chosen
// from the broker's one Servers entry.
class AppletPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        demo.install(server);
        // The applet has its own copy of the broker: it reads the user's settings file.
        const QString ini = QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).filePath(QStringLiteral("zvBroker.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Servers]\nTest=127.0.0.1:%1:\n[Settings]\nServerEdit=0\n").arg(server.port()).toUtf8());
        file.close();
        m_ini = ini;
        ASSERT_TRUE(panel.load(QStringLiteral(ZV_MANAGER_APPLET_FILE))) << panel.errorString().toStdString();
        panel.show();
    }
    void TearDown() override
    {
        panel.unload();
        QFile::remove(m_ini);
    }

    void expectSignOn(bool ok = true)
    {
        prompts.onForm(QStringLiteral("frmSignon"), [ok](QDialog &form) {
            if (!ok) {
                form.reject();
                return;
            }
            form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccess);
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerify);
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
    }
    // Runs step once the utility has signed on (inside the applet's own loop), then closes it.
    void whileOpen(std::function<void(QMainWindow &)> step)
    {
        auto *timer = new QTimer(&panel);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            const auto windows = utilityWindows();
            // Signed on: the title names the server.
            if (windows.isEmpty() || !windows[0]->isVisible() || !windows[0]->windowTitle().contains(QStringLiteral(" [")))
                return;
            timer->stop();
            step(*windows[0]);
            windows[0]->close();
            timer->deleteLater();
        });
        timer->start();
    }
    int signOns() const
    {
        int n = 0;
        for (const auto &logged : server.requests())
            n += logged.request.rpcName() == QLatin1String("XANNBRPC AUTH");
        return n;
    }

    QString m_ini;
    testkit::LoopbackBrokerServer server;
    testkit::DemoDataSet demo;
    testkit::ScriptedPrompts prompts;
    zvAppletPanel::AppletPanel panel;
};

} // namespace

TEST_F(AppletPanelTest, ThePanelShowsTheAppletsNameHelpAndIcon)
{
    ASSERT_EQ(panel.count(), 1);
    EXPECT_EQ(panel.applet(0).name, QStringLiteral("Zovanti System Management"));
    EXPECT_EQ(panel.applet(0).info, QStringLiteral("Modify system settings for the Zovanti Framework."));
    EXPECT_FALSE(panel.applet(0).icon.isNull());
    EXPECT_EQ(panel.lblInfo->text(), panel.applet(0).info);
}

TEST_F(AppletPanelTest, OpeningTwiceShowsOneUtilityAndItIsBuiltAnewAfterItCloses)
{
    expectSignOn();
    int windowsInside = 0;
    bool helpRegistered = false;
    whileOpen([&](QMainWindow &) {
        helpRegistered = TzvHelpViewer::instance().isRegistered();
        panel.open(0); // a second activation while it runs: brought to the front only
        windowsInside = int(utilityWindows().size());
    });
    panel.open(0);
    EXPECT_EQ(windowsInside, 1);
    EXPECT_TRUE(helpRegistered);
    EXPECT_FALSE(TzvHelpViewer::instance().isRegistered());
    EXPECT_TRUE(utilityWindows().isEmpty()) << "the forms are freed when the utility closes";
    const int firstSignOn = signOns();
    EXPECT_GT(firstSignOn, 0);

    // Opened again: a fresh data module and main form, which sign on again.
    expectSignOn();
    whileOpen([](QMainWindow &) {});
    panel.startWithParameters(0, QStringLiteral("-tab=3 ignored"));
    EXPECT_EQ(signOns(), 2 * firstSignOn);
    EXPECT_TRUE(utilityWindows().isEmpty());
}

TEST_F(AppletPanelTest, AFailedSignOnClosesTheUtilityAndThePanelStaysIdle)
{
    expectSignOn(false);
    prompts.answer(ui::IDOK, QStringLiteral("Sign-on not completed"));
    panel.open(0);
    EXPECT_TRUE(utilityWindows().isEmpty());
    EXPECT_EQ(panel.count(), 1);
}

TEST(AppletPanelStart, ALibraryThatCannotBeLoadedIsExplainedInABox)
{
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDOK, QStringLiteral("could not load the applet library"), QStringLiteral("Control Panel"));
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("zvManagerApplet.so"));
    zvAppletPanel::AppletPanel panel;
    EXPECT_FALSE(panel.loadOrReport(missing));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(missing));
    EXPECT_TRUE(prompts.messages()[0].contains(panel.errorString()));
    EXPECT_EQ(panel.count(), 0);
}
