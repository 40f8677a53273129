#include "applet/panel/AppletPanel.h"
#include "broker/BrokerSettings.h"
#include "common/help/TzvHelpViewer.h"
#include "common/utility/ProgramStart.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoDataSet.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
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
    void whileOpen(std::function<void(QMainWindow &)> step) { whileOpen(QList<std::function<void(QMainWindow &)>>{step}); }
    // Runs the steps once the utility has signed on, each in a later turn of the applet's own
    // loop while the utility is still open, then closes it.
    void whileOpen(QList<std::function<void(QMainWindow &)>> steps)
    {
        auto *timer = new QTimer(&panel);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, steps]() mutable {
            const auto windows = utilityWindows();
            // Signed on: the title names the server.
            if (windows.isEmpty() || !windows[0]->windowTitle().contains(QStringLiteral(" [")))
                return;
            if (!steps.isEmpty()) {
                steps.takeFirst()(*windows[0]);
                return;
            }
            timer->stop();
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

// The utility's windows carry the suite's zvManager icon while it runs; once it ends the
// panel's program has its own icon back.
TEST_F(AppletPanelTest, TheUtilityShowsTheSuitesIconAndThePanelGetsItsOwnBack)
{
    const QIcon before = QApplication::windowIcon();
    QPixmap plain(16, 16);
    plain.fill(Qt::darkGreen);
    const QIcon panelIcon(plain);
    QApplication::setWindowIcon(panelIcon);
    const QImage suite = zv::ProgramIcon(QStringLiteral("org.zovanti.zvManager")).pixmap(32).toImage();
    ASSERT_FALSE(suite.isNull());
    // The panel lists the applet with it too.
    EXPECT_EQ(panel.applet(0).icon.pixmap(32).toImage(), suite);

    expectSignOn();
    QImage shown;
    QList<QSize> sizes;
    whileOpen([&](QMainWindow &main) {
        shown = main.windowIcon().pixmap(32).toImage();
        sizes = QApplication::windowIcon().availableSizes();
    });
    panel.open(0);
    EXPECT_EQ(shown, suite);
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256))) << sizes.size();
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), panelIcon.cacheKey());
    QApplication::setWindowIcon(before);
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
    panel.open(0);
    EXPECT_TRUE(utilityWindows().isEmpty());
    EXPECT_EQ(panel.count(), 1);
    // The sign-on was cancelled: no error is shown for it.
    EXPECT_EQ(prompts.messages(), QStringList());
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

TEST_F(AppletPanelTest, TheUtilityEndsOnlyOnceItsMainFormHasClosed)
{
    // A close the user refuses, or a minimise, leaves the utility running: its next step still
    // finds the main form.
    const struct
    {
        const char *name;
        std::function<void(QMainWindow &)> keepOpen;
    } rows[] = {
        {"Cancel at the pending changes",
         [this](QMainWindow &main) {
             auto *pages = main.findChild<QTabWidget *>(QStringLiteral("pgMain"));
             ASSERT_TRUE(pages);
             pages->setCurrentIndex(3);
             auto *name = main.findChild<QLineEdit *>(QStringLiteral("XANQM SITE NAME"));
             ASSERT_TRUE(name);
             name->setText(QStringLiteral("Changed Clinic"));
             prompts.answer(ui::IDCANCEL, QStringLiteral("Apply the pending changes?"));
             main.close();
             EXPECT_TRUE(main.isVisible());
             // The close that ends it keeps the site's name as it was.
             prompts.answer(ui::IDNO, QStringLiteral("Apply the pending changes?"));
         }},
        {"a minimise", [](QMainWindow &main) { main.showMinimized(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        expectSignOn();
        bool stillOpen = false;
        whileOpen({row.keepOpen, [&stillOpen](QMainWindow &main) { stillOpen = main.isVisible(); }});
        panel.open(0);
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(utilityWindows().isEmpty()) << "the close that ends it frees the forms";
    }
}
