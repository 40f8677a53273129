#include "broker/TzvRPCBroker.h"
#include "manager/TdmodShared.h"
#include "manager/TfrSiteParameters.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/demo/DemoDataSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

// What a new user meets: the demo codes sign on and the site page shows the demo site.
TEST(DemoServer, TheDemoUserSignsOnAndSeesTheDemoSite)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    const QString spec = zv::testkit::DemoDataSet::accessCode() + u':' + zv::testkit::DemoDataSet::verifyCode()
                         + QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-server=") + spec, QStringLiteral("/tab:1")},
                                 folder.path()});
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    auto *frame = main.findChild<TfrSiteParameters *>();
    ASSERT_TRUE(frame && frame->isBuilt());
    auto *name = frame->findChild<QLineEdit *>(QStringLiteral("XANQM SITE NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Demo Clinic"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    main.close();
}

// The sign-on form's status line names the port the demo server listens on.
TEST(DemoServer, TheSignOnFormShowsThePortTheServerListensOn)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server(0);
    demo.install(server);
    ASSERT_NE(server.port(), 9000);
    QTemporaryDir folder;

    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-host=127.0.0.1"),
                                  QStringLiteral("-port=") + QString::number(server.port())},
                                 folder.path()});
    QString shownPort;
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        shownPort = form.findChild<QLabel *>(QStringLiteral("spPort"))->text();
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    EXPECT_TRUE(shared.RPCBroker().Connected());
    EXPECT_EQ(shownPort, QString::number(server.port()));
    main.close();
}

} // namespace
} // namespace zvManager::test
