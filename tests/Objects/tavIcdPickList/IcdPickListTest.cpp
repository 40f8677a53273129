/*
 * Drives a live ICD pick list control against scripted server answers and checks what it sends,
 * shows and stores. A test usually sets the server's state, makes the control through the fixture,
 * scripts the boxes and forms it expects, flips an entry's box and then compares the logged call
 * arguments with the checks on screen. Code hung on a box or form runs while it is open, which is
 * how patient changes, events and the control's own end are brought in the middle of a command.
 * The fixture's maps of coded items and diagnoses are shared between the control's calls and the
 * tests, so table-driven tests put them back and end the control between rows.
 */
#include "IcdPickListFixture.h"
#include "../ContextChanges.h"
#include "../FailingStep.h"
#include "../LetGoBehindADoor.h"
#include "testkit/WaitFor.h"
#include "../forms/FakeDateControl.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/tavIcdPickList/IcdItemRecord.h"
#include "Objects/tavIcdPickList/IcdPickListClassIds.h"
#include "Objects/tavIcdPickList/_IcdPickList.h"
#include "Objects/tavIcdPickList/frmChoosePov.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using KepTavIcdPickList::IcdPickList;
using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// Registers the classes again on each call but loads the library once. A test that creates the
// control by its class name needs this first; the fixture's own makeControl builds the object
// directly and does not.
void registerPickListControl()
{
    // Static, so the library loads on the first call and stays held for the rest of the run, past
    // the test that asked for it, while the registry keeps the factories taken from it.
    static std::shared_ptr<com::ComponentLibrary> library =
        com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVICDPICKLIST_FILE));
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

// Shared by the tests that clear a box: each scripts its answer to the removal question with this
// text, so a change of the control's wording has to be made here as well.
const QString removeQuestion = QStringLiteral("Are you sure you want to delete the purpose of visit?");

} // namespace

// Goes through the registry and a control site instead of makeControl, so the widget is reached by
// object names and its interface. That makes the names lstCat and lstItems part of what is tested.
TEST_F(IcdPickListFixture, TheHostCreatesItByClassNameAndItShowsTheVisitsPickLists)
{
    registerPickListControl();
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KepTavIcdPickList::ids::IcdPickListProgId(), &window);
    ASSERT_NE(widget, nullptr);
    auto object = site.as<KepTavIcdPickList::_IcdPickList>();
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->RequireCACKey());
    // Creating the control must register nothing; the names are taken at the first showing, when
    // the visit and patient they contain are read.
    EXPECT_TRUE(session().registeredEvents().isEmpty()) << "nothing before the first showing";

    site.show();
    // The names are built from the fixture's context: visit 123 gives VISIT.123.POV and patient 7
    // gives TKC.7.VST. The order is compared too.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"VISIT.123.POV", "TKC.7.VST", "REFRESH"}));
    // Clinic 44 and user 9 go out, and the last piece is empty because "Show All" is off; with it
    // on the same argument ends in 1.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETCATS")), QStringList{"^44^9^^"});
    // One load only, for the first list: list 5, visit 123, and an empty last piece because the
    // rank display is off.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETITEMS")), QStringList{"5^^123^"});
    auto *cats = widget->findChild<QListWidget *>(QStringLiteral("lstCat"));
    auto *items = widget->findChild<QListWidget *>(QStringLiteral("lstItems"));
    ASSERT_TRUE(cats && items);
    // The fixture holds three lists, but number 8 is not for this visit, so only 5 and 6 are
    // listed.
    ASSERT_EQ(cats->count(), 2);
    // The server's name is "ASTHMA"; the control shows list names in mixed case, while item texts
    // such as "COUGH" below keep theirs.
    EXPECT_EQ(cats->item(0)->text(), "Asthma");
    EXPECT_EQ(cats->item(1)->text(), "Well Child");
    EXPECT_EQ(cats->currentRow(), 0);
    // Sorted by text; an item without a narrative shows its code's name; checked while coded.
    ASSERT_EQ(items->count(), 3);
    EXPECT_EQ(items->item(0)->text(), "Asthma");
    EXPECT_EQ(items->item(1)->text(), "COUGH");
    EXPECT_EQ(items->item(2)->text(), "Hay fever");
    // COUGH is ICD 502, which the fixture records as coded under entry 9001; no other item has an
    // entry.
    EXPECT_EQ(items->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(items->item(0)->checkState(), Qt::Unchecked);

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty()) << "every name goes at Terminate";
}

// The whole path of a successful check: the diagnosis is stored, the use is counted, then the
// items are read again, and the control is free for the next command.
TEST_F(IcdPickListFixture, ACheckStoresTheDiagnosisCountsAUseAndRefreshesTheItems)
{
    makeControl();
    // Taken after the first showing, so the comparison below counts only the loads the check
    // itself causes.
    const int loads = itemLoads();
    toggle(QStringLiteral("Asthma"));
    // Visit 123, the ICD number 501 behind a backquote, patient 7 and the item's narrative
    // "Asthma". The first piece is empty, as this adds an entry and names no existing one.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), QStringList{"^123^`501^7^Asthma^^^^^^^^^^0"});
    // List 5, ICD 501 and a step of 1. Clearing a box sends the same shape with -1.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), QStringList{"5^501^1"});
    EXPECT_EQ(itemLoads(), loads + 1) << "one refresh of every item";
    // Rows are Asthma, COUGH, Hay fever in sorted order: the first was just ticked, the second was
    // coded from the start, the third is untouched.
    EXPECT_EQ(checks(), "110");
    const QString stored = lists.coded.value(QStringLiteral("501"));
    EXPECT_FALSE(stored.isEmpty());
    // The sixth piece of an item record holds the entry of the diagnosis on the visit. It is empty
    // for an item that is not coded, so after the reload it must equal the entry the server gave
    // out.
    EXPECT_EQ(modShared::GetPiece(control->GetItemRecord(0), QStringLiteral("^"), 6), stored);
    EXPECT_FALSE(control->isBusy());
}

// The use count's failures: never reached, its box says so; refused without a word, it names
// the count; its reply lost, it says nothing and is not counted again (it only orders the
// list). The diagnosis stands either way.
TEST_F(IcdPickListFixture, AUseCountThatFailsNamesItOrStaysQuietAndNeverCountsTwice)
{
    // The three ways differ in what the control can know: the call did not go through, the server
    // said no, or the outcome is unknown. Only the last is passed over in silence.
    enum Fault { NeverReached, BareRefusal, Lost };
    const struct
    {
        const char *name;
        Fault fault;
    } rows[] = {{"never reached", NeverReached}, {"refused without a word", BareRefusal}, {"its reply lost", Lost}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        makeControl();
        // The log and the shown boxes are emptied after the control is made, so the counts below
        // belong to the one toggle.
        visit.clearLog();
        prompts.clearShown();
        // Kept because two of the branches replace the handler; it goes back at the end of the row
        // so the next control meets a server that counts.
        const auto answer = visit.handler(QStringLiteral("TAVICDPR SETFREQ"));
        if (row.fault == Lost) {
            // Only the first call loses its reply. A second attempt would be answered normally and
            // show up as a count of 2, which is what the check below rules out.
            visit.answerNth(QStringLiteral("TAVICDPR SETFREQ"), 1, FakeReply::lost());
        } else if (row.fault == NeverReached) {
            visit.onFailure(QStringLiteral("TAVICDPR SETFREQ"), QStringLiteral("link down"));
            prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVICDPR SETFREQ"), QStringLiteral("System Error"));
        } else {
            // The bare -1 carries no text after it, so the message has to be put together from the
            // item's name and the error number 1.
            visit.onText(QStringLiteral("TAVICDPR SETFREQ"), QStringLiteral("-1"));
            prompts.answer(ui::IDOK,
                           QStringLiteral("The use count of Asthma was refused by the server (error 1), which gave no reason. "
                                          "Nothing was changed."),
                           QStringLiteral("Error"));
        }
        toggle(QStringLiteral("Asthma"));
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVICDPR SETFREQ")), 1);
        EXPECT_EQ(checks(), "110") << "the diagnosis stands";
        EXPECT_EQ(prompts.shown().size(), row.fault == Lost ? 0 : 1);
        visit.on(QStringLiteral("TAVICDPR SETFREQ"), answer);
        control->Terminate();
        control.reset();
        // The diagnosis was stored in spite of the failed count. Left in place, the next row would
        // start with Asthma checked, and its toggle would be a clear that opens the removal
        // question.
        lists.coded.remove(QStringLiteral("501"));
    }
}

// The same entry is cleared twice: the refused attempt must leave box, visit and use count alone,
// so that the second starts from the same state and sends one removal and one count.
TEST_F(IcdPickListFixture, ClearingAskedNoKeepsTheDiagnosisAndYesRemovesIt)
{
    makeControl();
    // On No the control sets the check again itself. That change of the box must not count as a
    // new check, hence the test that no use was counted.
    prompts.answer(ui::IDNO, removeQuestion, QStringLiteral("Remove POV?"));
    toggle(QStringLiteral("COUGH"));
    EXPECT_EQ(checks(), "010") << "checked again";
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")).isEmpty());

    prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?"));
    toggle(QStringLiteral("COUGH"));
    // 9001 is the entry the fixture gives ICD 502, read from the item's record; the removal names
    // the entry on the visit, not the ICD number.
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVPOV^9001"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), QStringList{"5^502^-1"});
    EXPECT_EQ(checks(), "000");
    // After the reload the sixth piece is empty again, so a later check of COUGH starts as a new
    // diagnosis.
    EXPECT_EQ(modShared::GetPiece(control->GetItemRecord(1), QStringLiteral("^"), 6), "");
}

TEST_F(IcdPickListFixture, TheVisitsEventRefreshesTheItemsOfItsCodeOrEveryItem)
{
    // Two items of one code: both follow the event.
    lists.bills[0].items << item("493.90", "501", "ASTHMA NOS", "Wheezing", "0", "704", "");
    makeControl();
    // Four rows now: Asthma, COUGH, Hay fever, Wheezing. The first and last share ICD 501, and
    // only COUGH is coded yet.
    ASSERT_EQ(checks(), "0100");
    // The server's state changes behind the control's back in three places at once. What the
    // control shows afterwards tells which rows an event made it read again.
    lists.coded.insert(QStringLiteral("501"), QStringLiteral("9101"));
    lists.coded.insert(QStringLiteral("503"), QStringLiteral("9103"));
    lists.coded.remove(QStringLiteral("502"));
    // The fourth piece of the event names ICD 501. Asthma and Wheezing become checked, while COUGH
    // keeps its old check and Hay fever its empty box although both are out of date: "1101".
    session().fireServerEvent(QStringLiteral("VISIT.123.POV"), QStringLiteral("123^^^501^x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), (QStringList{"Asthma", "COUGH", "Hay fever", "Wheezing"}));
    EXPECT_EQ(checks(), "1101") << "only code 501's items";

    // With the fourth piece empty the event names no code, so all rows are brought up to date:
    // COUGH loses its check and Hay fever gains one, giving "1011".
    session().fireServerEvent(QStringLiteral("VISIT.123.POV"), QStringLiteral("123^^^"));
    QCoreApplication::processEvents();
    EXPECT_EQ(checks(), "1011") << "a full load: COUGH too";
    session().fireServerEvent(QStringLiteral("VISIT.999.POV"), QStringLiteral("999^^^503"));
    QCoreApplication::processEvents();
    // Three loads in all: the first showing, the event for one code, which also reads from the
    // server, and the full one. The event of visit 999 adds none.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETITEMS")).size(), 3) << "another visit's event changes nothing";
}

// A check whose store call fails must leave no trace: box, record and use count stay as they were,
// and the busy state ends so the next click works.
TEST_F(IcdPickListFixture, AFailedCodingCallIsNoSaveAndPutsTheCheckBack)
{
    makeControl();
    visit.onFailure(QStringLiteral("TAVVPOV SET"), QStringLiteral("connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("TAVVPOV SET"), QStringLiteral("System Error"));
    toggle(QStringLiteral("Asthma"));
    EXPECT_EQ(checks(), "010");
    // The record is compared as a whole with the server's original, whose sixth piece is empty. An
    // entry or any other piece written before the store succeeded would show here.
    EXPECT_EQ(control->GetItemRecord(0), lists.bills[0].items[0]) << "no entry written into the record";
    EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")).isEmpty());
    EXPECT_FALSE(control->isBusy());
}

// Each row stores the two user parameters, makes a new control and reads off the column count, the
// texts and the argument of the load. An option of 9, or one that is no number, adds neither code
// nor rank.
TEST_F(IcdPickListFixture, DisplayOptionsAndColumnsComeFromTheUsersParameters)
{
    // The stored column count is held between 1 and 9: "0" becomes 1 and "12" becomes 9. Text that
    // is no number gives 1, an empty parameter gives 2. The texts are sorted as shown, so adding
    // the code or the rank in front also changes the order of the rows.
    struct Case
    {
        const char *name;
        QString option, cols;
        int columns;
        QStringList texts;
    } const cases[] = {
        {"defaults", QString(), QString(), 2, {"Asthma", "COUGH", "Hay fever"}},
        {"code", QStringLiteral("0"), QStringLiteral("0"), 1, {"477.9 - Hay fever", "493.90 - Asthma", "786.2 - COUGH"}},
        {"rank", QStringLiteral("2"), QStringLiteral("12"), 9, {"1: COUGH", "2: Hay fever", "3: Asthma"}},
        {"none", QStringLiteral("9"), QStringLiteral("abc"), 1, {"Asthma", "COUGH", "Hay fever"}},
        {"three", QStringLiteral("x"), QStringLiteral("3"), 3, {"Asthma", "COUGH", "Hay fever"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The session keeps a parameter once it was read. Without emptying both, the second row
        // would still see the values of the first.
        for (const char *name : {"IcdPL-DispOpt", "IcdPL-Cols"})
            session().SetProperty(modShared::UserParamKey(QString::fromLatin1(name)), com::Variant()); // read afresh
        visit.userParams.insert(QStringLiteral("IcdPL-DispOpt"), c.option);
        visit.userParams.insert(QStringLiteral("IcdPL-Cols"), c.cols);
        // Made after the parameters are stored, since the control takes them up while it
        // initializes and shows.
        makeControl();
        EXPECT_EQ(control->columns(), c.columns);
        EXPECT_EQ(control->txNumCols->text(), QString::number(c.columns));
        EXPECT_EQ(texts(), c.texts);
        // The rank display is also a request to the server: with option 2 the last piece of the
        // argument is 1, otherwise it is empty.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETITEMS")).last(),
                  c.option == QLatin1String("2") ? QStringLiteral("5^^123^1") : QStringLiteral("5^^123^"));
        control->Terminate();
        control.reset();
        visit.clearLog();
    }
}

// The options can be on together on screen, but one parameter stores them, so it holds just the
// option clicked last, or 9 when the click leaves nothing to store.
TEST_F(IcdPickListFixture, OptionClicksStoreTheLastOneAndDescriptionShowsOneColumn)
{
    makeControl();
    // Dropped here so that the list compared below holds the saves of the four clicks alone.
    visit.savedParams.clear();
    control->chk[IcdPickList::OptCode]->click();
    control->chk[IcdPickList::OptRank]->click();
    // Code and rank are both on, so the text is rank, code and narrative: COUGH has rank 1 and
    // code 786.2, hence "1: 786.2 - COUGH". Sorting by this text now follows the rank.
    EXPECT_EQ(texts(), (QStringList{"1: 786.2 - COUGH", "2: 477.9 - Hay fever", "3: 493.90 - Asthma"}));
    control->chk[IcdPickList::OptRank]->click();
    control->chk[IcdPickList::OptDescription]->click();
    // One save for each of the four clicks: code stores 0, rank stores 2, rank switched off stores
    // 9, and the description, which is not remembered, stores 9 too.
    EXPECT_EQ(visit.savedParams,
              (QStringList{"IcdPL-DispOpt^0", "IcdPL-DispOpt^2", "IcdPL-DispOpt^9", "IcdPL-DispOpt^9"}));
    EXPECT_EQ(control->columns(), 1);
    // The description takes the narrative's place, and the code is still in front because its
    // option was not switched off. The sort again goes by code.
    EXPECT_EQ(texts(), (QStringList{"477.9 - Allergic rhinitis, cause unspecified", "493.90 - Asthma, unspecified",
                                    "786.2 - Cough"}));
    EXPECT_EQ(entry(QStringLiteral("786.2 - Cough"))->checkState(), Qt::Checked);

    // The arrows store the count; a load with the description does not.
    control->chk[IcdPickList::OptDescription]->click();
    // Switching the description off brings back the default of two columns, so one step up gives
    // 3, and this time the count is saved.
    QTest::keyClick(control->udNumCols, Qt::Key_Up);
    EXPECT_EQ(control->columns(), 3);
    EXPECT_TRUE(visit.savedParams.contains(QStringLiteral("IcdPL-Cols^3")));
}

// The two arrows beside the count fill the narrow box they are given, one above the other.
TEST_F(IcdPickListFixture, TheColumnArrowsFillTheirBoxBesideTheCount)
{
    makeControl();
    // The arrows have to be shown and the pending events handled before the sizes below mean
    // anything; until then the layout has not run.
    control->show();
    QCoreApplication::processEvents();
    QWidget *arrows = control->udNumCols;
    auto *up = arrows->findChild<QToolButton *>(QStringLiteral("up"));
    auto *down = arrows->findChild<QToolButton *>(QStringLiteral("down"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // A twip is 1/1440 inch, so 255 of them make 17 pixels at 96 dots per inch. Converting through
    // the widget keeps the expectation right on other screens.
    EXPECT_EQ(arrows->width(), modShared::TwipsToPixels(arrows, 255));
    EXPECT_EQ(up->width(), arrows->width());
    EXPECT_EQ(down->width(), arrows->width());
    EXPECT_EQ(up->height() + down->height(), arrows->height());
}

TEST_F(IcdPickListFixture, WithoutAnEncounterReadyBothListsStayEmpty)
{
    // Set before the control is made, because the first showing already asks the host to prepare
    // the encounter and loads only when that succeeds.
    host.encounter()->setPrepareResult(12, false);
    makeControl();
    EXPECT_EQ(control->lstCat->count(), 0);
    EXPECT_EQ(control->lstItems->count(), 0);
    // Empty lists alone could also come from empty replies. Looking through the names called shows
    // that no pick list call was sent at all.
    for (const QString &name : visit.calledNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("TAVICDPR "))) << name.toStdString();
}

TEST_F(IcdPickListFixture, WithoutAnActiveVisitACheckOrAClearIsUndone)
{
    makeControl();
    // Refused only now, after a normal first load, so that there are three entries to click on.
    host.encounter()->setPrepareResult(44, false);
    // One box for the check and one for the clear; both commands stop at the same condition with
    // the same words.
    for (int i = 0; i < 2; ++i)
        prompts.answer(ui::IDOK, QStringLiteral("Cannot add the item because an active visit has not been selected."),
                       QStringLiteral("Active Visit Not Selected"));
    toggle(QStringLiteral("Asthma"));
    toggle(QStringLiteral("COUGH"));
    // Asthma was ticked and COUGH cleared, and both are put back. The clear does not even reach
    // its removal question, which has no answer scripted.
    EXPECT_EQ(checks(), "010");
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 0);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

// Setting a box from code during a load and setting it by a click arrive as the same change of the
// item. The test shows that only the click is taken as a command, with its permission check.
TEST_F(IcdPickListFixture, ARefusedCheckIsPutBackAndLoadingAsksNothing)
{
    visit.securityReply = QStringLiteral("0|0|0|0^0~"); // no edit permission
    makeControl(); // its load sets a checked box, and asks nothing
    EXPECT_EQ(checks(), "010");
    prompts.answer(ui::IDOK, QString(), QStringLiteral("Insufficient Permissions"));
    toggle(QStringLiteral("Asthma"));
    EXPECT_EQ(checks(), "010");
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVICDPR SETFREQ")), 0);
}

TEST_F(IcdPickListFixture, EventsBehindTheQuestionsOfACheckWaitForItsEnd)
{
    // With the primary provider already taken, storing the diagnosis opens the question about the
    // provider. That gives the test a point in the middle of the command.
    server.primaryTaken = true;
    makeControl();
    const int loads = itemLoads();
    prompts.answer(ui::IDNO, QStringLiteral("Are you the primary provider for this visit?"), QStringLiteral("Change Primary Provider?"))
        .during([this] {
            // Two requests arrive while the command waits for its answer: one for the items of ICD
            // 502 and one for everything. Running either at once would rebuild the entries the
            // command is still working on.
            session().fireServerEvent(QStringLiteral("VISIT.123.POV"), QStringLiteral("123^^^502"));
            session().fireServerEvent(QStringLiteral("REFRESH"));
            QCoreApplication::processEvents();
            EXPECT_EQ(checks(), "110") << "nothing reloads while the check is stored";
        });
    toggle(QStringLiteral("Asthma"));
    // Both parked requests and the check's own refresh end in a single load; separate runs would
    // give more than one.
    EXPECT_EQ(itemLoads(), loads + 1) << "the full load asked for runs once, after";
    EXPECT_EQ(checks(), "110");
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), QStringList{"5^501^1"});

    // A patient change behind "Remove POV?": patient 7's diagnosis stays, the user is told, and
    // the lists follow the new patient once the clear ended.
    prompts.answer(ui::IDYES, removeQuestion).during([this] {
        // Setting the number and announcing it are two steps. The control learns of the change
        // from the announcement, while its question is still open.
        host.patient()->setDFN(8);
        host.patient()->fireCommitted();
    });
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed while the question was open; nothing was deleted."),
                   QStringLiteral("Patient Changed"));
    toggle(QStringLiteral("COUGH"));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    // Only the patient's name is exchanged: TKC.7.VST is given up and TKC.8.VST added, so it now
    // stands last. The visit's name and REFRESH stay registered.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"VISIT.123.POV", "REFRESH", "TKC.8.VST"}));
    EXPECT_FALSE(control->isBusy());
}

// The keyboard reaches the same path as the mouse: a change of the entry's check state, whatever
// caused it, starts the command once.
TEST_F(IcdPickListFixture, SpaceOnTheCurrentEntryChecksItLikeAClick)
{
    makeControl();
    control->show();
    control->lstItems->setFocus();
    control->lstItems->setCurrentRow(0);
    QTest::keyClick(control->lstItems, Qt::Key_Space);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(checks(), "110");
}

TEST_F(IcdPickListFixture, ACtrlClickThatDeselectsThePickListCountsTheUseForTheListShown)
{
    makeControl();
    control->show();
    QListWidget *cats = control->lstCat;
    // The position is taken after the control is shown, when the rows have been laid out.
    const QRect asthma = cats->visualItemRect(cats->item(0));
    QTest::mouseClick(cats->viewport(), Qt::LeftButton, Qt::ControlModifier, asthma.center());
    ASSERT_FALSE(cats->item(0)->isSelected()) << "Ctrl+click takes the selection away";
    ASSERT_EQ(texts(), (QStringList{"Asthma", "COUGH", "Hay fever"})) << "its items stay on show";
    toggle(QStringLiteral("Asthma"));
    // The list number 5 has to come from the items on show. Taken from the selection, which is
    // empty now, the use would be counted for no list.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), QStringList{"5^501^1"});
}

// A reload matches records to the entries already shown, while a fresh load builds the entries
// from the reply. The same damaged reply is given to both, with different results.
TEST_F(IcdPickListFixture, RepliesOutOfShapeStoreNothingWrong)
{
    // A reload whose record names no ICD number, a short record, and a last record without CR LF.
    makeControl();
    visit.onText(QStringLiteral("TAVICDPR GETITEMS"),
                 QStringLiteral("abc^493.90^ASTHMA NOS^Asthma^0^9999^^701^\r\n502^786.2\r\n503^477.9^^Hay fever^0^9103^^703"));
    // The argument -1 refreshes the rows that are there: texts stay, and a row changes only if a
    // usable record matches it. The entries 9999 and 9103 in the reply must therefore not check
    // Asthma or Hay fever.
    control->LoadDx(-1);
    // The first names no ICD number, the second no item, the last ends without CR LF: none is read.
    EXPECT_EQ(checks(), "010");
    EXPECT_EQ(texts(), (QStringList{"Asthma", "COUGH", "Hay fever"}));
    // The argument 0 fills the list anew. The first record shows as "Asthma", the short one as an
    // empty text that sorts first, and the unfinished last one is dropped, so two rows remain.
    control->LoadDx(0);
    EXPECT_EQ(texts(), (QStringList{"", "Asthma"}));
    // The empty row has no entry and is unchecked; the other carries 9999 in its sixth piece and
    // is checked.
    EXPECT_EQ(checks(), "01");

    const QList<KepTavIcdPickList::IcdItemRecord> records =
        KepTavIcdPickList::IcdItemRecord::fromReply(QStringLiteral("1^A\r\n2\r\n3^C"));
    // Only records closed by CR LF count, so "3^C" is dropped and two are left.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].icdIen, "2");
    // A record that ends early is still read; the pieces it lacks come back empty and need no
    // length check by the caller.
    EXPECT_EQ(records[1].itemIen, "");
    // A first piece of -1 marks an error reply. It gives no records even though its line is
    // properly closed.
    EXPECT_TRUE(KepTavIcdPickList::IcdItemRecord::fromReply(QStringLiteral("-1^No such list\r\n")).isEmpty());
}

TEST_F(IcdPickListFixture, TheManagerNeedsTheKeyOnlyWhenAskedAndReselectsTheList)
{
    makeControl();
    // The second list, number 6, is chosen so that keeping the choice can be told from falling
    // back to the first row.
    control->lstCat->setCurrentRow(1);
    // The fixture's user does not hold the key. With the requirement on, the button ends in the
    // message and no manager window is opened.
    control->setRequireCACKey(true);
    prompts.answer(ui::IDOK, QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                   QStringLiteral("Insufficient Permissions"));
    control->cmd->click();

    control->setRequireCACKey(false);
    prompts.onForm(QStringLiteral("frmManageICD"), [](QDialog &manager) {
        // The manager is handed the list's server number, 6, not its row, 1.
        EXPECT_EQ(static_cast<KepTavIcdPickList::frmManageICD &>(manager).m_iDefaultCat, 6);
        manager.findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    });
    control->cmd->click();
    // The lists are loaded again after the manager closes, since it may have changed them. The row
    // must be found again by its list instead of starting at the top.
    EXPECT_EQ(control->lstCat->currentRow(), 1) << "the list chosen before";
    EXPECT_EQ(control->manager(), nullptr) << "released after closing";
}

// The checkbox reloads the lists with the last piece set to 1, which brings in list 8 of the other
// clinic, and the first row becomes current again.
TEST_F(IcdPickListFixture, ShowAllListsEveryPickList)
{
    makeControl();
    control->chkShowAll->click();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVICDPR GETCATS")), "^44^9^^1");
    EXPECT_EQ(control->lstCat->count(), 3);
    EXPECT_EQ(control->lstCat->currentRow(), 0);
}

TEST_F(IcdPickListFixture, TheItemTipIsTheDescriptionUnderThePointerAndNoneBelowTheLast)
{
    makeControl();
    control->show();
    QListWidget *items = control->lstItems;
    const QRect first = items->visualItemRect(items->item(0));
    // Mouse moves are sent straight to the viewport, where the list receives them, so the test
    // does not depend on the real pointer.
    QMouseEvent over(QEvent::MouseMove, first.center(), items->viewport()->mapToGlobal(first.center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(items->viewport(), &over);
    EXPECT_EQ(items->toolTip(), "Asthma, unspecified");
    const QRect last = items->visualItemRect(items->item(items->count() - 1));
    // Three pixels under the last row.
    const QPoint below(last.center().x(), last.bottom() + 3);
    // The point must still lie inside the viewport. Otherwise the move would test leaving the
    // list, not the blank area below its rows.
    ASSERT_TRUE(items->viewport()->rect().contains(below));
    QMouseEvent under(QEvent::MouseMove, below, items->viewport()->mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(items->viewport(), &under);
    // The tip has to be emptied, because the text set by the earlier move would otherwise stay on
    // over the blank area.
    EXPECT_EQ(items->toolTip(), "");
}

TEST_F(IcdPickListFixture, TerminateClosesOnlyTheFormsItOpened)
{
    makeControl();
    // An open dialog that the control knows nothing of. Closing all top-level windows at Terminate
    // would take it along, and the last checks would catch that.
    QDialog unrelated;
    unrelated.show();
    bool closed = false;
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &manager) {
        // Terminate may delete the manager as well as close it. The guarded pointer turns null in
        // that case, and either outcome counts as closed.
        QPointer<QDialog> window(&manager);
        control->Terminate();
        closed = !window || !window->isVisible();
    });
    control->cmd->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(unrelated.isVisible());
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

namespace {

// The next call of Name fails (its error box is the load's door); later ones are answered as before.
void failOnce(testkit::VisitFixture &Visit, const QString &Name)
{
    // The present handler is taken before the new one is put in its place; otherwise there would
    // be nothing to pass the later calls to.
    auto normal = Visit.handler(Name);
    // Held through a shared pointer because the handler may be copied and its captures are
    // constant; the copies all look at one flag.
    auto failed = std::make_shared<bool>(false);
    Visit.on(Name, [normal, failed](const FakeCall &call) {
        // The exchange returns the old value and sets the flag in one step: false on the first
        // call, which fails, and true from then on.
        if (!std::exchange(*failed, true))
            return FakeReply::failure(QStringLiteral("connection lost"));
        return normal(call);
    });
}

} // namespace

// A load is no user command: what arrives behind its error box runs once the load has ended,
// not at the next check the user makes.
TEST_F(IcdPickListFixture, AChangeBehindALoadsErrorBoxRunsWhenTheLoadEnds)
{
    // Each row says which call fails, what happens while its error box is open, and what must have
    // been loaded and registered afterwards. Two rows let an event follow the change, so that two
    // requests wait at the same time.
    const struct
    {
        const char *name;
        const char *failing;
        std::function<void()> behind;
        const char *items;  // the last GETITEMS argument
        const char *events; // the patient's event name registered after
    } rows[] = {
        {"patient behind the items' box", "TAVICDPR GETITEMS",
         [this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); }, "5^^123^", "TKC.8.VST"},
        {"visit behind the items' box", "TAVICDPR GETITEMS", [this] { host.changeVisit(124); },
         "5^^124^", "TKC.7.VST"},
        {"patient behind the lists' box", "TAVICDPR GETCATS",
         [this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); }, "5^^123^", "TKC.8.VST"},
        {"refresh behind the items' box", "TAVICDPR GETITEMS",
         [this] {
             session().fireServerEvent(QStringLiteral("REFRESH"));
             QCoreApplication::processEvents();
         },
         "5^^123^", "TKC.7.VST"},
        // An event after the change asks for a reload, which the change's own load holds.
        {"patient, then a refresh, behind the items' box", "TAVICDPR GETITEMS",
         [this] {
             host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
             session().fireServerEvent(QStringLiteral("REFRESH"));
             QCoreApplication::processEvents();
         },
         "5^^123^", "TKC.8.VST"},
        {"visit, then the old visit's event, behind the items' box", "TAVICDPR GETITEMS",
         [this] {
             host.changeVisit(124);
             session().fireServerEvent(QStringLiteral("VISIT.123.POV"), QStringLiteral("123^^^"));
             QCoreApplication::processEvents();
         },
         "5^^124^", "VISIT.124.POV"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have left patient 8 or visit 124 behind, and the control reads both
        // when it is made.
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        makeControl();
        visit.clearLog();
        // Arranged after the control is made, so the first showing loads normally and the failure
        // meets the load started below.
        failOnce(visit, QString::fromLatin1(row.failing));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.failing), QStringLiteral("System Error")).during(row.behind);
        // LoadDx reads items only. To make the call for the lists fail, the lists have to be
        // loaded, which the checkbox does.
        if (QLatin1String(row.failing) == QLatin1String("TAVICDPR GETCATS"))
            control->chkShowAll->click(); // the user asks for every list
        else
            control->LoadDx(0);
        EXPECT_FALSE(control->isBusy());
        // The last load must carry the context after the change: 124 where the visit changed, 123
        // elsewhere. The failed load itself would have left the old argument as the last one.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVICDPR GETITEMS")), QString::fromLatin1(row.items))
            << "loaded again as soon as the failed load ended";
        EXPECT_EQ(checks(), "010");
        EXPECT_TRUE(session().registeredEvents().contains(QString::fromLatin1(row.events)));
        // Counted after the repeated load. If a request were still parked, it would run at the end
        // of this check and there would be a second load.
        const int loads = itemLoads();
        toggle(QStringLiteral("Asthma"));
        EXPECT_EQ(itemLoads(), loads + 1) << "the check reloads once, with nothing left parked";
        control->Terminate();
        control.reset();
        // The toggle above stored Asthma, and the next row expects to find it uncoded.
        lists.coded.remove(QStringLiteral("501"));
    }
}

// Checking or clearing a box keeps the patient and visit it began with: the host may move on
// behind the host's Prepare or a question, and then nothing more is stored for either patient.
TEST_F(IcdPickListFixture, ACheckOrClearStopsWhenThePatientOrVisitChangedBehindItsDoors)
{
    const QString providerQuestion = QStringLiteral("Are you the primary provider for this visit?");
    // The two changes are named functions so the rows can point to them; a null pointer in a row
    // means that nothing changes.
    const std::function<void(testkit::FakeHost &)> patient = [](testkit::FakeHost &h) {
        h.changePatient(8, QStringLiteral("SECOND,PATIENT"));
    };
    const std::function<void(testkit::FakeHost &)> otherVisit = [](testkit::FakeHost &h) { h.changeVisit(124); };
    // The points at which a command gives control away: the host's Prepare, the question after the
    // diagnosis was stored, and the question before a removal.
    enum Door { Prepare, Provider, Remove };
    const struct
    {
        const char *name;
        const char *entry;
        Door door;
        const std::function<void(testkit::FakeHost &)> *change;
        QStringList saves, providers, deleted, counted;
        const char *told;
    } rows[] = {
        {"patient behind Prepare", "Asthma", Prepare, &patient, {}, {}, {}, {},
         "The patient changed to SECOND,PATIENT while the diagnosis was being added; nothing was stored."},
        {"visit behind Prepare", "Hay fever", Prepare, &otherVisit, {}, {}, {}, {},
         "The visit changed while the diagnosis was being added; nothing was stored."},
        {"patient behind the provider question", "Asthma", Provider, &patient,
         {"^123^`501^7^Asthma^^^^^^^^^^0"}, {"123^7^9^P^"}, {}, {},
         "The patient changed to SECOND,PATIENT while the question was open; the diagnosis is stored, but the visit's "
         "primary provider was not changed."},
        {"visit behind the removal question", "COUGH", Remove, &otherVisit, {}, {}, {}, {},
         "The visit changed while the question was open; nothing was deleted."},
        {"nothing changes at the provider question", "Asthma", Provider, nullptr,
         {"^123^`501^7^Asthma^^^^^^^^^^0"}, {"123^7^9^P^", "123^7^9^P^1"}, {}, {"5^501^1"}, ""},
        {"nothing changes at the removal question", "COUGH", Remove, nullptr, {}, {}, {"TAVVPOV^9001"}, {"5^502^-1"}, ""},
    };
    // What remains after a change depends on how far the command had come. Behind Prepare nothing
    // was sent. Behind the provider question the diagnosis is already stored and stays, but
    // neither the provider nor the use count follows. Behind the removal question nothing is
    // deleted.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(7);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.encounter()->setVisitIEN(123);
        // Put back to COUGH alone, as an earlier row may have stored Asthma or removed COUGH.
        lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
        visit.deletedEntries.clear();
        // Only the provider rows should meet the provider question; the others have no answer
        // scripted for it.
        server.primaryTaken = row.door == Provider;
        makeControl();
        visit.clearLog();
        // Called at the door itself, not here, so the command has already noted its patient and
        // visit by then.
        const auto change = [&] {
            if (row.change)
                (*row.change)(host);
        };
        if (row.door == Prepare)
            host.encounter()->duringPrepare(change, 44);
        else if (row.door == Provider)
            prompts.answer(ui::IDYES, providerQuestion, QStringLiteral("Change Primary Provider?")).during(change);
        else
            prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?")).during(change);
        // A row with an empty text expects no message, and none is scripted for it.
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Patient Changed"));
        toggle(QString::fromLatin1(row.entry));
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), row.saves);
        // The first request asks for the role and finds it taken; the second, ending in 1, is sent
        // after Yes to force the change. When the patient changed in between, only the first may
        // appear.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")), row.providers);
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), row.counted);
        EXPECT_FALSE(control->isBusy());
        control->Terminate();
        control.reset();
    }
}

// The host lets the control go, from a timer or an event, behind the first question or form of
// each command: when that closes nothing more is sent or shown, and nothing freed is touched.
TEST_F(IcdPickListFixture, EndedBehindEachFirstQuestionItSendsAndShowsNothingMore)
{
    registerPickListControl();
    FakeDateClass dates; // the query form's date boxes
    testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    // Held so that a reply can be let in after the control is gone, at the end of each row's
    // steps.
    session().setHoldAsyncReplies(true);
    enum Command { Clear, ChooseDiagnosis, Check, Manager, ManagerAdd, ManagerQuery, LoadBox };
    const struct
    {
        const char *name;
        Command command;
    } rows[] = {
        {"Remove POV?", Clear},           {"the diagnosis to remove", ChooseDiagnosis},
        {"Change Primary Provider?", Check}, {"the manager window", Manager},
        {"the manager's Add lookup", ManagerAdd}, {"the manager's query form", ManagerQuery}, {"a load's error box", LoadBox},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Makes only the check row run into the question about the primary provider.
        server.primaryTaken = row.command == Check;
        lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
        // Two diagnoses of COUGH's code on the visit when the user is to choose one.
        server.diagnoses.clear();
        // The choice form opens only when the visit holds more than one diagnosis of the code.
        // With none listed, the plain clear goes straight to its question.
        if (row.command == ChooseDiagnosis) {
            for (const char *pov : {"9001", "9002"})
                server.diagnoses << testkit::DiagnosisAnswers::record({{1, pov}, {5, "786.2"}, {7, "COUGH"}, {17, "502"}});
        }
        visit.deletedEntries.clear();
        SiteControl c(KepTavIcdPickList::ids::IcdPickListProgId());
        // A guarded pointer, since the widget is deleted during the row; it turns null then and is
        // tested at the end.
        QPointer<QWidget> widget = c.widget;
        ASSERT_TRUE(widget);
        auto *items = widget->findChild<QListWidget *>(QStringLiteral("lstItems"));
        ASSERT_TRUE(items && items->count() == 3);
        visit.clearLog();
        std::function<void()> letGo;
        // Refers to letGo by reference, because the helper below fills it in only after the
        // scripts that use this function have been written.
        const auto end = [&] { letGo(); };
        // Works on the list found in the hosted widget. The fixture's toggle would look at its own
        // control, which this test does not make.
        const auto toggleRow = [&](int Row) {
            QListWidgetItem *e = items->item(Row);
            e->setCheckState(e->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        };
        const auto openManager = [&](std::function<void(QDialog &)> script) {
            prompts.onForm(QStringLiteral("frmManageICD"), std::move(script));
            widget->findChild<QPushButton *>(QStringLiteral("cmd"))->click();
        };
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, [&](std::function<void()> step) { letGo = std::move(step); }, [&] {
            switch (row.command) {
            case Clear:
                prompts.answer(ui::IDYES, removeQuestion).during(end);
                toggleRow(1);
                break;
            case ChooseDiagnosis:
                prompts.onForm(QStringLiteral("frmChoosePov"), [](QDialog &form) {
                    // The form may already have been closed together with its control, and then
                    // there is nothing left to accept.
                    if (form.isVisible())
                        form.accept();
                }).during(end);
                toggleRow(1);
                break;
            case Check:
                prompts.answer(ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during(end);
                toggleRow(0);
                break;
            case Manager:
                openManager([&](QDialog &manager) {
                    end();
                    EXPECT_FALSE(manager.isVisible()) << "the control's window closed with it";
                });
                break;
            case ManagerAdd:
                openManager([&](QDialog &manager) {
                    // Scripted from inside the manager's own script, because the lookup opens out
                    // of the manager: two nested doors are open when the control is let go.
                    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
                        auto &pov = static_cast<modShared::frmLookupPov &>(lookup);
                        pov.m_sRecId = QStringLiteral("502");
                        pov.m_sNarrative = QStringLiteral("Cough");
                        lookup.done(QDialog::Accepted);
                    }).during(end);
                    manager.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
                });
                break;
            case ManagerQuery:
                openManager([&](QDialog &manager) {
                    prompts.onForm(QStringLiteral("frmFilter"), [](QDialog &filter) {
                        auto &f = static_cast<modShared::frmFilter &>(filter);
                        // Closing the control also closes this form. Filling its boxes afterwards
                        // would work on a window that has ended.
                        if (!filter.isVisible())
                            return; // closed with its window
                        f.cboTo->setCurrentIndex(1);
                        f.setClinic(QStringLiteral("CHEST CLINIC"), QStringLiteral("44"));
                        filter.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                    }).during(end);
                    manager.findChild<QPushButton *>(QStringLiteral("cmdQuery"))->click();
                });
                break;
            case LoadBox:
                // The control's first load is over, so the failure meets the reload that the
                // REFRESH event asks for. This is the one row with no user command behind it.
                failOnce(visit, QStringLiteral("TAVICDPR GETITEMS"));
                prompts.answer(ui::IDOK, QStringLiteral("TAVICDPR GETITEMS"), QStringLiteral("System Error")).during(end);
                session().fireServerEvent(QStringLiteral("REFRESH"));
                QCoreApplication::processEvents();
                break;
            }
            // Replies held back so far arrive now, with the control let go; they must neither send
            // nor show anything.
            session().releaseAsyncReplies();
            QCoreApplication::processEvents();
        });
        // The object outlives the calls still running inside its doors and is deleted later, hence
        // the wait instead of a direct check.
        EXPECT_TRUE(testkit::waitFor([&] { return widget.isNull(); })) << "freed once its doors closed";
        EXPECT_TRUE(visit.deletedEntries.isEmpty());
        // A timer left running would call into the control after it is gone.
        EXPECT_EQ(clock.activeTimers(), 0);
    }
}

// With two diagnoses of an item's code on the visit, clearing the item removes the one it
// stands for: the one its own tick stored, or the one the user chooses by narrative. The box
// then shows whether one of the code is left.
TEST_F(IcdPickListFixture, ClearingAnItemWithTwoDiagnosesOfItsCodeRemovesTheOneItStandsFor)
{
    // Two diagnoses share ICD 501 in field 17 but differ in entry and narrative; entry 5001 is the
    // one the item's own tick is to create.
    const QString older = testkit::DiagnosisAnswers::record({{1, "9100"}, {5, "493.90"}, {6, "ASTHMA NOS"}, {7, "ASTHMA, MILD INTERMITTENT"}, {17, "501"}});
    const QString ticked = testkit::DiagnosisAnswers::record({{1, "5001"}, {5, "493.90"}, {6, "ASTHMA NOS"}, {7, "Asthma"}, {17, "501"}});
    const QString cough = testkit::DiagnosisAnswers::record({{1, "9001"}, {5, "786.2"}, {6, "COUGH"}, {17, "502"}});
    using Script = std::function<void(KepTavIcdPickList::frmChoosePov &)>;
    const struct
    {
        const char *name;
        bool tickedHere;    // the item's tick stored 5001 (else both came from elsewhere)
        Script choose;      // nullptr: no choice is offered
        const char *current; // the entry chosen first
        QStringList deleted;
        const char *checksAfter;
    } rows[] = {
        {"the tick's own, chosen first", true, [](auto &f) { f.cmdOK->click(); }, "5001", {"TAVVPOV^5001"}, "110"},
        {"both from elsewhere, the other one chosen", false,
         [](auto &f) {
             f.lstPov->setCurrentRow(f.lstPov->row(f.lstPov->findItems(QStringLiteral("Asthma  (entry 5001)"), Qt::MatchExactly).value(0)));
             f.cmdOK->click();
         },
         "9100", {"TAVVPOV^5001"}, "110"},
        {"the choice cancelled", true, [](auto &f) { f.cmdCancel->click(); }, "5001", {}, "110"},
    };
    // What the visit holds follows what is removed.
    visit.on(QStringLiteral("TAVVPOV DEL"), [this, next = visit.handler(QStringLiteral("TAVVPOV DEL"))](const FakeCall &call) {
        const QString entry = testkit::VisitFixture::argumentText(call.params);
        // The record is dropped from the visit before the earlier handler answers, so the second
        // clear finds one diagnosis of the code and offers no choice.
        server.diagnoses.removeIf([&](const QString &line) { return line.section(u'^', 0, 0) == entry; });
        return next(call);
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.deletedEntries.clear();
        // Sets the number the next stored diagnosis gets, so the tick yields the very entry that
        // the prepared record describes.
        visit.nextEntry = 5001;
        if (row.tickedHere) {
            lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
            server.diagnoses = {cough};
            makeControl();
            ASSERT_EQ(checks(), "010");
            toggle(QStringLiteral("Asthma"));
            ASSERT_EQ(lists.coded.value(QStringLiteral("501")), QStringLiteral("5001"));
            // Then another of the code comes from elsewhere, the one the server names first.
            server.diagnoses = {older, ticked, cough};
            // The server now names 9100 for the item, though this control stored 5001. After the
            // reload the two disagree, and the choice must still start at the one ticked here.
            lists.coded.insert(QStringLiteral("501"), QStringLiteral("9100"));
            control->LoadDx(0);
        } else {
            lists.coded = {{QStringLiteral("501"), QStringLiteral("9100")}, {QStringLiteral("502"), QStringLiteral("9001")}};
            server.diagnoses = {older, ticked, cough};
            makeControl();
        }
        ASSERT_EQ(checks(), "110");
        visit.clearLog();
        prompts.onForm(QStringLiteral("frmChoosePov"), [&](QDialog &d) {
            auto &form = static_cast<KepTavIcdPickList::frmChoosePov &>(d);
            EXPECT_EQ(form.lblPrompt->text(), QStringLiteral("The visit holds 2 diagnoses of 493.90. Which one is to be removed?"));
            QStringList shown;
            for (int i = 0; i < form.lstPov->count(); ++i)
                shown << form.lstPov->item(i)->text();
            // The order is the server's, and the entry number is added to the text so that two
            // diagnoses with the same narrative can be told apart.
            EXPECT_EQ(shown, (QStringList{"ASTHMA, MILD INTERMITTENT  (entry 9100)", "Asthma  (entry 5001)"}));
            // Preselected is the entry this item's tick stored, 5001, if there is one; otherwise
            // the one the server names for the item, 9100.
            EXPECT_EQ(form.chosen(), QString::fromLatin1(row.current));
            row.choose(form);
        });
        // The removal question follows the choice. When the choice is cancelled the question does
        // not come, so no answer is scripted.
        if (!row.deleted.isEmpty())
            prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?"));
        toggle(QStringLiteral("Asthma"));
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")),
                  row.deleted.isEmpty() ? QStringList() : QStringList{"5^501^-1"});
        EXPECT_EQ(checks(), QString::fromLatin1(row.checksAfter)) << "one of the code is left";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // Cleared again: one of the code left, it goes without a choice, and the box with it.
        if (!row.deleted.isEmpty()) {
            visit.deletedEntries.clear();
            prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?"));
            toggle(QStringLiteral("Asthma"));
            // In both rows that get here 5001 went first, so 9100 is the one left. With it gone
            // the code is off the visit and the box is empty.
            EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVPOV^9100"});
            EXPECT_EQ(checks(), "010");
        }
        control->Terminate();
        control.reset();
    }
}

// Which diagnosis goes is read from the visit: unread, only one the item's own tick stored
// can go, and the host may move on behind the choice, which then removes nothing.
TEST_F(IcdPickListFixture, ClearingRemovesNothingItCannotNameAndStopsWhenTheVisitChangesBehindTheChoice)
{
    const QString older = testkit::DiagnosisAnswers::record({{1, "9100"}, {5, "493.90"}, {7, "ASTHMA, MILD INTERMITTENT"}, {17, "501"}});
    const QString ticked = testkit::DiagnosisAnswers::record({{1, "5001"}, {5, "493.90"}, {7, "Asthma"}, {17, "501"}});

    // Kept aside because the reading of diagnoses is made to fail for the first two parts; the
    // third part needs it to work again.
    const testkit::VisitFixture::Handler read = visit.handler(QStringLiteral("TAVVPOV GET"));

    // Unread, with the tick made here: that one goes.
    lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
    makeControl();
    toggle(QStringLiteral("Asthma"));
    // The server's answer changes but nothing is loaded, so the item still stands for the entry
    // its own tick stored, 5001.
    lists.coded.insert(QStringLiteral("501"), QStringLiteral("9100"));
    // Stays in force for both clears that follow, which is why the error box is scripted twice.
    visit.onFailure(QStringLiteral("TAVVPOV GET"), QStringLiteral("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?"));
    toggle(QStringLiteral("Asthma"));
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVPOV^5001"});
    // The reload after the removal finds 9100 on file for the same ICD, so Asthma is checked
    // again. From here on the item names an entry this control did not store.
    EXPECT_EQ(checks(), "110");

    // Unread, and the item names one from elsewhere: nothing goes, and the user is told.
    visit.deletedEntries.clear();
    // No answer to the removal question is scripted: the clear has to stop before it, as it cannot
    // tell which diagnosis it would remove.
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The visit's diagnoses could not be read, so none was removed."),
                   QStringLiteral("Diagnosis Not Removed"));
    toggle(QStringLiteral("Asthma"));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    EXPECT_EQ(checks(), "110");
    control->Terminate();
    control.reset();

    // The visit changes while the choice is open: nothing is deleted, and the user hears once.
    visit.on(QStringLiteral("TAVVPOV GET"), read);
    visit.clearLog();
    server.diagnoses = {older, ticked};
    lists.coded = {{QStringLiteral("501"), QStringLiteral("9100")}};
    makeControl();
    prompts.onForm(QStringLiteral("frmChoosePov"), [](QDialog &d) { static_cast<KepTavIcdPickList::frmChoosePov &>(d).cmdOK->click(); })
        .during([this] { host.changeVisit(124); });
    // Only this box is scripted after the choice. The removal question must not open, and the
    // change must not be reported a second time.
    prompts.answer(ui::IDOK, QStringLiteral("The visit changed while the question was open; nothing was deleted."),
                   QStringLiteral("Patient Changed"));
    toggle(QStringLiteral("Asthma"));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")).isEmpty());
}

// A check stores the diagnosis, then counts a use; a clear removes it, then takes the use back.
// Whichever step fails, the box shows what the visit holds, and the same click made again
// sends only what did not go through.
TEST_F(IcdPickListFixture, ACheckOrClearFailingAtEitherStepShowsWhatTheVisitHolds)
{
    // Each command has two steps, and each step fails in its own row. A failed first step leaves
    // box and visit as they were; a failed second step leaves the diagnosis stored or removed.
    const struct
    {
        const char *name;
        const char *entry;
        const char *rpc;      // the failing call
        const char *argument; // its argument
        bool asks;            // the removal's question comes first
        const char *checks;   // afterwards
        // Set only where the first step failed. After a failed count the diagnosis has already
        // changed, so another click would be the opposite command and not a repeat.
        bool retried;         // the click made again once the server takes it
        QStringList retrySent;
    } rows[] = {
        {"the diagnosis stored", "Asthma", "TAVVPOV SET", "^123^`501^7^Asthma^^^^^^^^^^0", false, "010", true,
         {"TAVVPOV SET ^123^`501^7^Asthma^^^^^^^^^^0", "TAVICDPR SETFREQ 5^501^1"}},
        {"the use counted", "Asthma", "TAVICDPR SETFREQ", "5^501^1", false, "110", false, {}},
        {"the diagnosis removed", "COUGH", "TAVVPOV DEL", "9001", true, "010", true,
         {"TAVVPOV DEL 9001", "TAVICDPR SETFREQ 5^502^-1"}},
        {"the use taken back", "COUGH", "TAVICDPR SETFREQ", "5^502^-1", true, "000", false, {}},
    };
    const QStringList sentNames{"TAVVPOV SET", "TAVVPOV DEL", "TAVICDPR SETFREQ"};
    for (const auto &row : rows) {
        // The same step fails in two ways: the call itself breaks, or it arrives and the server
        // answers with an error. The visible result must be the same.
        for (const bool failedCall : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (failedCall ? ", a failed call" : ", an error reply"));
            lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
            lists.refusals.clear();
            lists.install(visit);
            makeControl();
            visit.clearLog();
            const QString rpc = QString::fromLatin1(row.rpc);
            if (failedCall) {
                visit.onFailure(rpc, QStringLiteral("link down"));
                prompts.answer(ui::IDOK, rpc, QStringLiteral("System Error"));
            } else {
                // Refusals are keyed by call and argument, for example "TAVICDPR SETFREQ^5^501^1",
                // so only this exact request is turned down and other counts pass.
                lists.refusals.insert(rpc + u'^' + QLatin1String(row.argument), QStringLiteral("-1^Refused by the server"));
                prompts.answer(ui::IDOK, QStringLiteral("Refused by the server"));
            }
            if (row.asks)
                prompts.answer(ui::IDYES, removeQuestion);
            toggle(QString::fromLatin1(row.entry));
            EXPECT_EQ(checks(), QString::fromLatin1(row.checks)) << "what the visit holds";
            EXPECT_FALSE(control->isBusy());
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

            if (row.retried) {
                lists.refusals.clear();
                // Puts the working answers back in place of the failing one, so the repeated click
                // meets a server that accepts it.
                lists.install(visit);
                visit.clearLog();
                if (row.asks)
                    prompts.answer(ui::IDYES, removeQuestion);
                toggle(QString::fromLatin1(row.entry));
                // Order and number are both compared: first the diagnosis, then one use count, and
                // no leftover from the failed attempt.
                EXPECT_EQ(CallsOf(session(), sentNames), row.retrySent);
                EXPECT_EQ(checks(), QString::fromLatin1(row.asks ? "000" : "110"));
            }
            control->Terminate();
            control.reset();
        }
    }
}

// A check or a clear whose reply was lost: the visit read again decides. Done, the use is
// counted as after a reply; not done, the box goes back; unclear, it is said so, no use is
// counted, and the items read again show what the visit holds. A use count whose reply was
// lost is left as the server has it, with no word.
TEST_F(IcdPickListFixture, ACheckOrClearWhoseReplyIsLostIsReadBackFromTheVisit)
{
    const QString lostTitle = QStringLiteral("No Reply from the Server");
    const QString set = QStringLiteral("TAVVPOV SET");
    const QString del = QStringLiteral("TAVVPOV DEL");
    const QString get = QStringLiteral("TAVVPOV GET");
    const QString freq = QStringLiteral("TAVICDPR SETFREQ");
    // A lost reply comes in two kinds here: with FailingStep the server did the work before the
    // reply vanished, with answerNth alone it did not. The control cannot tell them apart until it
    // reads the visit, and in the two unread rows that reading fails as well.
    const struct
    {
        const char *name;
        const char *entry;
        std::function<void(testkit::VisitFixture &)> fail;
        const char *told; // "" for none
        const char *checks;
        QStringList counted; // the use counts sent
    } rows[] = {
        {"the check went", "Asthma", [set](testkit::VisitFixture &v) { FailingStep::lostReply(set).install(v); },
         "The server did not answer, but the diagnosis Asthma is on file.", "110", {"5^501^1"}},
        {"the check did not go", "Asthma", [set](testkit::VisitFixture &v) { v.answerNth(set, 1, FakeReply::lost()); },
         "the diagnosis Asthma is not on file: nothing was stored.", "010", {}},
        {"the check unread", "Asthma",
         [set, get](testkit::VisitFixture &v) {
             FailingStep::lostReply(set).install(v);
             v.answerNth(get, 1, FakeReply::failure(QStringLiteral("down")));
         },
         "it cannot be told whether the diagnosis Asthma was stored.", "110", {}},
        {"the clear went", "COUGH", [del](testkit::VisitFixture &v) { FailingStep::lostReply(del).install(v); },
         "The server did not answer, but the diagnosis was deleted.", "000", {"5^502^-1"}},
        {"the clear did not go", "COUGH", [del](testkit::VisitFixture &v) { v.answerNth(del, 1, FakeReply::lost()); },
         "the diagnosis is still on file: it was not deleted.", "010", {}},
        {"the clear unread", "COUGH",
         [del, get](testkit::VisitFixture &v) {
             FailingStep::lostReply(del).install(v);
             // The second reading fails, not the first: a clear already reads the visit once to
             // find which diagnosis to remove, and the read-back comes after it. For a check the
             // read-back is the first reading.
             v.answerNth(get, 2, FakeReply::failure(QStringLiteral("down")));
         },
         "it cannot be told whether the diagnosis was deleted.", "000", {}},
        {"the use count's reply lost", "Asthma", [freq](testkit::VisitFixture &v) { FailingStep::lostReply(freq).install(v); }, "",
         "110", {"5^501^1"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
        lists.refusals.clear();
        lists.install(visit);
        // The visit's diagnoses are the entries the items stand for, each holding what its save
        // sent (a read-back compares every field).
        visit.on(get, [this, set](const FakeCall &) {
            QStringList records;
            for (auto it = lists.coded.cbegin(); it != lists.coded.cend(); ++it) {
                QString sent;
                for (const QString &argument : visit.argumentsOf(set)) {
                    // The third piece of a store argument is the ICD number behind a backquote,
                    // such as `501 for Asthma. If several match, the latest one is used.
                    if (argument.section(u'^', 2, 2) == u'`' + it.key())
                        sent = argument;
                }
                // An entry that was there from the start, like COUGH's 9001, has no store call in
                // the log, so a short record with its entry, ICD number and visit stands in for
                // it.
                records << (sent.isEmpty() ? testkit::DiagnosisAnswers::record({{1, it.value()}, {17, it.key()}, {19, QStringLiteral("123")}})
                                           : testkit::DiagnosisAnswers::recordOfSave(sent, it.value()));
            }
            return FakeReply::list(records);
        });
        makeControl();
        visit.clearLog();
        row.fail(visit);
        if (QByteArrayView(row.entry) == "COUGH")
            prompts.answer(ui::IDYES, removeQuestion);
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), lostTitle);
        toggle(QString::fromLatin1(row.entry));
        EXPECT_EQ(checks(), QString::fromLatin1(row.checks)) << "what the visit holds";
        EXPECT_EQ(visit.argumentsOf(freq), row.counted);
        // The two calls are added because a row uses only one of them. A sum of 2 would mean that
        // the command was sent again after the lost reply.
        EXPECT_EQ(visit.countOf(set) + visit.countOf(del), 1) << "sent once";
        EXPECT_FALSE(control->isBusy());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// A use count orders the list and is no record: one whose reply was lost is left as the server
// has it, with no word and no second count (read back and sent again, it would count twice a
// use another tick on the shared list made meanwhile), and the items read again at the end
// show the server's order. The next tick counts its own use once.
TEST_F(IcdPickListFixture, AUseCountWhoseReplyIsLostIsLeftAsTheServerHasIt)
{
    const QString freq = QStringLiteral("TAVICDPR SETFREQ");
    const struct
    {
        const char *name;
        const char *entry;
        const char *ien;
        bool ran;         // the server counted before the reply was lost
        const char *sent; // the count sent
        int frequency;    // the server's afterwards
        const char *next; // the next tick's count
    } rows[] = {
        {"a check's count, counted", "Asthma", "501", true, "5^501^1", 1, "5^501^-1"},
        {"a check's count, not counted", "Asthma", "501", false, "5^501^1", 0, "5^501^-1"},
        {"a clear's count, taken back", "COUGH", "502", true, "5^502^-1", -1, "5^502^1"},
        {"a clear's count, not taken back", "COUGH", "502", false, "5^502^-1", 0, "5^502^1"},
    };
    // The server's counts are written into the item records themselves, so a clean copy is kept
    // and put back for each row, which then starts from frequency 0.
    const auto bills = lists.bills;
    const auto frequency = [&](const char *ien) {
        for (const QString &record : lists.bills[0].items) {
            // The first piece is the ICD number and the fifth the frequency. For Asthma, a count
            // that ran turns the 0 there into 1; for a cleared COUGH it becomes -1.
            if (record.section(u'^', 0, 0) == QLatin1String(ien))
                return record.section(u'^', 4, 4).toInt();
        }
        // Outside the -1 to 1 that the rows expect, so a record that is not found fails the
        // comparison instead of passing as 0.
        return -100;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lists.bills = bills;
        lists.coded = {{QStringLiteral("502"), QStringLiteral("9001")}};
        lists.refusals.clear();
        lists.install(visit);
        makeControl();
        visit.clearLog();
        prompts.clearShown();
        if (row.ran)
            FailingStep::lostReply(freq).install(visit);
        else
            visit.answerNth(freq, 1, FakeReply::lost());
        const bool clears = QByteArrayView(row.entry) == "COUGH";
        if (clears)
            prompts.answer(ui::IDYES, removeQuestion);
        const int loads = itemLoads();
        toggle(QString::fromLatin1(row.entry));
        EXPECT_EQ(visit.argumentsOf(freq), QStringList{QString::fromLatin1(row.sent)}) << "counted once";
        // Here the two kinds of loss part: 1 or -1 where the server had counted, 0 where it had
        // not. The control behaves the same in both cases.
        EXPECT_EQ(frequency(row.ien), row.frequency) << "what the server holds";
        EXPECT_EQ(itemLoads(), loads + 1) << "the items read again";
        // The clearing rows have seen the removal question and nothing else; the checking rows
        // have seen no box.
        EXPECT_EQ(prompts.messages().size(), clears ? 1 : 0) << "no word of the count";
        EXPECT_EQ(checks(), QString::fromLatin1(clears ? "000" : "110")) << "the diagnosis stands as stored";

        visit.clearLog();
        // The second toggle goes the other way: an entry checked above is cleared now and asks its
        // question, while a cleared one is checked again and asks none.
        if (!clears)
            prompts.answer(ui::IDYES, removeQuestion);
        toggle(QString::fromLatin1(row.entry));
        // One count with the opposite sign and nothing before it: the lost count is neither sent
        // again nor added to this one.
        EXPECT_EQ(visit.argumentsOf(freq), QStringList{QString::fromLatin1(row.next)}) << "the next tick's own count";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}
