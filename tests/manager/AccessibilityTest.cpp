#include "broker/TzvRPCBroker.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "testkit/AccessibleTree.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoDataSet.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

// The sign-on form and each page of the utility, on the demo data, read through their
// accessible interfaces as a screen reader reads them: every element a user reaches is named,
// has a role a reader knows, and each field is tied to its label.
TEST(ManagerAccessibility, TheSignOnFormAndEveryPageTellAScreenReaderWhatEachElementIs)
{
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    demo.install(server);
    QTemporaryDir folder;
    TdmodShared shared;
    TfrmDefaultSourcePath sourcePath(shared);
    TfrmMain main(shared, sourcePath,
                  ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-host=127.0.0.1"),
                                  QStringLiteral("-port=") + QString::number(server.port())},
                                 folder.path()});

    QStringList problems;
    int interactive = 0;
    auto read = [&](QWidget &window) {
        const zv::testkit::AccessibleFindings found = zv::testkit::findAccessibilityProblems(&window);
        interactive += found.interactive;
        for (const QString &problem : found.problems) {
            if (!problems.contains(problem))
                problems << problem;
        }
    };
    bool signOnRead = false;
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_FALSE(window->text(QAccessible::Name).isEmpty());
        read(form);
        signOnRead = true;
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    main.resize(900, 620);
    main.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return main.isStarted() || !main.isVisible(); }));
    ASSERT_TRUE(shared.RPCBroker().Connected());
    EXPECT_TRUE(signOnRead);

    QStringList pages;
    for (int i = 0; i < main.pgMain->count(); ++i) {
        main.pgMain->setCurrentIndex(i);
        QTest::qWait(200); // a page builds and loads when it is first shown
        pages << main.pgMain->tabText(i);
        read(main);
    }
    EXPECT_GE(pages.size(), 5) << qPrintable(pages.join(u'|'));
    std::printf("[ accessibility ] zvManager: sign-on form and %d pages read, %d interactive elements, %d problems\n",
                int(pages.size()), interactive, int(problems.size()));
    EXPECT_EQ(problems, QStringList()) << qPrintable(problems.join(QStringLiteral("\n  ")));
    main.close();
}

} // namespace
} // namespace zvManager::test
