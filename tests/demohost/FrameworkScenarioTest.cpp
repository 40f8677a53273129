/*
 * Drives the framework's controls inside the demo host against the demo server and checks both
 * ends: what the widgets show and which remote procedures the server was asked to run. The view
 * tests open a control by its ProgID, poll until its status stops reading "Loading...", act with
 * mouse or key events, then compare texts, call counts and arguments. Forms that must be worked
 * while open get their script queued on prompts before the click, key or menu action that opens
 * them. Tests of server events change the demo data directly and wait for the control to catch up
 * by itself. Where a step needs its own call count, it takes a baseline first.
 */
#include "DemoScenario.h"

#include "common/components/FrameworkClassIds.h"
#include "common/components/ICWAD.h"
#include "common/components/ILauncher.h"
#include "common/components/IPtDetail.h"
#include "common/host/HostClassIds.h"
#include "controls/lists/TzvListBox.h"
#include "testkit/demo/DemoFrameworkModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using FrameworkScenario = DemoScenario;

// A control without a pnlStatus label gives a null string, which differs from "Loading...", so a
// wait on the status ends at once for it.
QString status(const QWidget *control)
{
    const auto *label = control->findChild<QLabel *>(QStringLiteral("pnlStatus"));
    return label ? label->text() : QString();
}

// The current item is cleared first so that the click is a change of row even when that row was
// current already. visualItemRect answers in viewport coordinates, which is why the click goes to
// the viewport and not to the tree itself. Nothing scrolls here, so the row has to be in view.
void clickRow(QTreeWidget *list, int row)
{
    list->setCurrentItem(nullptr);
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// The y position is the middle of the row, counted from the first one visible: with TopIndex 0 and
// ItemHeight 16, index 2 gives 2 * 16 + 8 = 40. An index before TopIndex would give a negative y,
// so the item must be in view.
void clickItem(zv::TzvListBox &list, int index)
{
    const int y = (index - list.TopIndex()) * list.ItemHeight() + list.ItemHeight() / 2;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, y));
}

} // namespace

TEST_F(FrameworkScenario, TheSessionsUserIsTheSignedOnUsersObject)
{
    EXPECT_EQ(host->user()->Handle(), zv::testkit::demo::user.duz);
    EXPECT_EQ(host->user()->Name(), zv::testkit::demo::user.name);
    EXPECT_EQ(argumentsOf(QStringLiteral("JOVOUSCX USERINFO")), QStringList{QStringLiteral("0")});
    // The global accessor has to give the same user as the host's own object.
    EXPECT_EQ(zv::zvUser()->Handle(), zv::testkit::demo::user.duz);
}

TEST_F(FrameworkScenario, TheUsersKeysAreTheDemoUsersForOneNameAsForSeveral)
{
    // Besides a plain hit and a plain miss, the table holds a name in lower case that must be
    // found, and "QOZ", the start of a held key, which must not be: a key matches by its whole
    // name.
    const struct
    {
        const char *key;
        bool held;
    } keys[] = {{"QOZ MANAGER", true}, {"tavz asthma edit", true}, {"XANQ ADMIN", false}, {"QOZ", false}};
    QStringList names, answers;
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(host->user()->HasKey(QString::fromLatin1(k.key)), k.held);
        names << QString::fromLatin1(k.key);
        answers << (k.held ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The joined query must answer in the order asked, one digit for each name: the four rows
    // above give "1^1^0^0".
    EXPECT_EQ(host->user()->HasKeys(names.join(u'^')), answers.join(u'^'));
}

TEST_F(FrameworkScenario, EachViewListsTheDemoPatientsEntriesAndShowsADetail)
{
    for (const QString &progId : {zv::frameworkids::alertsProgId(), zv::frameworkids::medListProgId(),
                                  zv::frameworkids::visitsProgId(), zv::frameworkids::crisesProgId(),
                                  zv::frameworkids::remindersProgId(), zv::frameworkids::labOrdersProgId(),
                                  zv::frameworkids::consultOrdersProgId()}) {
        SCOPED_TRACE(progId.toStdString());
        QWidget *control = open(progId);
        ASSERT_TRUE(control);
        auto *list = child<QTreeWidget>(control, "lvItems");
        ASSERT_TRUE(pollUntil([&] { return status(control) != QLatin1String("Loading..."); }));
        // On an empty list the status text is printed, since that is where the control would say
        // why nothing came.
        ASSERT_GT(list->topLevelItemCount(), 0) << status(control).toStdString();
        // The detail is read straight after the click with no polling, so the control must have
        // filled it by the time the click returns.
        clickRow(list, 0);
        EXPECT_FALSE(child<QPlainTextEdit>(control, "DetailView")->toPlainText().isEmpty());
    }
    // One control for each ProgID in the loop: opening the next leaves the earlier ones in place.
    // A view added to the list above changes this number too.
    EXPECT_EQ(window->controlCount(), 7);
}

TEST_F(FrameworkScenario, TheViewsDateTheDemoDataFromTodayAndShowEveryDateAsADate)
{
    // Month names are parsed and written in English whatever the locale of the machine running the
    // test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate today = zv::testkit::demo::today();
    // The server's raw form, seven digits with an optional fraction, must not reach the user; the
    // second pattern is the form that must, with or without a time.
    const QRegularExpression fileManDate(QStringLiteral("^\\d{7}(\\.\\d*)?$"));
    const QRegularExpression shownDate(QStringLiteral("^\\d{2}-[A-Z][a-z]{2}-\\d{4}( \\d{2}:\\d{2})?$"));
    // "dd-MMM-yyyy" is eleven characters long, so left(11) drops whatever follows. That lets the
    // same helper read a cell with a time and, further down, a joined row ending in "|FUTURE".
    const auto dateOf = [&](const QString &shown) {
        return english.toDate(shown.left(11), QStringLiteral("dd-MMM-yyyy"));
    };
    // The date stands in a different column from view to view. The alerts and reminders views are
    // not in this table.
    const struct
    {
        QString progId;
        int dateColumn;
    } views[] = {
        {zv::frameworkids::medListProgId(), 2},   {zv::frameworkids::visitsProgId(), 1},
        {zv::frameworkids::crisesProgId(), 1},    {zv::frameworkids::labOrdersProgId(), 2},
        {zv::frameworkids::consultOrdersProgId(), 1},
    };
    QTreeWidget *visits = nullptr;
    for (const auto &view : views) {
        SCOPED_TRACE(view.progId.toStdString());
        QWidget *control = open(view.progId);
        ASSERT_TRUE(control);
        auto *list = child<QTreeWidget>(control, "lvItems");
        ASSERT_TRUE(pollUntil([&] { return status(control) != QLatin1String("Loading..."); }));
        ASSERT_GT(list->topLevelItemCount(), 0);
        // The visits list is kept for the checks after the loop, which need its status column as
        // well as its date.
        if (view.progId == zv::frameworkids::visitsProgId())
            visits = list;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString date = list->topLevelItem(i)->text(view.dateColumn);
            SCOPED_TRACE(date.toStdString());
            EXPECT_FALSE(fileManDate.match(date).hasMatch());
            EXPECT_TRUE(shownDate.match(date).hasMatch());
            // Only what lies ahead is dated after today: the future appointment.
            if (list->topLevelItem(i)->text(2) != QLatin1String("FUTURE"))
                EXPECT_LE(dateOf(date), today);
        }
    }
    // The open visit is today's, at its time, and checked in; the next appointment lies ahead.
    ASSERT_TRUE(visits);
    // Date and status are joined so that one comparison proves both belong to the same visit; a
    // match on each column apart could come from two different rows.
    QStringList rows;
    for (int i = 0; i < visits->topLevelItemCount(); ++i)
        rows << visits->topLevelItem(i)->text(1) + QLatin1Char('|') + visits->topLevelItem(i)->text(2);
    EXPECT_TRUE(rows.contains(english.toString(zv::testkit::demo::visit.when(), QStringLiteral("dd-MMM-yyyy hh:mm"))
                              + QStringLiteral("|CHECKED IN")))
        << rows.join(u' ').toStdString();
    for (const QString &row : std::as_const(rows)) {
        if (row.endsWith(QLatin1String("|FUTURE")))
            EXPECT_GT(dateOf(row), today);
    }
}

TEST_F(FrameworkScenario, TheVisitsKeepTheRowBeingReadAndItsDetailAcrossTheirReload)
{
    QWidget *control = open(zv::frameworkids::visitsProgId());
    ASSERT_TRUE(control);
    auto *list = child<QTreeWidget>(control, "lvItems");
    auto *detail = child<QPlainTextEdit>(control, "DetailView");
    ASSERT_TRUE(pollUntil([&] { return status(control) != QLatin1String("Loading..."); }));
    // Row 1 is the one read below, so at least two visits are needed.
    ASSERT_GE(list->topLevelItemCount(), 2);
    clickRow(list, 1);
    // The texts of the first two columns identify the visit, because its row number may change
    // when the new one comes in.
    const QString read = list->topLevelItem(1)->text(0) + list->topLevelItem(1)->text(1);
    const QString shown = detail->toPlainText();
    ASSERT_FALSE(shown.isEmpty());
    // Counted after the click, so the request that filled the detail is already in the baseline
    // and a further one would show.
    const int details = calls(QStringLiteral("JOVOENCV DETAIL"));

    // Another visit comes in above it: the same row stays selected, its detail as it was.
    demo.framework().addVisit(QStringLiteral("V480^EYE CLINIC^") + zv::testkit::demo::fileManDay(zv::testkit::demo::today().addDays(90))
                              + QStringLiteral(".14^FUTURE"));
    // The second LIST call shows that the reload was asked for, and the empty status that it has
    // finished. Checking the row on the count alone could catch the list half way.
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("JOVOENCV LIST")) == 2 && status(control).isEmpty(); }));
    ASSERT_TRUE(list->currentItem());
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(list->currentItem()->text(0) + list->currentItem()->text(1), read);
    EXPECT_EQ(detail->toPlainText(), shown);
    // Restoring the selection must not ask the server for the detail again.
    EXPECT_EQ(calls(QStringLiteral("JOVOENCV DETAIL")), details);
}

TEST_F(FrameworkScenario, TheVisitsReloadWhenTheServerPostsTheirEvent)
{
    QWidget *control = open(zv::frameworkids::visitsProgId());
    ASSERT_TRUE(control);
    auto *list = child<QTreeWidget>(control, "lvItems");
    ASSERT_TRUE(pollUntil([&] { return status(control) != QLatin1String("Loading..."); }));
    const int before = list->topLevelItemCount();
    demo.framework().addVisit(QStringLiteral("V470^EYE CLINIC^3260202.14^FUTURE"));
    ASSERT_TRUE(pollUntil([&] { return list->topLevelItemCount() == before + 1; }));
    // One call for the first load and one for the event: a single event may not cause two reloads.
    EXPECT_EQ(calls(QStringLiteral("JOVOENCV LIST")), 2);
}

TEST_F(FrameworkScenario, ThePostingsTileShowsItsLettersAndItsDialog)
{
    QWidget *control = open(zv::frameworkids::cwadProgId());
    ASSERT_TRUE(control);
    EXPECT_EQ(child<QLabel>(control, "lblPostings")->text(), QStringLiteral("CWAF"));
    // The allergy's report, then the crisis note's, each with its own text.
    QStringList reports;
    // Closing the report from its own script lets the postings form's script go on to its next
    // click. The title and text are kept as "title|text" because they are checked only after the
    // form has closed.
    const auto read = [&reports](QDialog &report) {
        reports << report.windowTitle() + QLatin1Char('|') + report.findChild<QPlainTextEdit *>(QStringLiteral("txtReport"))->toPlainText();
        report.reject();
    };
    // Queued twice because two reports open, one for each item clicked in the postings form.
    prompts.onForm(QStringLiteral("DemoReportWindow"), read);
    prompts.onForm(QStringLiteral("DemoReportWindow"), read);
    prompts.onForm(QStringLiteral("frmCWAD"), [&](QDialog &form) {
        auto *allergies = form.findChild<zv::TzvListBox *>(QStringLiteral("lstAllergies"));
        auto *notes = form.findChild<zv::TzvListBox *>(QStringLiteral("lstNotes"));
        ASSERT_EQ(allergies->Count(), 2);
        ASSERT_EQ(notes->Count(), 4);
        // The tile's letters are the kinds of posting the list shows, each once.
        QStringList letters = child<QLabel>(control, "lblPostings")->text().split(QString(), Qt::SkipEmptyParts);
        QStringList kinds;
        for (int i = 0; i < notes->Count(); ++i) {
            // The kind of posting is the second caret piece of the list's string.
            const QString kind = notes->Strings(i).section(QLatin1Char('^'), 1, 1);
            if (!kinds.contains(kind))
                kinds << kind;
        }
        // Both sides are sorted, so the order of the letters on the tile does not matter, only
        // that the same set appears. A letter shown twice would still fail, as kinds holds no
        // duplicates.
        letters.sort();
        kinds.sort();
        EXPECT_EQ(letters, kinds);
        // The allergy is clicked before the note, and the checks on reports[1] rely on that order.
        clickItem(*allergies, 0);
        clickItem(*notes, 0);
        form.reject();
    });
    QTest::mouseClick(child<QLabel>(control, "lblPostings"), Qt::LeftButton);
    EXPECT_EQ(argumentsOf(QStringLiteral("JOVOARCV DETAIL")), QStringList{QStringLiteral("7|31")});
    EXPECT_EQ(argumentsOf(QStringLiteral("TIU GET RECORD TEXT")), QStringList{QStringLiteral("TIU1")});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].startsWith(QStringLiteral("Crisis Note|"))) << reports[1].toStdString();
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Patient fell twice this year."))) << reports[1].toStdString();
    EXPECT_FALSE(reports[1].contains(QStringLiteral("not found"))) << reports[1].toStdString();

    // A new allergy: the server's event refreshes the tile.
    const int before = calls(QStringLiteral("JOVOCACV CWAD"));
    demo.framework().addAllergy(QStringLiteral("33^LATEX^MILD^ITCHING"));
    // More than one refresh is accepted here, unlike the visits, where the count is exact.
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("JOVOCACV CWAD")) > before; }));
}

TEST_F(FrameworkScenario, ThePostingsTileTakesTheFocusAndOpensByKey)
{
    QWidget *control = open(zv::frameworkids::cwadProgId());
    ASSERT_TRUE(control);
    const QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // The label need not hold the focus itself: the focused widget is recognized by having
    // lblPostings among its descendants.
    EXPECT_TRUE(focus->findChild<QLabel *>(QStringLiteral("lblPostings"))) << "the tile has the focus";
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        prompts.onForm(QStringLiteral("frmCWAD"), [](QDialog &form) {
            EXPECT_EQ(form.findChild<zv::TzvListBox *>(QStringLiteral("lstAllergies"))->Count(), 2);
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        press(control, key);
        // An unused script means the key did not open the form. Checking inside the loop ties the
        // failure to its key, before the next script is queued.
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
    }
}

TEST_F(FrameworkScenario, TheDetailButtonShowsThePatientsReport)
{
    QWidget *control = open(zv::frameworkids::ptDetailProgId());
    ASSERT_TRUE(control);
    auto *button = child<QToolButton>(control, "Button");
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(argumentsOf(QStringLiteral("JOVOPTCX PTINQ")), QStringList{QStringLiteral("7")});
    const QWidget *report = nullptr;
    // No script is queued for this report: it stays open after the click and is looked up among
    // the top-level windows. The visibility test passes over a hidden window of the same name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("DemoReportWindow") && w->isVisible())
            report = w;
    }
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->findChild<QPlainTextEdit *>(QStringLiteral("txtReport"))->toPlainText().contains(zv::testkit::demo::patient.name));
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Patient Detail")); // the host's title for the button's report
    // The report is still open at this point, so the second click must reuse it without another
    // request to the server.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls(QStringLiteral("JOVOPTCX PTINQ")), 1) << "the open report comes forward";
}

TEST_F(FrameworkScenario, TheHostGivesTheLauncherTheManagementUtilityOnTheDemoServer)
{
    QWidget *control = open(zv::frameworkids::launcherProgId());
    ASSERT_TRUE(control);
    auto launcher = window->site().as<zv::ILauncher>();
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->Caption(), QStringLiteral("zvManager"));
    EXPECT_EQ(child<QToolButton>(control, "Button")->text(), QStringLiteral("zvManager"));
    // Only the file name is compared, as the directory depends on where the host is installed; the
    // next check asks that the path be absolute.
    EXPECT_EQ(QFileInfo(launcher->ExeName()).fileName(), QStringLiteral("zvManager"));
    EXPECT_TRUE(QFileInfo(launcher->ExeName()).isAbsolute());
    // The utility must be pointed at the server this test runs, so address and port are read from
    // it and not written out.
    EXPECT_EQ(launcher->CommandLine(), QStringLiteral("-host=%1 -port=%2").arg(server.address()).arg(server.port()));
}

TEST_F(FrameworkScenario, TheLauncherStartsItsProgramWithThePatientsName)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record.txt"));
    // Set before the launch because a started program inherits the environment, and this is how
    // the recorder learns which file to write.
    qputenv("ZV_LAUNCH_RECORD", record.toLocal8Bit());
    QWidget *control = open(zv::frameworkids::launcherProgId());
    ASSERT_TRUE(control);
    auto launcher = window->site().as<zv::ILauncher>();
    ASSERT_TRUE(launcher);
    // The recorder takes the place of the host's own program, so the button starts something whose
    // arguments can be read back.
    launcher->SetExeName(QStringLiteral(ZV_LAUNCH_RECORDER));
    launcher->SetCommandLine(QStringLiteral("--pt @PATIENT"));
    QTest::mouseClick(child<QToolButton>(control, "Button"), Qt::LeftButton);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return QFile::exists(record); }, 10000));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The recorder writes one argument to a line. value() gives an empty string past the end, so a
    // record that is too short fails the checks instead of stopping the run.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("--pt"));
    EXPECT_FALSE(lines.value(1).isEmpty());
    // Cleared so that programs started by later tests in this process do not inherit the path.
    qunsetenv("ZV_LAUNCH_RECORD");
}

TEST_F(FrameworkScenario, TheSignatureCodeGoesEncipheredAndNoLogHoldsIt)
{
    const QString code = zv::testkit::DemoFrameworkModule::signatureCode();
    const QString enciphered = host->user()->ESigValidate(code);
    ASSERT_FALSE(enciphered.isEmpty());
    // A refused code comes back as an empty string, an accepted one as its enciphered form.
    EXPECT_EQ(host->user()->ESigValidate(QStringLiteral("WRONG1")), QString());
    int checks = 0;
    for (const zv::testkit::LoggedRequest &logged : server.requests()) {
        if (logged.request.rpcName() != QLatin1String("JOVOUSCX VALIDSIG"))
            continue;
        ++checks;
        // For this call the log keeps no raw frame, and the parameters it does keep may contain
        // neither the clear nor the enciphered code.
        EXPECT_TRUE(logged.frame.isEmpty());
        for (const zv::testkit::RpcParameter &p : logged.request.params) {
            const QString text = logged.request.paramText(p.index);
            EXPECT_FALSE(text.contains(code) || text.contains(enciphered)) << text.toStdString();
        }
    }
    // One logged request for each ESigValidate call above. It also proves that the loop found
    // something to check.
    EXPECT_EQ(checks, 2);
}

TEST_F(FrameworkScenario, TheSignatureDialogOpensFromTheControlMenuAndAsksTheServer)
{
    const QString code = zv::testkit::DemoFrameworkModule::signatureCode();
    // Each way scripts the dialog, then states how many checks the server must have run and what
    // the status bar must say. The first sends two codes, so 2; Escape leaves with text typed but
    // nothing sent, so 0.
    const struct
    {
        const char *name;
        std::function<void(QDialog &)> script;
        int checks;
        const char *status;
    } ways[] = {
        {"a wrong code, then the right one",
         [&](QDialog &form) {
             auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
             QTest::keyClicks(edit, QStringLiteral("WRONG1"));
             QTest::keyClick(edit, Qt::Key_Return);
             // A refused code must leave the dialog open with its message showing, so the user can
             // try again.
             ASSERT_TRUE(form.isVisible());
             EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("pnlMessage"))->isVisible());
             EXPECT_EQ(edit->selectedText(), QStringLiteral("WRONG1")); // typing replaces it
             QTest::keyClicks(edit, code);
             QTest::keyClick(edit, Qt::Key_Return);
             EXPECT_FALSE(form.isVisible());
         },
         2, "The electronic signature code was accepted."},
        {"Escape",
         [](QDialog &form) {
             QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("edtESig")), QStringLiteral("DEMO"));
             QTest::keyClick(&form, Qt::Key_Escape);
             EXPECT_FALSE(form.isVisible());
         },
         0, "No electronic signature code was accepted."},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The count runs on from one way to the next, so each is measured as a difference: the
        // second starts at 2 and must still be at 2 afterwards.
        const int before = calls(QStringLiteral("JOVOUSCX VALIDSIG"));
        prompts.onForm(QStringLiteral("frmESig"), way.script);
        window->mnuSignature->trigger();
        EXPECT_EQ(calls(QStringLiteral("JOVOUSCX VALIDSIG")) - before, way.checks);
        EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromLatin1(way.status));
    }
}
