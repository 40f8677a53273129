#pragma once

#include "broker/TzvRPCBroker.h"
#include "common/update/UpdateTrust.h"
#include "manager/TdmodShared.h"
#include "manager/TfrSiteParameters.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "platform/settings/RegistryStore.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/FileIndexModule.h"
#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/ObjectRegistryModule.h"
#include "testkit/broker/SignonModule.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/broker/TemplateModule.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace zvManager::test {

inline const QString kSiteName = QStringLiteral("XANQM SITE NAME");
inline const QString kTimeout = QStringLiteral("XANQM SESSION TIMEOUT");
inline const QString kBroadcast = QStringLiteral("XANQM ALLOW BROADCAST");
inline const QString kDefaultSource = QStringLiteral("XANQM DEFAULT SOURCE");
inline const QString kAccessCode = QStringLiteral("MGR1");
inline const QString kVerifyCode = QStringLiteral("MGR1VC!!");

// The utility started as a new user starts it, against a loopback server that knows the
// management procedures and a small site-parameter template.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programFolder.isValid());
        site.defineParameter({kSiteName, QLatin1Char('F'), QStringLiteral("1;20"), QStringLiteral("Site name"),
                              QStringLiteral("The site's name")});
        site.defineParameter({QStringLiteral("XANQM START DATE"), QLatin1Char('D'), QString(), QStringLiteral("Start"), {}});
        site.defineParameter({kTimeout, QLatin1Char('N'), QStringLiteral("30:3600:"), QStringLiteral("Time-out"),
                              QStringLiteral("Seconds")});
        site.defineParameter({QStringLiteral("XANQM NOTES"), QLatin1Char('W'), QString(), QStringLiteral("Notes"), {}});
        site.defineParameter({kBroadcast, QLatin1Char('Y'), QString(), QStringLiteral("Allow broadcasts"), {}});
        site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                             {kSiteName, QStringLiteral("XANQM START DATE"), kTimeout, QStringLiteral("XANQM NOTES"),
                              kBroadcast}});
        site.setValue(kSiteName, QStringLiteral("SYS"), QStringLiteral("North Clinic"));
        site.setValue(kTimeout, QStringLiteral("SYS"), QStringLiteral("600"));
        site.setValue(kBroadcast, QStringLiteral("SYS"), QStringLiteral("1"));
        server.installModule(site);
        zv::testkit::SignonUser user;
        user.accessCode = kAccessCode;
        user.verifyCode = kVerifyCode;
        signon.addUser(user);
        server.installModule(signon);
        // Every page works on this server, whichever one a test opens.
        for (zv::testkit::BrokerHandlerModule *module :
             std::initializer_list<zv::testkit::BrokerHandlerModule *>{&fileMan, &index, &registry, &templates})
            server.installModule(*module);
    }

    void TearDown() override
    {
        main.reset();
        sourcePath.reset();
        shared.reset();
        // A closed window leaves its place behind; the next test opens as a first start does.
        zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, kManagerKey).deleteKey(QStringLiteral("Window"));
        zv::SetUpdateSources({}); // the sources the session passed on were its own
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'\n').toStdString();
        EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
    }

    QString port() const { return QString::number(server.port()); }
    QStringList hostArguments() const
    {
        return {QStringLiteral("-host=127.0.0.1"), QStringLiteral("-port=") + port()};
    }

    // The sign-on dialog a user sees when the command line carries no codes: the codes are
    // typed and OK pressed.
    void expectSignonDialog(std::function<void()> first = {})
    {
        prompts.onForm(QStringLiteral("frmSignon"), [first = std::move(first)](QDialog &form) {
            // What happens as the form shows: a fault set for the sign-on's next call, a log cleared.
            if (first)
                first();
            form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccessCode);
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
    }

    // Creates the program's objects and shows the main form; returns when the first login ran.
    // Without codes on the command line the sign-on dialog is expected first.
    void start(const QStringList &arguments, bool signonDialog = true)
    {
        if (signonDialog)
            expectSignonDialog();
        main.reset();
        sourcePath.reset();
        shared.reset();
        shared = std::make_unique<TdmodShared>();
        sourcePath = std::make_unique<TfrmDefaultSourcePath>(*shared);
        QStringList all{QStringLiteral("zvManager")};
        all += arguments;
        main = std::make_unique<TfrmMain>(*shared, *sourcePath, ManagerStartup{all, programFolder.path()});
        main->show();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return main->isStarted() || !main->isVisible(); }));
    }

    bool signedOn() const { return shared && shared->RPCBroker().Connected(); }
    QStringList tabCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < main->pgMain->count(); ++i)
            captions << main->pgMain->tabText(i);
        return captions;
    }
    TfrSiteParameters *siteFrame() const { return main->findChild<TfrSiteParameters *>(); }
    int tabOf(const QString &caption) const { return int(tabCaptions().indexOf(caption)); }

    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::LoopbackBrokerServer server;
    zv::testkit::SiteModule site;
    zv::testkit::SignonModule signon;
    zv::testkit::FileManModule fileMan;
    zv::testkit::FileIndexModule index{fileMan};
    zv::testkit::ObjectRegistryModule registry{fileMan};
    zv::testkit::TemplateModule templates{fileMan, site};
    QTemporaryDir programFolder;
    std::unique_ptr<TdmodShared> shared;
    std::unique_ptr<TfrmDefaultSourcePath> sourcePath;
    std::unique_ptr<TfrmMain> main;
};

} // namespace zvManager::test
