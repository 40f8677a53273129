/*
 * Drives the postings tile from outside: the tests create it through the class registry, place it
 * on a window and check its letters, caption, tool tip and event registrations. The fixture's fake
 * host supplies the patient, session and print service, while scripted server answers decide what
 * each look-up returns. A patient commit, a server event or a click makes the tile ask again, and
 * a click also opens the dialog that lists allergies and notes. Dialogs and error boxes are
 * answered by scripts that must be in place before the action that raises them.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/ICWAD.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"
#include "controls/lists/FontPixels.h"
#include "controls/lists/TzvListBox.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/LocaleGuard.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FrameworkAnswers.h"

#include <QAccessible>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Takes the list by value, so the caller's copy keeps its order. Used where two events are
// registered and the order of registration is not part of what the test promises.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A second listener beside the tile. It keeps only the type of each event, in order of arrival,
// and ignores the payload and the RPC callbacks.
struct EventCounter : ILYS_SessionEvents
{
    void RPCCallback(RpcHandle, const QString &) override {}
    void RPCCallbackError(RpcHandle, int, const QString &) override {}
    void EventCallback(const QString &type, const QString &) override { events << type; }
    QStringList events;
};

// The postings tile as the host makes it, by its ProgID, on a window.
class TCWADTest : public ::testing::Test
{
protected:
    // Everything the tile reads must be set before open(), because the first look-up happens while
    // the tile is being made. A test that needs other starting values changes them before it calls
    // open().
    void SetUp() override
    {
        ReleaseAll();
        zvPrinter::ReleaseAll(); // the print service of an earlier test
        testkit::registerComponentFile(QStringLiteral(ZV_JOVCWAD_FILE));
        host.patient()->setDFN(7);
        answers.postingLetters = QStringLiteral("CW");
        answers.recordFlags = {QStringLiteral("HIGH RISK FOR SUICIDE"), QStringLiteral("Assigned 01/05/2004")};
        answers.lists[QStringLiteral("JOVOARCV")] = {QStringLiteral("31^PENICILLIN^SEVERE^HIVES"),
                                                     QStringLiteral("0^NO KNOWN ALLERGIES^^"),
                                                     QStringLiteral("^NOT REVIEWED^^")};
        // Five rows, of which the dialog lists four, since the second has no id. The row index in
        // the dialog therefore differs from the index here: 502 is third in this list but row 1 in
        // the box. The last piece is a date with the year counted from 1700, so 3040105 is 304 +
        // 1700 = 2004, January 5, shown as 05-Jan-2004.
        answers.lists[QStringLiteral("JOVOCACV")] = {
            QStringLiteral("501^C^Crisis note^^3040105"), QStringLiteral("^W^no id, not listed^^3040106"),
            QStringLiteral("502^F^Behavioral flag^^3040107"), QStringLiteral("503^^No letter^^3040108"),
            QStringLiteral("504^A^Adverse reactions^^3040109")};
    }
    // The tile goes first, while the host's session and patient still exist for it to unregister
    // from. Only then are the session and print services released.
    void TearDown() override
    {
        close();
        ReleaseAll();
        zvPrinter::ReleaseAll();
    }

    // Makes the tile and its control on a new window and shows it, which the visibility and mouse
    // checks depend on. The returned widget must not be used after close().
    QWidget &open()
    {
        tile = com::ClassRegistry::instance().create<ICWAD>(frameworkids::cwadProgId());
        window = new QWidget;
        QWidget *w = com::requireInterface<com::IOleControl>(tile)->controlWidget(window);
        window->show();
        return *w;
    }
    // May be called twice or with nothing open: the tile pointer is null after the reset, and the
    // QPointer becomes null when its window is deleted. Tests call it to check what is left
    // behind, and TearDown calls it again.
    void close()
    {
        if (tile)
            com::requireInterface<com::IOleControl>(tile)->controlTerminate();
        // The control is terminated before the last reference held here is dropped, and the window
        // goes after both, so the tile still has its window while it shuts down.
        tile.reset();
        delete window.data();
    }
    // Looks the label up by object name on every call and dereferences the result unchecked, so
    // open() must have run and the name must match the tile's own. The same holds for panel().
    QLabel &letters() const { return *window->findChild<QLabel *>(QStringLiteral("lblPostings")); }
    QFrame &panel() const { return *window->findChild<QFrame *>(QStringLiteral("pnlButton")); }
    // Picks the record flag windows out of all reports shown so far. Closed windows stay in the
    // list, so the size counts how many were opened, not how many are still up; closed() on the
    // print service tells the rest.
    QList<testkit::FakeReport> flagWindows() const
    {
        QList<testkit::FakeReport> out;
        for (const auto &r : host.print()->reports()) {
            if (r.title == QLatin1String("Record Flags"))
                out << r;
        }
        return out;
    }
    // Clicks the middle of a row, counted from the first visible one. With TopIndex 0 and an item
    // height of 16, row 2 gives y = 2 * 16 + 8 = 40. The row must already be scrolled into view,
    // as nothing here scrolls the list.
    static void clickItem(TzvListBox &list, int index)
    {
        const int y = (index - list.TopIndex()) * list.ItemHeight() + list.ItemHeight() / 2;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, y));
    }

    // The order of these members matters: the server fixture is built on the host's session and
    // the answers on the server. Members are destroyed in reverse, so the locale is restored last.
    testkit::LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    testkit::FakeHost host;
    testkit::VisitFixture server{*host.session()};
    testkit::FrameworkAnswers answers{server};
    std::shared_ptr<ICWAD> tile;
    // Does not own the window; close() deletes it. The pointer clears itself if the window goes
    // away by another route.
    QPointer<QWidget> window;
};

} // namespace

// The patient is cleared before open(), since SetUp has already chosen 7. Without a patient there
// is no id to build a GMRA event name from and nothing to ask the server, so only REFRESH is
// registered and the look-up count stays 0.
TEST_F(TCWADTest, WithoutAPatientTheTileIsOffAndListensOnlyForRefresh)
{
    host.patient()->setDFN(0);
    QWidget &w = open();
    EXPECT_FALSE(w.isEnabled());
    EXPECT_TRUE(letters().text().isEmpty());
    EXPECT_EQ(tile->Caption(), QStringLiteral("No Postings"));
    EXPECT_EQ(host.session()->registeredEvents(), QStringList{QStringLiteral("REFRESH")});
    EXPECT_EQ(server.countOf(QStringLiteral("JOVOCACV CWAD")), 0);
    EXPECT_EQ(panel().toolTip(), QStringLiteral("Click to display patient postings."));
}

TEST_F(TCWADTest, ShowsTheLettersAndFollowsThePatientAndItsEvent)
{
    QWidget &w = open();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(letters().text(), QStringLiteral("CW"));
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings"));
    EXPECT_EQ(sorted(host.session()->registeredEvents()), (QStringList{"GMRA.7", "REFRESH"}));

    // The new answer is in place before fireCommitted(), because the commit is what makes the tile
    // look up again. Moving to patient 8 must also swap GMRA.7 for GMRA.8; a registration left
    // over would refresh the tile for someone else's event.
    host.patient()->setDFN(8);
    answers.postingLetters.clear();
    host.patient()->fireCommitted();
    EXPECT_EQ(tile->Caption(), QStringLiteral("No Postings"));
    EXPECT_EQ(sorted(host.session()->registeredEvents()), (QStringList{"GMRA.8", "REFRESH"}));

    answers.postingLetters = QStringLiteral("A");
    host.session()->fireServerEvent(QStringLiteral("GMRA.8"));
    // The refresh after a server event needs a turn of the event loop, unlike the one after a
    // commit, whose result is checked as soon as fireCommitted() returns.
    QCoreApplication::processEvents();
    EXPECT_EQ(letters().text(), QStringLiteral("A"));
    // One look-up each for the opening, the commit and the event. An extra entry would mean that
    // one of these steps asks the server twice.
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOCACV CWAD")), (QStringList{"7", "8", "8"}));

    close();
    EXPECT_TRUE(host.session()->registeredEvents().isEmpty());
    EXPECT_EQ(host.patient()->sinkCount(), 0);
}

// Flag windows depend on both the letter F in the answer and the popup switch. With the switch
// off, opening shows none; turning it on shows one at once from the letters already held. After
// that a commit closes the old window and opens a new one, while an event only closes.
TEST_F(TCWADTest, RecordFlagsOpenOnAPatientCommitAndAnEventOnlyClosesThem)
{
    answers.postingLetters = QStringLiteral("CWF");
    open();
    EXPECT_TRUE(flagWindows().isEmpty());
    tile->SetPopupFlags(true);
    ASSERT_EQ(flagWindows().size(), 1);
    // Copied, because flagWindows() returns a temporary list and the handle is needed after more
    // windows have opened.
    const testkit::FakeReport first = flagWindows()[0];
    EXPECT_FALSE(first.modal);
    EXPECT_EQ(first.headerText1, QStringLiteral("@PATIENT"));
    EXPECT_EQ(first.headerText2, QStringLiteral("@PATIENT"));
    EXPECT_TRUE(first.text.contains(QStringLiteral("HIGH RISK FOR SUICIDE")));

    // Switched on again while the window is open: the flag only.
    server.clearLog();
    tile->SetPopupFlags(true);
    EXPECT_EQ(server.countOf(QStringLiteral("JOVOCACV CWAD")), 0);

    host.patient()->fireCommitted();
    // Two in total: the first window, now closed, and the one opened for this commit.
    ASSERT_EQ(flagWindows().size(), 2);
    EXPECT_TRUE(host.print()->closed().contains(first.handle));

    const int second = flagWindows()[1].handle;
    host.session()->fireServerEvent(QStringLiteral("GMRA.7"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.print()->closed().contains(second));
    EXPECT_EQ(flagWindows().size(), 2) << "an event never opens the flags";

    close();
    // Both windows were closed already, so closing the tile must not close either of them a second
    // time.
    EXPECT_EQ(host.print()->closed().size(), 2);
}

// The checks run inside the form handler, which is called while the click on the last line is
// still waiting for the dialog. form.reject() ends the dialog and lets that click return.
TEST_F(TCWADTest, TheDialogListsTheEntriesAndShowsEachOnesText)
{
    open();
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmCWAD"), [&](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Patient Postings"));
        auto &allergies = *form.findChild<TzvListBox *>(QStringLiteral("lstAllergies"));
        auto &notes = *form.findChild<TzvListBox *>(QStringLiteral("lstNotes"));
        ASSERT_EQ(allergies.Count(), 3);
        // The server sends the words in capitals and the dialog shows them in mixed case. The
        // number in the first piece stays in the string, as a click on the row needs it.
        EXPECT_EQ(allergies.Strings(0), QStringLiteral("31^Penicillin^Severe^Hives"));
        ASSERT_EQ(notes.Count(), 4) << "a posting without an id is left out";
        EXPECT_EQ(notes.Strings(0), QStringLiteral("501^C^Crisis note^^05-Jan-2004"));
        EXPECT_EQ(host.session()->statusText(), QString());

        // A click with nothing selected does nothing.
        notes.SetItemIndex(-1);
        server.clearLog();
        // Each row gives a click, the one RPC it should cause and the window title it should
        // produce. An empty rpc means the server is not asked at all. An empty title beside a
        // named rpc means the text was fetched but came back empty, as for 503.
        const struct
        {
            const char *name;
            TzvListBox *list;
            int row;
            const char *rpc;
            const char *arguments;
            const char *title; // "" when no window opens
        } rows[] = {
            {"an allergy", &allergies, 0, "JOVOARCV DETAIL", "7^31", "Penicillin - Severe - Hives"}, // no tabs in a title
            {"an allergy numbered 0", &allergies, 1, "", "", ""},
            {"an allergy without a number", &allergies, 2, "", "", ""},
            {"a crisis note", &notes, 0, "TIU GET RECORD TEXT", "501", "Crisis Note"},
            {"a record flag", &notes, 1, "JOVOCACV PRF", "7^502", "Record Flag"},
            {"a posting without a letter", &notes, 2, "TIU GET RECORD TEXT", "503", ""},
            {"an adverse reaction", &notes, 3, "JOVOCACV DETAIL", "7", "Adverse Reaction"},
        };
        // The key is the RPC name and its argument joined by a caret. It gives note 503 an empty
        // text, so that row can show that no window opens for it.
        answers.details[QStringLiteral("TIU GET RECORD TEXT^503")] = {};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            server.clearLog();
            // Reports pile up over the whole test, so each row compares with the count taken just
            // before its click.
            const qsizetype reports = host.print()->reports().size();
            clickItem(*row.list, row.row);
            if (*row.rpc) {
                // Compares the whole list of calls, so a second or unexpected RPC fails the row as
                // well as a missing one.
                EXPECT_EQ(server.calledNames(), QStringList{QString::fromLatin1(row.rpc)});
                EXPECT_EQ(server.lastArgument(QString::fromLatin1(row.rpc)), QString::fromLatin1(row.arguments));
            } else {
                EXPECT_TRUE(server.calledNames().isEmpty());
            }
            if (*row.title) {
                ASSERT_EQ(host.print()->reports().size(), reports + 1);
                const testkit::FakeReport &r = host.print()->reports().back();
                EXPECT_TRUE(r.modal);
                EXPECT_FALSE(r.allowPrint);
                EXPECT_EQ(r.headerText1, QStringLiteral("@PATIENT"));
                EXPECT_EQ(r.title, QString::fromLatin1(row.title));
            } else {
                EXPECT_EQ(host.print()->reports().size(), reports) << "no window, not the work list's old text";
            }
        }
        form.reject();
    });
    QTest::mouseClick(&letters(), Qt::LeftButton);
}

// The modal dialog must not hold up the rest of the application. During it a server event has to
// reach both the tile and another listener, and a timer has to fire.
TEST_F(TCWADTest, EventsAndTimersGoOnWhileTheDialogIsOpen)
{
    open();
    auto counter = std::make_shared<EventCounter>();
    host.session()->RegisterEvent(QStringLiteral("GMRA.7"), counter);
    // Time moves only when the clock is advanced. One step of 500 against an interval of 500 gives
    // exactly one tick, so the count does not depend on how long the test runs.
    testkit::FakeClock clock;
    int ticks = 0;
    ui::Timer timer;
    timer.setInterval(500);
    QObject::connect(&timer, &ui::Timer::timeout, [&] { ++ticks; });
    timer.start();
    // Set after open(), so the tile still shows CW until the event arrives. Seeing CWA at the end
    // proves that the refresh took place.
    answers.postingLetters = QStringLiteral("CWA");

    testkit::ScriptedPrompts prompts;
    prompts
        .onForm(QStringLiteral("frmCWAD"),
                [&](QDialog &form) {
                    auto &allergies = *form.findChild<TzvListBox *>(QStringLiteral("lstAllergies"));
                    auto &notes = *form.findChild<TzvListBox *>(QStringLiteral("lstNotes"));
                    clickItem(allergies, 0);
                    clickItem(notes, 0);
                    EXPECT_EQ(host.print()->reports().size(), 2);
                    form.reject();
                })
        .during([&] {
            host.session()->fireServerEvent(QStringLiteral("GMRA.7"));
            clock.advance(500);
        });
    QTest::mouseClick(&panel(), Qt::LeftButton);
    EXPECT_EQ(counter->events, QStringList{QStringLiteral("GMRA.7")});
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(letters().text(), QStringLiteral("CWA")) << "the tile refreshed behind the dialog";
    // Ends the registration made directly on the session above; closing the tile only takes back
    // the tile's own.
    host.session()->UnregisterEvent(QStringLiteral("GMRA.7"), counter);
}

// The tile's letters loaded normally; it is the list behind the dialog that fails. The script
// answers the error box and names no form, since none should appear. The status text must be empty
// after a failure as well as after a success.
TEST_F(TCWADTest, AFailedLookUpBehindAClickIsShownAndOpensNothing)
{
    open();
    server.onFailure(QStringLiteral("JOVOARCV LIST"), QStringLiteral("Allergies unavailable"));
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDOK, QStringLiteral("Allergies unavailable"));
    QTest::mouseClick(&letters(), Qt::LeftButton);
    EXPECT_EQ(host.session()->statusText(), QString());
}

// A failed look-up and an answer of no letters both leave the label empty, so the caption and tool
// tip have to tell them apart. The rows reach the failure through a commit for another patient,
// through an event for the same one, and from a tile that had truthfully said "No Postings".
TEST_F(TCWADTest, AFailedLookUpOfTheLettersNeverReadsAsNoPostings)
{
    const struct
    {
        const char *name;
        int dfn;                   // the patient of the failed look-up
        const char *lettersBefore; // "" reads as "No Postings"
    } rows[] = {
        {"another patient: the earlier letters are not theirs", 8, "CW"},
        {"the patient's event", 7, "CW"},
        {"after an answer of none", 7, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Does nothing on the first pass; later it removes the tile of the row before, so each row
        // starts with a fresh one for patient 7.
        close();
        host.patient()->setDFN(7);
        const QString before = QString::fromLatin1(row.lettersBefore);
        // The text is captured by value because the server keeps this handler beyond the statement
        // that makes it.
        server.on(QStringLiteral("JOVOCACV CWAD"), [before](const testkit::FakeCall &) { return testkit::FakeReply::text(before); });
        QWidget &w = open();
        ASSERT_EQ(tile->Caption(), before.isEmpty() ? QStringLiteral("No Postings") : QStringLiteral("Postings"));

        // The failure reaches the user as any failed notice does, and the tile says it.
        server.onFailure(QStringLiteral("JOVOCACV CWAD"), QStringLiteral("The server is down"));
        {
            // The inner scope ends this script before the next one is made, so the error answer
            // cannot carry over to the click below.
            testkit::ScriptedPrompts prompts;
            prompts.answer(ui::IDOK, QStringLiteral("The server is down"));
            host.patient()->setDFN(row.dfn);
            if (row.dfn != 7)
                host.patient()->fireCommitted();
            else
                host.session()->fireServerEvent(QStringLiteral("GMRA.7"));
            // Waits because the event path refreshes later, from the event loop. For a commit the
            // caption is normally right at the first look.
            ASSERT_TRUE(testkit::waitFor([&] { return tile->Caption() == QLatin1String("Postings Not Loaded"); }));
        }
        EXPECT_TRUE(letters().text().isEmpty());
        EXPECT_FALSE(letters().isVisible());
        EXPECT_TRUE(w.isEnabled()) << "a click tries again";
        EXPECT_EQ(panel().toolTip(), QStringLiteral("The patient's postings could not be loaded: The server is down. "
                                                    "Click to try again."));

        // Clicked once the server is back: the letters come first, then the dialog opens.
        server.on(QStringLiteral("JOVOCACV CWAD"), [](const testkit::FakeCall &) { return testkit::FakeReply::text(QStringLiteral("CWF")); });
        testkit::ScriptedPrompts prompts;
        prompts.onForm(QStringLiteral("frmCWAD"), [](QDialog &form) { form.reject(); });
        QTest::mouseClick(&panel(), Qt::LeftButton);
        // The click first repeats the look-up that failed. Letters, caption and tool tip must all
        // recover, not just the dialog open.
        EXPECT_EQ(letters().text(), QStringLiteral("CWF"));
        EXPECT_EQ(tile->Caption(), QStringLiteral("Postings"));
        EXPECT_EQ(panel().toolTip(), QStringLiteral("Click to display patient postings."));
    }

    // A click while the server is still gone shows the error and opens nothing.
    server.onFailure(QStringLiteral("JOVOCACV CWAD"), QStringLiteral("Still down"));
    {
        testkit::ScriptedPrompts prompts;
        prompts.answer(ui::IDOK, QStringLiteral("Still down"));
        // The tile of the last row is still open. This commit fails and shows the message once;
        // the click below asks again and shows it a second time, under its own script.
        host.patient()->fireCommitted();
    }
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDOK, QStringLiteral("Still down"));
    QTest::mouseClick(&panel(), Qt::LeftButton);
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings Not Loaded"));
}

// A server that is down while the tile is being made must not stop it from being made. The
// registrations have to be there even so, or neither a later event nor a refresh could bring the
// letters in.
TEST_F(TCWADTest, AFirstLookUpThatFailsStillMakesTheTileWhichListensAndTriesAgainOnAClick)
{
    server.onFailure(QStringLiteral("JOVOCACV CWAD"), QStringLiteral("The server is down"));
    {
        testkit::ScriptedPrompts prompts;
        prompts.answer(ui::IDOK, QStringLiteral("The server is down"));
        open();
        // One message for one failed call. Showing the box must not set off another look-up, which
        // would raise a further box.
        EXPECT_EQ(prompts.messages().size(), 1);
    }
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings Not Loaded"));
    EXPECT_EQ(panel().toolTip(), QStringLiteral("The patient's postings could not be loaded: The server is down. "
                                                "Click to try again."));
    EXPECT_EQ(sorted(host.session()->registeredEvents()), (QStringList{"GMRA.7", "REFRESH"}));
    EXPECT_EQ(server.countOf(QStringLiteral("JOVOCACV CWAD")), 1) << "the error box asks nothing again";

    server.on(QStringLiteral("JOVOCACV CWAD"), [](const testkit::FakeCall &) { return testkit::FakeReply::text(QStringLiteral("CW")); });
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmCWAD"), [](QDialog &form) { form.reject(); });
    QTest::mouseClick(&panel(), Qt::LeftButton);
    EXPECT_EQ(letters().text(), QStringLiteral("CW"));
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings"));
}

// The change of registration must not depend on the look-up succeeding. If it came only after a
// good answer, the tile would stay on GMRA.7 and miss the event that tells it about patient 8.
TEST_F(TCWADTest, ARefreshThatFailsListensForTheNewPatientsEventNotTheLastOnes)
{
    open();
    ASSERT_EQ(sorted(host.session()->registeredEvents()), (QStringList{"GMRA.7", "REFRESH"}));
    server.onFailure(QStringLiteral("JOVOCACV CWAD"), QStringLiteral("The server is down"));
    {
        testkit::ScriptedPrompts prompts;
        prompts.answer(ui::IDOK, QStringLiteral("The server is down"));
        host.patient()->setDFN(8);
        host.patient()->fireCommitted();
    }
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings Not Loaded"));
    EXPECT_EQ(sorted(host.session()->registeredEvents()), (QStringList{"GMRA.8", "REFRESH"}));

    // The new patient's event, once the server is back, loads the letters.
    server.on(QStringLiteral("JOVOCACV CWAD"), [](const testkit::FakeCall &) { return testkit::FakeReply::text(QStringLiteral("A")); });
    host.session()->fireServerEvent(QStringLiteral("GMRA.8"));
    ASSERT_TRUE(testkit::waitFor([&] { return letters().text() == QLatin1String("A"); }));
    EXPECT_EQ(tile->Caption(), QStringLiteral("Postings"));
}

// The headers are separate labels above the list, so nothing ties them to the drawn columns except
// matching arithmetic. The test works out where the list draws each column and compares that with
// the label's place on screen.
TEST_F(TCWADTest, TheAllergyHeadersStandOverTheColumnsTheListDraws)
{
    open();
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmCWAD"), [&](QDialog &form) {
        auto &allergies = *form.findChild<TzvListBox *>(QStringLiteral("lstAllergies"));
        // Two stops, in characters, separated by a comma. A stop becomes pixels through the font's
        // character width, less one: stop 30 at 6 pixels a character gives 30 * 6 - 1 = 179.
        const QStringList stops = allergies.TabPositions().split(QLatin1Char(','));
        ASSERT_EQ(stops.size(), 2);
        const int charWidth = FontWidthPixel(allergies.font());
        // Where each column's text starts in the list's viewport: the first piece two pixels in,
        // the others at their tab stops.
        const int columns[] = {2, stops[0].toInt() * charWidth - 1, stops[1].toInt() * charWidth - 1};
        const char *captions[] = {"Allergies", "Severity", "Signs / Symptoms"};
        // The stops are read once, before the resize, so the same three positions must hold at
        // both widths. Headers that stretched with the form would pass at the first width and fail
        // at the second.
        for (int width : {form.width(), form.width() + 300}) {
            SCOPED_TRACE(width);
            form.resize(width, form.height());
            QCoreApplication::processEvents();
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(captions[i]);
                const QLabel *header = nullptr;
                for (QLabel *label : form.findChildren<QLabel *>()) {
                    if (label->text() == QLatin1String(captions[i]))
                        header = label;
                }
                ASSERT_TRUE(header);
                // The header and the list's viewport have different parents, so both origins are
                // taken to screen coordinates before they are subtracted.
                EXPECT_EQ(header->mapToGlobal(QPoint(0, 0)).x() - allergies.viewport()->mapToGlobal(QPoint(0, 0)).x(), columns[i]);
            }
        }
        form.reject();
    });
    QTest::mouseClick(&letters(), Qt::LeftButton);
}

// The bare letters mean little when read aloud, so the name spells them out: CW becomes "Crisis
// Note, Warning". No children are reported, which keeps the inner label from being read as an item
// of its own.
TEST_F(TCWADTest, AScreenReaderHearsAButtonNamedByTheKindsOfPostingsTheLettersStandFor)
{
    QWidget &w = open();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&w);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Postings: Crisis Note, Warning"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Click to display patient postings."));
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_EQ(iface->childCount(), 0);

    host.patient()->setDFN(8);
    answers.postingLetters.clear();
    host.patient()->fireCommitted();
    // The same interface is asked again after the commit, so the name has to follow the tile's
    // present state rather than the one it had when first queried.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("No Postings"));
}
