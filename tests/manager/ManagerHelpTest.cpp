/*
 * Drives the manager's main window with simulated menu triggers and F1 presses, then checks by
 * file name which help page the viewer shows. A test that calls installHelp() first runs against a
 * copy of the shipped pages in its own program folder; one that does not sees a program without
 * help. Tests read the outcome through shownPage(). For a dialog, both the key press and the
 * reading sit in a handler handed to prompts before the action that opens the form.
 */
#include "SessionFixture.h"

#include "common/help/HelpSupport.h"
#include "common/help/HelpWindow.h"
#include "manager/TfrTemplateRegistry.h"
#include "platform/ui/MessageFlags.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>

#include <iterator>
#include <tuple>

namespace zvManager::test {
namespace {

// The macro must expand to a string literal at compile time, since QStringLiteral accepts nothing
// else.
const QString kShippedHelp = QStringLiteral(ZV_MANAGER_HELP_FOLDER);

// The program with the help pages it ships installed beside it, and the help viewer registered
// as the program registers it.
class ManagerHelpTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        zv::RegisterHelpViewer(true);
    }

    void TearDown() override
    {
        // A test that never opened help has no current window, hence the null check. The window is
        // closed while the viewer is still registered, and the base fixture goes last, mirroring
        // SetUp.
        if (zv::HelpWindow *window = zv::HelpWindow::current())
            window->close();
        zv::RegisterHelpViewer(false);
        SessionTest::TearDown();
    }

    // A failed ASSERT in here leaves only this helper: the test is marked failed but carries on,
    // possibly with folder still empty.
    void installHelp()
    {
        // Despite its file-like suffix this is a directory holding loose .htm pages.
        const QString target = programFolder.filePath(QStringLiteral("zvManager.chm"));
        ASSERT_TRUE(QDir().mkpath(target));
        QDirIterator pages(kShippedHelp, {QStringLiteral("*.htm")}, QDir::Files);
        int copied = 0;
        while (pages.hasNext()) {
            const QString page = pages.next();
            // QFile::copy does not overwrite, so a second call within one test would fail here.
            ASSERT_TRUE(QFile::copy(page, QDir(target).filePath(QFileInfo(page).fileName())));
            ++copied;
        }
        // With no pages copied, the link check's loop would have nothing to visit and would pass
        // without testing anything.
        ASSERT_GT(copied, 0) << kShippedHelp.toStdString();
        // Taken after mkpath because canonicalFilePath returns an empty string for a path that
        // does not exist.
        folder = QFileInfo(target).canonicalFilePath();
    }

    // A hidden window counts as showing nothing, so a page left over in it cannot satisfy an
    // expectation.
    QString shownPage() const
    {
        const zv::HelpWindow *window = zv::HelpWindow::current();
        return window && window->isVisible() ? QFileInfo(window->page()).fileName() : QString();
    }

    QString folder;
};

TEST_F(ManagerHelpTest, ContentsLeadToAPageForEveryPartOfTheProgram)
{
    installHelp();
    start(hostArguments());
    main->mnuHelpContents->trigger();
    EXPECT_EQ(shownPage(), QStringLiteral("index.htm"));
    EXPECT_EQ(zv::HelpWindow::current()->windowTitle(), QStringLiteral("Zovanti System Management"));

    // Every link of every page leads to a page that is there.
    QDirIterator pages(folder, {QStringLiteral("*.htm")}, QDir::Files);
    // The capture stops at a quote or '#': href="a.htm#part" yields a.htm, while href="#part" does
    // not match at all. Any other target is looked up as a file in the folder, so a web address in
    // a page would fail the test.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    while (pages.hasNext()) {
        QFile page(pages.next());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            SCOPED_TRACE((page.fileName() + QStringLiteral(" -> ") + target).toStdString());
            EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(target)));
        }
    }
}

TEST_F(ManagerHelpTest, F1ShowsTheHelpOfThePageOrFormItIsPressedOn)
{
    installHelp();
    QString signOnHelp;
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        auto *access = form.findChild<QLineEdit *>(QStringLiteral("edtUsername"));
        QTest::keyClick(access, Qt::Key_F1);
        // Read while the form is still open, and compared only after start() returns. The codes
        // are then entered so that the sign-on completes and the rest of the test has its pages.
        signOnHelp = shownPage();
        access->setText(kAccessCode);
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    start(hostArguments() << QStringLiteral("-tab=3"), false);
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(signOnHelp, QStringLiteral("SignOn.htm"));

    // A field's keyword is its parameter's name, which has no page: the page's help is shown.
    QTest::keyClick(siteFrame()->findChild<QLineEdit *>(kSiteName), Qt::Key_F1);
    EXPECT_EQ(shownPage(), QStringLiteral("SiteParameters.htm"));
    QTest::keyClick(main->pgMain->tabBar(), Qt::Key_F1);
    EXPECT_EQ(shownPage(), QStringLiteral("223.htm"));

    main->pgMain->setCurrentIndex(tabOf(QStringLiteral("About")));
    QTest::keyClick(main->pgMain->currentWidget(), Qt::Key_F1);
    EXPECT_EQ(shownPage(), QStringLiteral("162.htm"));

    QString sourcePathHelp;
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        QTest::keyClick(static_cast<TfrmDefaultSourcePath &>(form).edtDefaultSource, Qt::Key_F1);
        sourcePathHelp = shownPage();
        // Rejecting closes the form without accepting a path.
        form.reject();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_EQ(sourcePathHelp, QStringLiteral("DefaultSourcePath.htm"));
}

TEST_F(ManagerHelpTest, F1OnEveryPageAndOnItsTabShowsThatPagesHelp)
{
    installHelp();
    start(hostArguments());
    ASSERT_TRUE(signedOn());
    const struct
    {
        const char *caption;
        const char *page; // F1 on the page
        const char *tab;  // F1 on the page tabs, by the page's help context
    } rows[] = {
        {"About", "162.htm", "162.htm"},
        {"Object Registry", "ObjectRegistry.htm", "210.htm"},
        {"Template Registry", "TemplateRegistry.htm", "214.htm"},
        {"Site Parameters", "SiteParameters.htm", "223.htm"},
        {"Shutdown", "Shutdown.htm", "225.htm"},
        {"Monitor", "Monitor.htm", "1541.htm"},
    };
    // A page added to the program without a row here fails at this point instead of going
    // unchecked.
    ASSERT_EQ(main->pgMain->count(), int(std::size(rows)));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.caption);
        main->pgMain->setCurrentIndex(tabOf(QString::fromLatin1(row.caption)));
        QTest::keyClick(main->pgMain->currentWidget(), Qt::Key_F1);
        EXPECT_EQ(shownPage(), QString::fromLatin1(row.page));
        QTest::keyClick(main->pgMain->tabBar(), Qt::Key_F1);
        EXPECT_EQ(shownPage(), QString::fromLatin1(row.tab));
        // The context's page is the page's own.
        QFile byName(QDir(folder).filePath(QString::fromLatin1(row.page)));
        QFile byContext(QDir(folder).filePath(QString::fromLatin1(row.tab)));
        ASSERT_TRUE(byName.open(QIODevice::ReadOnly) && byContext.open(QIODevice::ReadOnly));
        // Compared byte for byte: for Object Registry, ObjectRegistry.htm must equal 210.htm. The
        // About row names one file twice, so there the comparison is trivially true.
        EXPECT_EQ(byName.readAll(), byContext.readAll());
    }

    // The template registry's two forms have pages of their own.
    main->pgMain->setCurrentIndex(tabOf(QStringLiteral("Template Registry")));
    auto *templates = main->findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(templates);
    for (const auto &[button, form, page] : {std::tuple{templates->btnDefaults, "frmTemplateDefaults", "TemplateDefaults.htm"},
                                             std::tuple{templates->btnAssoc, "frmTemplateAssoc", "TemplateAssoc.htm"}}) {
        SCOPED_TRACE(form);
        // Fresh for each form, so if the handler never ran the comparison would see an empty
        // string, not the previous form's page.
        QString shown;
        prompts.onForm(QString::fromLatin1(form), [&shown, this](QDialog &dialog) {
            QTest::keyClick(&dialog, Qt::Key_F1);
            shown = shownPage();
            dialog.reject();
        });
        button->click();
        EXPECT_EQ(shown, QString::fromLatin1(page));
    }
}

TEST_F(ManagerHelpTest, WithoutItsPagesHelpSaysWhereTheyBelong)
{
    start(hostArguments());
    const QString expected = QStringLiteral("Help is not installed: ") + programFolder.filePath(QStringLiteral("zvManager.chm"));
    // One answer is queued ahead of each action that brings up the message.
    prompts.answer(zv::ui::IDOK, expected);
    main->mnuHelpContents->trigger();
    prompts.answer(zv::ui::IDOK, expected);
    QTest::keyClick(main->pgMain->tabBar(), Qt::Key_F1);
    // Comparing the whole list also proves that each action produced the message just once and
    // that nothing else was shown.
    EXPECT_EQ(prompts.messages(), (QStringList{expected, expected}));
    EXPECT_TRUE(shownPage().isEmpty());
}

} // namespace
} // namespace zvManager::test
