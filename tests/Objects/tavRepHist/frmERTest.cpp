/*
 * Works the emergency visit form against a scripted server and checks the caret-separated argument
 * that its save sends in TAVVER SET. A test sets the form's members, passes it to run() with a
 * script that acts while the form is open, then reads the logged calls. Answers for lookups and
 * message boxes are set before the click that brings them up. The comments here count argument
 * pieces from zero, as pieces[12] does, while PersonalHistoryAnswers::record numbers a stored
 * record's pieces from one.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/frmER.h"
#include "platform/ui/Prompts.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmER;
using testkit::FakeCall;
using testkit::FakeReply;
using testkit::PersonalHistoryAnswers;

class EmergencyVisitForm : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        activateForms = true;
        lookupsFind(QStringLiteral("301^^MERCY HOSPITAL^MERCY HOSPITAL"));
    }
    // The argument a new record on visit 123 sends after Script.
    QString saved(std::function<void(frmER &)> script)
    {
        frmER form;
        form.m_sVisit = QStringLiteral("123");
        run(form, [&](frmER &f) {
            script(f);
            if (f.isVisible())
                QTest::mouseClick(f.cmdOK, Qt::LeftButton);
        });
        // The row loops build several forms in one test, so the date controls recorded for this
        // one are dropped before it goes out of scope.
        dates.made.clear();
        return visit.lastArgument(QStringLiteral("TAVVER SET"));
    }
    // QTest clicks the centre by default, but a radio button reacts only on its indicator and
    // label, and a wide one has blank space beyond them. Four pixels from the left hits the
    // indicator.
    static void choose(QRadioButton *o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(4, o->height() / 2)); }
};

// Unanswered items keep their places: 12 carets make 13 pieces, with the record number empty in
// piece 0 and the visit in piece 1.
TEST_F(EmergencyVisitForm, ANewRecordOpensEmptyAndSendsThirteenPieces)
{
    frmER form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmER &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Emergency Room Record"));
        EXPECT_FALSE(f.txtOther->isEnabled());
        EXPECT_FALSE(f.txtDispOth->isEnabled());
        EXPECT_FALSE(f.fraTransfer->isEnabled());
        EXPECT_TRUE(f.optTransfer[0]->isChecked());
        EXPECT_FALSE(dates.made.front()->DateOnly());
        EXPECT_TRUE(dates.made.front()->RequireTime());
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(calls("TAVVER GET"), 0);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVER SET")), QStringList{"^123^^^^^^^^^^^"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Piece 2 takes the opt code, 3 optEntered, 4 optArrival with its free text in 5, 6 optNotified, 7
// the informant, 8 the disposition with its free text in 9, 10 or 11 the departure and 12 the
// condition. In the first row optEntered[3] gives the C and optArrival[2] the POV. Whole strings
// are compared, so a value in the wrong piece fails its row.
TEST_F(EmergencyVisitForm, ChoicesGoIntoTheirPieces)
{
    const struct
    {
        const char *name;
        std::function<void(frmER &)> script;
        const char *sent;
    } rows[] = {
        {"codes",
         [](frmER &f) {
             choose(f.opt[1]);
             choose(f.optArrival[2]);
             choose(f.optEntered[3]);
             choose(f.optNotified[0]);
             f.txtInformant->setText(QStringLiteral("Wife"));
             f.txtCond->setText(QStringLiteral("Stable"));
         },
         "^123^U^C^POV^^R^Wife^^^^^Stable"},
        {"other arrival",
         [](frmER &f) {
             choose(f.optArrival[6]);
             EXPECT_TRUE(f.txtOther->hasFocus());
             // The caret separates pieces, so the box has to drop it: Bi^ke sent as typed would
             // shift the pieces after it by one.
             QTest::keyClicks(f.txtOther, QStringLiteral("Bi^ke"));
         },
         "^123^^^O^Bike^^^^^^^"},
        {"other then taxi",
         [](frmER &f) {
             choose(f.optArrival[6]);
             f.txtOther->setText(QStringLiteral("Bike"));
             choose(f.optArrival[3]);
             // Leaving the other arrival empties its text, or Bike would still go out in piece 5
             // beside code T.
             EXPECT_TRUE(f.txtOther->text().isEmpty());
             EXPECT_FALSE(f.txtOther->isEnabled());
         },
         "^123^^^T^^^^^^^^"},
        {"AMA",
         [](frmER &f) {
             choose(f.optDisch[3]);
             // Code 1 puts the departure into piece 11, where code D below uses 10. The date is
             // sent as year minus 1700, month, day and a decimal time without trailing zeros: 2024
             // gives 324 and 2:30 PM gives .143.
             f.datDepart->setValue(QStringLiteral("01/15/2024 2:30 PM"));
         },
         "^123^^^^^^^1^^^3240115.143^"},
        {"discharged",
         [](frmER &f) {
             choose(f.optDisch[0]);
             f.datDepart->setValue(QStringLiteral("01/15/2024 2:30 PM"));
         },
         "^123^^^^^^^D^^3240115.143^^"},
        {"other disposition",
         [](frmER &f) {
             choose(f.optDisch[7]);
             QTest::keyClicks(f.txtDispOth, QStringLiteral("Home^care"));
         },
         "^123^^^^^^^O^Homecare^^^"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(saved(row.script), QString::fromLatin1(row.sent));
    }
}

// The place goes out as a prefix for its kind, a backtick and the key that the lookup found.
// Moving to another disposition clears text and key together, so no old place follows code A.
TEST_F(EmergencyVisitForm, ATransferSendsThePlaceOfItsKindAndAnotherDispositionDropsIt)
{
    const struct
    {
        const char *name;
        int kind; // 0 outside provider, 1 facility
        bool thenAdmitted;
        // The argument from piece 8 on: after T, five carets lead to the place in piece 13; after
        // A, four carets end at the empty condition in piece 12.
        const char *last;
    } rows[] = {{"facility", 1, false, "T^^^^^LOC.`301"},
                {"outside provider", 0, false, "T^^^^^VEN.`301"},
                {"then admitted", 1, true, "A^^^^"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lookupAnswers("cmdSelect");
        const QString sent = saved([&](frmER &f) {
            choose(f.optDisch[2]);
            EXPECT_TRUE(f.fraTransfer->isEnabled());
            EXPECT_TRUE(f.txtLoc->hasFocus());
            choose(f.optTransfer[row.kind]);
            f.cmdLoc->click();
            EXPECT_EQ(f.txtLoc->text(), QStringLiteral("MERCY HOSPITAL"));
            if (row.thenAdmitted) {
                choose(f.optDisch[1]);
                EXPECT_TRUE(f.txtLoc->text().isEmpty());
                EXPECT_TRUE(f.placeBox()->key().isEmpty());
                EXPECT_FALSE(f.fraTransfer->isEnabled());
            }
        });
        EXPECT_TRUE(sent.endsWith(QLatin1String(row.last))) << sent.toStdString();
    }
    // The facility searches locations, the provider vendors.
    ASSERT_EQ(lookups.size(), 3);
    EXPECT_NE(lookups[0].section(u'^', 0, 0), lookups[1].section(u'^', 0, 0));
    EXPECT_EQ(lookups[0].section(u'^', 0, 0), lookups[2].section(u'^', 0, 0));
}

TEST_F(EmergencyVisitForm, TheTransferBoxSearchesItsTextAndACancelChangesNothing)
{
    frmER form;
    run(form, [&](frmER &f) {
        choose(f.optDisch[2]);
        QString searched;
        lookupAnswers("cmdSelect", &searched);
        QTest::keyClicks(f.txtLoc, QStringLiteral("mer"));
        // Leaving the box looks the text up, and OK is the default again.
        f.txtCond->setFocus();
        // The lookup may run after setFocus() has returned, so the key is waited for.
        ASSERT_TRUE(testkit::waitFor([&] { return f.placeBox()->key() == QLatin1String("301"); }));
        EXPECT_EQ(searched, QStringLiteral("mer"));
        EXPECT_TRUE(f.cmdOK->isDefault());
        // This lookup starts from the name now in the box, which shows that the selection replaced
        // the typed text.
        lookupAnswers("cmdCancel", &searched);
        f.cmdLoc->click();
        EXPECT_EQ(searched, QStringLiteral("MERCY HOSPITAL"));
        EXPECT_EQ(f.txtLoc->text(), QStringLiteral("MERCY HOSPITAL"));
        EXPECT_EQ(f.placeBox()->key(), QStringLiteral("301"));
        f.reject();
    });
}

// Coded pieces read text|code, and the code picks the radio button. Record and argument differ in
// order: the record has arrival in 5, its text in 6 and optEntered in 7, whereas the save sends
// optEntered ahead of arrival.
TEST_F(EmergencyVisitForm, AStoredRecordLoadsItsChoicesTextsAndLatestDeparture)
{
    server.emergencyVisits = {PersonalHistoryAnswers::record(
        {{1, "81"}, {4, "URGENT|U"}, {5, "OTHER|O"}, {6, "Bike"}, {7, "CARRIED|C"}, {8, "Neighbour"}, {9, "POLICE|P"},
         {10, "TRANSFERRED|T"}, {12, "01/15/2024@14:30|x"}, {13, "01/15/2024@16:05"}, {14, "Fair"},
         {15, "MERCY HOSPITAL|301;EWDTLOC("}},
        15)};
    frmER form;
    form.m_sIEN = QStringLiteral("81");
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmER &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Emergency Room Visit"));
        EXPECT_TRUE(f.opt[1]->isChecked());
        EXPECT_EQ(f.txtOther->text(), QStringLiteral("Bike"));
        EXPECT_TRUE(f.optEntered[3]->isChecked());
        EXPECT_EQ(f.txtInformant->text(), QStringLiteral("Neighbour"));
        EXPECT_TRUE(f.optNotified[1]->isChecked());
        // Pieces 12 and 13 both hold a departure, 14:30 and 16:05, and the box shows the later.
        // With code T it goes back in argument piece 10 as .1605.
        EXPECT_EQ(f.datDepart->value(), QStringLiteral("01/15/2024 4:05 PM"));
        EXPECT_EQ(f.txtCond->text(), QStringLiteral("Fair"));
        EXPECT_TRUE(f.optTransfer[1]->isChecked());
        EXPECT_EQ(f.txtLoc->text(), QStringLiteral("Mercy Hospital"));
        f.cmdOK->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVER GET")), QStringLiteral("^81"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVER SET")),
              QStringList{"81^123^U^C^O^Bike^P^Neighbour^T^^3240115.1605^^Fair^LOC.`301"});
}

// The reply ends at piece 4; what lies beyond reads as empty and is sent back empty. m_sVisit is
// unset here, so piece 1 is empty too.
TEST_F(EmergencyVisitForm, AShortRecordLoadsEmptyPieces)
{
    server.emergencyVisits = {QStringLiteral("81^^^EMERGENT|E")};
    frmER form;
    form.m_sIEN = QStringLiteral("81");
    run(form, [&](frmER &f) {
        EXPECT_TRUE(f.opt[0]->isChecked());
        EXPECT_TRUE(f.datDepart->value().isEmpty());
        EXPECT_TRUE(f.txtLoc->text().isEmpty());
        f.cmdOK->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVER SET")), QStringLiteral("81^^E^^^^^^^^^^"));
}

// Pasted text has to meet the same rules as typed text: 51 characters are cut to 50, and the caret
// in A^B is taken out.
TEST_F(EmergencyVisitForm, CaretsAndOverlongConditionsNeverReachTheArgument)
{
    QApplication::clipboard()->setText(QString(51, u'x'));
    const QString sent = saved([](frmER &f) {
        f.txtCond->setFocus();
        f.txtCond->paste();
        EXPECT_EQ(f.txtCond->text().size(), 50);
        QApplication::clipboard()->setText(QStringLiteral("A^B\r\nC"));
        f.txtInformant->paste();
        EXPECT_EQ(f.txtInformant->text().contains(u'^'), false);
    });
    const QStringList pieces = sent.split(u'^');
    ASSERT_EQ(pieces.size(), 13);
    EXPECT_EQ(pieces[12], QString(50, u'x'));
    EXPECT_FALSE(pieces[7].contains(u'\r') || pieces[7].contains(u'\n'));
}

// A save fails in two ways: the server answers -1 with a message, or the call itself fails and the
// prompt names the call. Both leave the form open for another try.
TEST_F(EmergencyVisitForm, ARefusedOrFailedSaveStaysOpenWithTheEntriesAndCancelSendsNothing)
{
    frmER form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmER &f) {
        choose(f.opt[0]);
        visit.onText(QStringLiteral("TAVVER SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVER SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVER SET"));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.opt[0]->isChecked());
        f.cmdCancel->click();
    });
    EXPECT_EQ(calls("TAVVER SET"), 2);
    frmER cancelled;
    run(cancelled, [](frmER &f) {
        choose(f.opt[2]);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(calls("TAVVER SET"), 2);
}

// Typed text has no key until a lookup resolves it, so the save has to wait for that lookup. The
// argument then carries VEN.`301 and not mer, VEN because optTransfer[0] is preselected.
TEST_F(EmergencyVisitForm, TypedPlaceTextIsLookedUpAtAMouseSaveWhileEventsAndTimersGoOn)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    QString searched;
    frmER form(&c);
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmER &f) {
        choose(f.optDisch[2]);
        QTest::keyClicks(f.txtLoc, QStringLiteral("mer"));
        // The event arrives while the lookup is open inside the save. The form's parent control
        // has to handle it there, which its second TAVVAST GET shows.
        lookupSelectsDuringEvent(searched, QStringLiteral("TKC.42.VER"));
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(searched, QStringLiteral("mer"));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVER SET")), QStringLiteral("^123^^^^^^^T^^^^^VEN.`301"));
    EXPECT_EQ(calls("TAVVAST GET"), 2); // the event reloaded the grid behind the lookup
}

// The message box of a refused save must let events through as well: the control reads its grid
// again while the box is up, and the form is still open afterwards.
TEST_F(EmergencyVisitForm, ASaveErrorIsADoorForEventsAndTimers)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    frmER form(&c);
    run(form, [&](frmER &f) {
        visit.onText(QStringLiteral("TAVVER SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked")).during(eventBehind(QStringLiteral("TKC.42.VER")));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdCancel->click();
    });
    EXPECT_EQ(calls("TAVVAST GET"), 2);
}

TEST_F(EmergencyVisitForm, TheEmergencyKindStaysUnoffered)
{
    fillEveryKind();
    // The edit key is held, so its absence cannot be what keeps the kind out of cboType.
    host.user()->setKey(QStringLiteral("TAVZ ER EDIT"), true);
    Ctrl &c = makeControl();
    for (int i = 0; i < c.cboType->count(); ++i)
        EXPECT_NE(c.cboType->itemData(i).toInt(), int(KEPtavRepHist::EmergencyVisit));
    // Nothing opens its form either.
    c.EditRecord(KEPtavRepHist::EmergencyVisit);
}

// The change happens while the form is open, and OK then finds the mismatch: the user is told,
// nothing is sent and the form closes, so the entry cannot land on the wrong patient or visit.
TEST_F(EmergencyVisitForm, NothingIsSavedOnceTheHostHoldsAnotherPatientOrVisit)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    const struct
    {
        const char *name;
        std::function<void()> change;
        const char *told;
    } rows[] = {
        {"another patient", [this] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); },
         "The patient changed to SECOND,PATIENT while this form was open; nothing was saved."},
        {"another visit", [this] { host.changeVisit(124); }, "The visit changed while this form was open; nothing was saved."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one host and the first leaves patient 43 behind, so each starts again
        // from 42 and 123.
        host.changePatient(42, QStringLiteral("FIRST,PATIENT"));
        host.changeVisit(123);
        frmER form;
        form.m_sVisit = QStringLiteral("123");
        run(form, [&](frmER &f) {
            row.change();
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
            QTest::mouseClick(f.cmdOK, Qt::LeftButton);
            EXPECT_FALSE(f.isVisible());
        });
        dates.made.clear();
    }
    EXPECT_EQ(calls("TAVVER SET"), 0);
}

// A new emergency visit whose reply is lost: one on the visit beyond those the control listed
// is the one stored; none, the form stays for another OK; an error reply without a message
// names the record.
TEST_F(EmergencyVisitForm, AStoreWhoseReplyIsLostIsLookedForAmongTheVisitsRecords)
{
    const QString listed = PersonalHistoryAnswers::record({{1, "81"}, {3, "3241201|123"}}, 16);
    const struct
    {
        const char *name;
        bool lost;
        bool stores;
        const char *told;
        bool stays;
    } rows[] = {
        {"lost and stored", true, true, "The server did not answer, but the emergency room visit is on file.", false},
        {"lost and not stored", true, false, "the emergency room visit is not on file: nothing was stored.", true},
        {"refused without a message", false, false, "The emergency room visit was refused by the server (error 1)", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.emergencyVisits = {listed};
        visit.clearLog();
        int stores = 0;
        visit.on(QStringLiteral("TAVVER SET"), [&](const FakeCall &call) {
            // In the refused row the first call gets a bare -1, so the form has to word the
            // message itself.
            if (++stores == 1 && !row.lost)
                return FakeReply::text(QStringLiteral("-1"));
            // The first call stores only in the row that says so. A second call, made where the
            // form stayed open, stores the record, and its reply 82 gets through.
            if (row.stores || stores > 1)
                server.store(QStringLiteral("TAVVER"), zv::testkit::VisitFixture::argumentText(call.params));
            return FakeReply::text(QStringLiteral("82"));
        });
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVER SET"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmER form;
        form.m_sVisit = QStringLiteral("123");
        // A record on the visit that is not in this list counts as the lost store. Without 81
        // here, the older record would pass for the new one in the row that stored nothing.
        form.m_stored.setListed({QStringLiteral("81")});
        bool stayed = false;
        run(form, [&](frmER &f) {
            QTest::mouseClick(f.cmdOK, Qt::LeftButton);
            stayed = f.isVisible();
            if (stayed)
                QTest::mouseClick(f.cmdOK, Qt::LeftButton);
            EXPECT_FALSE(f.isVisible());
        });
        dates.made.clear();
        EXPECT_EQ(stayed, row.stays);
        EXPECT_EQ(stores, row.stays ? 2 : 1);
        // A store found by looking closes the form with ReadListAgain; a second OK whose reply
        // arrives ends in plain Accepted.
        EXPECT_EQ(form.result(), row.stays ? int(QDialog::Accepted) : KEPtavRepHist::ReadListAgain);
        // The one listed before, and the new one once.
        EXPECT_EQ(server.emergencyVisits.size(), 2);
    }
}
