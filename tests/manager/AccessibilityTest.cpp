#include "broker/TzvRPCBroker.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/AccessibleTree.h"
#include "testkit/ReadingPrompts.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoDataSet.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

// The utility signed on to the demo data, as a user starts it.
class ManagerAccessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        demo.install(server);
        sourcePath = std::make_unique<TfrmDefaultSourcePath>(shared);
        main = std::make_unique<TfrmMain>(
            shared, *sourcePath,
            ManagerStartup{{QStringLiteral("zvManager"), QStringLiteral("-host=127.0.0.1"),
                            QStringLiteral("-port=") + QString::number(server.port())},
                           folder.path()});
    }

    void TearDown() override
    {
        if (main)
            main->close();
    }

    // Shows the main form; the sign-on form it opens is read by readSignOn, then filled.
    void start(const std::function<void(QDialog &)> &readSignOn)
    {
        prompts.onForm(QStringLiteral("frmSignon"), [readSignOn](QDialog &form) {
            readSignOn(form);
            form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        main->resize(900, 620);
        main->show();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return main->isStarted() || !main->isVisible(); }));
        ASSERT_TRUE(shared.RPCBroker().Connected());
    }

    // The page that is a Page, made current (and so loaded).
    template <typename Page> Page *showPage()
    {
        for (int i = 0; i < main->pgMain->count(); ++i) {
            QWidget *page = main->pgMain->widget(i);
            auto *frame = qobject_cast<Page *>(page) ? qobject_cast<Page *>(page) : page->findChild<Page *>();
            if (frame) {
                main->pgMain->setCurrentIndex(i);
                return frame;
            }
        }
        return nullptr;
    }

    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    QTemporaryDir folder;
    TdmodShared shared;
    std::unique_ptr<TfrmDefaultSourcePath> sourcePath;
    std::unique_ptr<TfrmMain> main;
};

// The sign-on form and each page of the utility, on the demo data, read through their
// accessible interfaces as a screen reader reads them: every element a user reaches is named,
// has a role a reader knows, and each field is tied to its label.
TEST_F(ManagerAccessibility, TheSignOnFormAndEveryPageTellAScreenReaderWhatEachElementIs)
{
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
    start([&](QDialog &form) {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_FALSE(window->text(QAccessible::Name).isEmpty());
        read(form);
        signOnRead = true;
    });
    EXPECT_TRUE(signOnRead);

    QStringList pages;
    for (int i = 0; i < main->pgMain->count(); ++i) {
        main->pgMain->setCurrentIndex(i);
        QTest::qWait(200); // a page builds and loads when it is first shown
        pages << main->pgMain->tabText(i);
        read(*main);
    }
    EXPECT_GE(pages.size(), 5) << qPrintable(pages.join(u'|'));
    std::printf("[ accessibility ] zvManager: sign-on form and %d pages read, %d interactive elements, %d problems\n",
                int(pages.size()), interactive, int(problems.size()));
    EXPECT_EQ(problems, QStringList()) << qPrintable(problems.join(QStringLiteral("\n  ")));
}

// Each dialog the pages and menus open, opened as a user opens it and read as the clinical
// forms are: through the prompts, which read each form shown, open what its own buttons open
// (Default Templates' Associations...), and close it unsaved.
TEST_F(ManagerAccessibility, EveryDialogTellsAScreenReaderWhatEachElementIs)
{
    start([](QDialog &) {});
    zv::testkit::ReadingPrompts reader;
    // The shutdown is asked for first; its message is edited only when the user goes on.
    reader.answerWith(zv::ui::IDYES, QStringLiteral("Are you sure you want to initiate a shutdown"));

    TfrTemplateRegistry *templates = showPage<TfrTemplateRegistry>();
    ASSERT_TRUE(templates);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return templates->lboxTemplates->count() > 0; }));
    templates->lboxTemplates->setCurrentRow(0);
    const struct
    {
        const char *dialog; // its caption
        const char *kind;   // its class, as the reader names it
        std::function<void()> open;
    } openings[] = {
        {"Copy", "zvManager::TfrmCopyRename", [&] { templates->btnCopy->click(); }},
        {"Rename", "zvManager::TfrmCopyRename", [&] { templates->btnRename->click(); }},
        {"Default Templates", "zvManager::TfrmTemplateDefaults", [&] { templates->btnDefaults->click(); }},
        {"Template Associations", "zvManager::TfrmTemplateAssoc", [&] { templates->btnAssoc->click(); }},
        {"Set Default Source Path", "zvManager::TfrmDefaultSourcePath", [&] { main->mnuFileDefaultSource->trigger(); }},
        {"Send Message", "zvManager::TfrmEditMessage", [&] { ASSERT_TRUE(showPage<TfrShutdown>()); showPage<TfrShutdown>()->btnSend->click(); }},
        {"Edit Shutdown Message", "zvManager::TfrmEditMessage", [&] { showPage<TfrShutdown>()->btnShutdown->click(); }},
        {"Register New Object", "zv::TfrmInputDialog", [&] { ASSERT_TRUE(showPage<TfrObjectRegistry>()); main->mnuFileNew->trigger(); }},
    };
    for (const auto &opening : openings) {
        SCOPED_TRACE(opening.dialog);
        const QString kind = QString::fromLatin1(opening.kind);
        reader.readAgain(kind); // Copy and Rename are one form with two captions
        const qsizetype before = reader.windows.size();
        opening.open();
        EXPECT_TRUE(reader.windows.mid(before).contains(kind)) << qPrintable(reader.report());
    }
    EXPECT_TRUE(reader.windows.contains(QStringLiteral("zvManager::TfrmTemplateAssoc")));
    std::printf("[ accessibility ] zvManager dialogs: %s\n", qPrintable(reader.report().section(u':', 0, 0)));
    EXPECT_TRUE(reader.problems.isEmpty()) << qPrintable(reader.report());
}

} // namespace
} // namespace zvManager::test
