/*
 * Drives the form that records patient education for a diagnosis through its own widgets, against
 * scripted server replies. A save takes two calls: TAVVPED SETDXTOP pairs diagnosis 77 with the
 * chosen topic, then TAVVPED SET stores the event under the topic number the pairing returned.
 * Replies and message box answers are set up before the form is shown, since showing it blocks
 * until the script closes it. Results are then read from the form, the call log and the server's
 * lists. Table tests run their rows on one fixture, so state that a row changes is put back
 * between rows.
 */
#include "VPovFixture.h"

#include "../FailingStep.h"
#include "../TypedProviderSave.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/UserInput.h"
#include "testkit/host/FakeEducationRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using KepTavVPOV::frmAddIcdEd;
namespace ui = zv::ui;

namespace {

// Adds two topics and a form under test to the diagnosis visit. Tests pass open a script, which
// acts as the user while the form is modal.
class EducationByDiagnosis : public VPovFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it gives the host its patient, visit, user and clock, which
        // the form is later opened on.
        VPovFixture::SetUp();
        visit.topicItems = {QStringLiteral("11^DISEASE PROCESS"), QStringLiteral("12^MEDICATIONS")};
    }

    // Shows the form for diagnosis 77 and runs script on it (which closes it).
    frmAddIcdEd &open(std::function<void(frmAddIcdEd &)> script)
    {
        // A new form per call, so a table row does not see the fields or results of the row
        // before. The previous form is destroyed here, so a reference kept from an earlier open no
        // longer holds.
        form = std::make_unique<frmAddIcdEd>();
        form->Form_Load();
        form->setIcd(QStringLiteral("250.00 - DIABETES MELLITUS"), QStringLiteral("77"));
        // Registered before runModal, which does not return until the form closes. The script is
        // copied into the handler, while the form is reached through the fixture.
        prompts.onForm(QStringLiteral("frmAddIcdEd"), [&, script](QDialog &) { script(*form); });
        zv::ui::runModal(*form);
        return *form;
    }
    // Rows count from 0 in the order of topicItems: row 0 is topic 11, row 1 is topic 12.
    static void chooseTopic(frmAddIcdEd &f, int row) { f.lstTopic->setCurrentRow(row); }

    // Owned by the fixture rather than by open, so that m_bAdded, m_sEDTien and m_sName can still
    // be read after the form has closed.
    std::unique_ptr<frmAddIcdEd> form;
};

} // namespace

TEST_F(EducationByDiagnosis, SavePairsTheDiagnosisWithTheTopicThenStoresTheEvent)
{
    open([](frmAddIcdEd &f) {
        EXPECT_EQ(f.cmdOK->text(), "&Save");
        EXPECT_EQ(f.lstTopic->count(), 2);
        EXPECT_EQ(f.cboComp->currentText(), "GOOD");
        EXPECT_FALSE(f.fraHistorical->isVisible());
        chooseTopic(f, 1);
        f.txtTime->setText(QStringLiteral("15"));
        f.cmdOK->click();
    });
    EXPECT_TRUE(form->m_bAdded);
    EXPECT_EQ(form->m_sEDTien, "55");
    // The name comes from the pairing's reply, not from the list: the row chosen was MEDICATIONS,
    // yet the form holds the reply's name, with its capitals lowered.
    EXPECT_EQ(form->m_sName, "250.00-Disease Process");
    // Diagnosis 77 from setIcd, then topic 12 from list row 1.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SETDXTOP")), QStringList{"77^12"});
    // The second piece is the 55 returned by the pairing, not the 12 chosen in the list. Patient
    // 7, visit 123 and provider 9 follow, and the typed length 15 is the eighth piece.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")), QStringList{"^55^7^123^9^3^I^15^^^^^^^^0"});
}

// The learning health factors' form opens behind the host's Prepare: for the patient and
// visit this form was opened for only, and not at all once its control was let go there.
TEST_F(EducationByDiagnosis, TheLearningFactorsOpenOnlyForThePatientAndVisitAfterThePrepare)
{
    const struct
    {
        const char *name;
        int kind; // 0 nothing, 1 another patient, 2 another visit, 3 the control let go
        const char *told;
    } rows[] = {
        {"nothing changes", 0, ""},
        {"another patient", 1, "The patient changed to SECOND,PATIENT while the visit was prepared; no health factor was added."},
        {"another visit", 2, "The visit changed while the visit was prepared; no health factor was added."},
        {"the control let go", 3, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows 1 and 2 leave the host on patient 8 or visit 124, so both are set back before the
        // next form opens.
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        bool opened = false;
        if (row.kind == 0)
            prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
                opened = true;
                d.reject();
            });
        // An empty text means that no box is expected. Registering an answer for it would fail the
        // check for unused answers below.
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Patient Changed"));
        open([&](frmAddIcdEd &f) {
            // The change has to happen inside the Prepare, after the click has begun and before
            // the health factor form would open. Made earlier, it would not test the comparison
            // that follows the Prepare.
            host.encounter()->duringPrepare(
                [&] {
                    if (row.kind == 1)
                        host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
                    else if (row.kind == 2)
                        host.changeVisit(124);
                    else if (row.kind == 3)
                        modShared::MarkControlEnded(&f);
                },
                44);
            f.cmdHF->click();
            // The form is still modal after the click, so the script has to close it for open to
            // return.
            f.reject();
        });
        EXPECT_EQ(opened, row.kind == 0);
        // An answer left over means that an expected box or form did not appear.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(EducationByDiagnosis, TheLengthIsSentAsTypedFractionsToo)
{
    // One answer for the one value out of range, 1000. Neither 12 nor 1.5 brings up the box.
    prompts.answer(ui::IDOK, QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
    open([this](frmAddIcdEd &f) {
        chooseTopic(f, 1);
        // A letter is refused as it is typed, with a beep, not first when the box is left.
        const int beeps = prompts.beeps();
        // The e is dropped and the digits around it stay, so 1e2 becomes 12 with one beep, not the
        // number 100.
        zv::testkit::typeInto(f.txtTime, QStringLiteral("1e2"));
        EXPECT_EQ(f.txtTime->text(), "12");
        EXPECT_EQ(prompts.beeps() - beeps, 1);
        zv::testkit::typeInto(f.txtTime, QStringLiteral("1000"));
        // The range is checked on leaving the box, not while typing, so the focus has to move
        // before the message can appear.
        f.txtComment->setFocus(Qt::TabFocusReason); // leaving checks it: out of range
        QCoreApplication::processEvents();
        // The refused value stays in the box for the user to correct.
        EXPECT_EQ(f.txtTime->text(), "1000");
        zv::testkit::typeInto(f.txtTime, QStringLiteral("1.5"));
        EXPECT_EQ(f.txtTime->text(), "1.5");
        f.cmdOK->click();
    });
    // The fraction reaches the server as 1.5, neither rounded nor cut to 1.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")), QStringList{"^55^7^123^9^3^I^1.5^^^^^^^^0"});
}

TEST_F(EducationByDiagnosis, APairingOrSaveThatFailsKeepsTheFormOpenAndAReplyWithoutTopicStops)
{
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        const char *box;
        const char *title;
        // Tells the two stages apart: 0 when the pairing stops the save, 1 when the event was sent
        // and then refused or failed.
        int sets; // "TAVVPED SET" calls made
    };
    const Row rows[] = {
        {"pairing fails", [this] { visit.onFailure(QStringLiteral("TAVVPED SETDXTOP"), QStringLiteral("gone")); }, "gone", "System Error", 0},
        {"pairing refused", [this] { server.pairing = QStringLiteral("-1^No such pairing"); }, "No such pairing", "Error", 0},
        {"pairing refused without a word", [this] { server.pairing = QStringLiteral("-1"); },
         "The education topic of the diagnosis was refused by the server (error 1), which gave no reason.", "Error", 0},
        // Asked again once, the pairing makes no topic twice; lost twice, nothing is saved.
        {"pairing's reply lost twice",
         [this] {
             // Both the first request and its single repeat have to be lost. With one loss the
             // repeat would succeed and the save would go on.
             visit.answerNth(QStringLiteral("TAVVPED SETDXTOP"), 1, zv::testkit::FakeReply::lost());
             visit.answerNth(QStringLiteral("TAVVPED SETDXTOP"), 2, zv::testkit::FakeReply::lost());
         },
         "The server did not answer when asked for the education topic of the diagnosis, so nothing was saved.",
         "No Reply from the Server", 0},
        {"no topic in the reply", [this] { server.pairing = QStringLiteral("^SOMETHING"); }, "education topic", "Education Topic Missing", 0},
        {"save refused", [this] { visit.onText(QStringLiteral("TAVVPED SET"), QStringLiteral("-1^Visit locked")); }, "Visit locked", "Error", 1},
        {"save fails", [this] { visit.onFailure(QStringLiteral("TAVVPED SET"), QStringLiteral("dropped")); }, "dropped", "System Error", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // Good replies for both calls are put back first, because earlier rows replaced them. The
        // row's setUp then spoils one of them, so it has to run after these lines.
        server.pairing = QStringLiteral("55^250.00-DISEASE PROCESS");
        // The reply is read from server.pairing at the time of the call, so a row can change it
        // after this handler is installed.
        visit.on(QStringLiteral("TAVVPED SETDXTOP"), [this](const zv::testkit::FakeCall &) {
            return zv::testkit::FakeReply::text(server.pairing);
        });
        visit.onText(QStringLiteral("TAVVPED SET"), QStringLiteral("5001"));
        row.setUp();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.title));
        bool stayedOpen = false;
        open([&](frmAddIcdEd &f) {
            chooseTopic(f, 0);
            f.cmdOK->click();
            // Read before Cancel, which closes the form in any case.
            stayedOpen = f.isVisible();
            f.cmdCancel->click();
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(form->m_bAdded);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), row.sets);
    }
}

// A pairing or a save whose reply was lost: the pairing is asked again (the server finds the
// topic the lost call made); the save is read back from the visit's events, and the form
// closes only once the event is on file or cannot be told, so no second Save files it twice.
TEST_F(EducationByDiagnosis, APairingOrSaveWhoseReplyIsLostIsReadBackAndNeverStoredTwice)
{
    using zv::testkit::FakeCall;
    using zv::testkit::FakeReply;
    using zv::testkit::VisitFixture;
    const QString set = QStringLiteral("TAVVPED SET");
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        // Installed on top of the working handlers, so a row spoils one call and leaves the others
        // answering normally.
        std::function<void(VisitFixture &)> fail;
        QStringList told; // "text|title"
        bool added;
        bool stayedOpen;
        int pairings;
        // Separates two losses that look alike to the form: when the save went, the event is filed
        // and its reply dropped, giving 1; when it did not go, the handler is bypassed, giving 0.
        int filed; // events on the visit afterwards
    } rows[] = {
        {"the pairing's reply lost", [](VisitFixture &v) { v.answerNth(QStringLiteral("TAVVPED SETDXTOP"), 1, FakeReply::lost()); },
         {}, true, false, 2, 1},
        {"the save went", [set](VisitFixture &v) { FailingStep::lostReply(set).install(v); },
         {"The server did not answer, but the education event 250.00-Disease Process is on file.|" + lost}, true, false, 1, 1},
        {"the save did not go", [set](VisitFixture &v) { v.answerNth(set, 1, FakeReply::lost()); },
         {"the education event 250.00-Disease Process is not on file: nothing was stored.|" + lost}, false, true, 1, 0},
        {"the save unread",
         [set](VisitFixture &v) {
             // The save is stored but its reply is lost, and then the read meant to settle the
             // matter fails too, so the form has no evidence either way.
             FailingStep::lostReply(set).install(v);
             // The first read is of the events before the save; the second reads it back.
             v.answerNth(QStringLiteral("TAVVPED GET"), 2, FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the education event 250.00-Disease Process was stored.|" + lost}, false, false, 1, 1},
        {"the save refused without a word", [set](VisitFixture &v) { v.answerNth(set, 1, FakeReply::text(QStringLiteral("-1"))); },
         {"The education event was refused by the server (error 1), which gave no reason.|Error"}, false, true, 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // Events of the row before would be found by the read-back and would also raise the next
        // number, so each row starts with none.
        server.educationEvents.clear();
        server.pairing = QStringLiteral("55^250.00-DISEASE PROCESS");
        visit.on(QStringLiteral("TAVVPED SETDXTOP"), [this](const FakeCall &) { return FakeReply::text(server.pairing); });
        // The server lists each event it stores at the visit.
        visit.on(set, [this](const FakeCall &call) {
            // Numbers start at 301 and rise by one with each event filed, so the first event of a
            // row is 301.
            const QString ien = QString::number(301 + server.educationEvents.size());
            // The saved argument is turned into the record form in which the server lists events,
            // so that the read-back can recognise the event just sent.
            server.educationEvents << zv::testkit::education::recordOfSave(VisitFixture::argumentText(call.params), ien);
            return FakeReply::text(ien);
        });
        // Has to follow the two handlers above, as it overrides single replies of theirs.
        row.fail(visit);
        for (const QString &box : row.told)
            prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        bool stayedOpen = false;
        open([&](frmAddIcdEd &f) {
            chooseTopic(f, 0);
            f.cmdOK->click();
            stayedOpen = f.isVisible();
            if (stayedOpen)
                f.cmdCancel->click();
        });
        EXPECT_EQ(form->m_bAdded, row.added);
        EXPECT_EQ(stayedOpen, row.stayedOpen);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SETDXTOP")), row.pairings);
        // Holds for every row, including the one whose pairing is sent twice: a pairing may be
        // repeated, a save may not.
        EXPECT_EQ(visit.countOf(set), 1) << "an event is sent once";
        EXPECT_EQ(server.educationEvents.size(), row.filed);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// A learning health factor's removal whose reply was lost: the patient's factors read again
// say whether it went, and the list shows them as they stand.
TEST_F(EducationByDiagnosis, AHealthFactorRemovalWhoseReplyIsLostIsReadBack)
{
    using zv::testkit::FakeReply;
    const QString factor = QStringLiteral("^LEARNING PREFERENCE^^^^^41");
    const struct
    {
        const char *name;
        // Whether the server really removed the factor. The form gets a lost reply in both rows
        // and has to learn the difference by reading the factors again.
        bool went;
        const char *told;
        int listed;
    } rows[] = {
        {"it went", true, "The server did not answer, but the health factor Learning Preference was deleted.", 0},
        {"it did not go", false, "the health factor Learning Preference is still on file: it was not deleted.", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Put back for each row, because the row where the removal went empties the list.
        server.healthFactors = {factor};
        visit.on(QStringLiteral("TAVVHF DEL"), [this, went = row.went](const zv::testkit::FakeCall &) {
            if (went)
                server.healthFactors.clear();
            return FakeReply::lost();
        });
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        // No list can have -1 entries, so a script that did not run cannot pass for an empty list.
        int listed = -1;
        open([&](frmAddIcdEd &f) {
            ASSERT_EQ(f.lstHF->count(), 1);
            f.lstHF->setCurrentRow(0);
            f.mnuDeleteHF->trigger();
            // Counted while the form is still open, after the read-back has refilled the list.
            listed = f.lstHF->count();
            f.cmdCancel->click();
        });
        EXPECT_EQ(listed, row.listed);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF DEL")), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Keeps the count of deletions to one row; without it the second row would count 2.
        visit.clearLog();
    }
}

TEST_F(EducationByDiagnosis, AnErrorReplyToTheTopicListIsShownNotListed)
{
    // A first piece of -1 marks an error. Taken as data, the line would appear as a topic that
    // could be chosen.
    visit.onText(QStringLiteral("TAVVPED GETTOPIC"), QStringLiteral("-1^Topics unavailable\r\n"));
    prompts.answer(ui::IDOK, QStringLiteral("Topics unavailable"), QStringLiteral("Error"));
    // With no topic in the list, Save has nothing to pair and is stopped by this second box.
    prompts.answer(ui::IDOK, QStringLiteral("You must enter both an ICD diagnosis and topic."), QStringLiteral("ICD or Topic Missing"));
    open([](frmAddIcdEd &f) {
        EXPECT_EQ(f.lstTopic->count(), 0);
        f.cmdOK->click();
        f.cmdCancel->click();
    });
}

TEST_F(EducationByDiagnosis, AHistoricalEventDateIsCheckedWhenItsBoxIsLeft)
{
    // Category E makes the form show its historical part, which holds the date and the location.
    host.encounter()->setVisitCategory(QStringLiteral("E"));
    struct Row
    {
        const char *name;
        const char *date;
        bool refused;
    };
    // The date has to lie before the server's day, 15 December 2026: the 15th itself is refused,
    // and the 14th is the latest date accepted.
    const Row rows[] = {{"the server's day", "12/15/2026", true}, {"later", "12/20/2026", true}, {"the day before", "12/14/2026", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.refused)
            prompts.answer(ui::IDOK, QStringLiteral("The date must be a past date."), QStringLiteral("Invalid Historical Date"));
        open([&](frmAddIcdEd &f) {
            f.pvDatEvent->setValue(QString::fromLatin1(row.date));
            // The check hangs on the edit box inside the date control, so the focus is given to
            // that box and not to the control around it.
            auto *box = f.pvDatEvent->findChild<QLineEdit *>(QStringLiteral("txtDate"));
            ASSERT_NE(box, nullptr);
            // Focus changes take effect in an active window, so the window is activated before the
            // focus is moved.
            zv::testkit::activate(box);
            box->setFocus(Qt::TabFocusReason);
            f.txtLocation->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // A refused date brings the focus back into the date control; an accepted one lets it
            // go on to the location.
            EXPECT_EQ(f.pvDatEvent->isAncestorOf(f.focusWidget()), row.refused);
            f.cmdCancel->click();
        });
    }
}

TEST_F(EducationByDiagnosis, CancellingTheProviderLookupOfTheUntouchedBoxLeavesItEmptyAndSavesNoProvider)
{
    // The user backs out of the lookup without choosing a provider.
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    open([](frmAddIcdEd &f) {
        chooseTopic(f, 0);
        EXPECT_EQ(f.txtPrv->text(), "DEMO,USER");
        f.cmdPrv->click(); // the box was never entered
        EXPECT_EQ(f.txtPrv->text(), "");
        f.cmdOK->click();
    });
    // What the box shows is what is saved.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")), QStringList{"^55^7^123^^3^I^^^^^^^^^0"});
}

TEST_F(EducationByDiagnosis, AHistoricalVisitAsksDateAndPlaceAfterThePairing)
{
    host.encounter()->setVisitCategory(QStringLiteral("E"));
    // One answer for the first Save, made with neither date nor place. The second Save has both
    // and brings up no box.
    prompts.answer(ui::IDOK, QStringLiteral("location and the date"), QStringLiteral("Location or Date Missing"));
    open([](frmAddIcdEd &f) {
        EXPECT_EQ(f.windowTitle(), "Document Historical Patient Education");
        EXPECT_TRUE(f.fraHistorical->isVisible());
        chooseTopic(f, 0);
        f.cmdOK->click();
        // The refusal keeps the form open, so the missing fields can be filled in and Save clicked
        // again.
        EXPECT_TRUE(f.isVisible());
        f.pvDatEvent->setValue(QStringLiteral("12/01/2026"));
        f.opt[1]->click();
        f.txtLocation->setText(QStringLiteral("Community hall"));
        f.cmdOK->click();
    });
    // Both clicks pair the diagnosis with the topic, because the check for date and place comes
    // after the pairing. The event itself is sent once the fields are complete.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SETDXTOP")), 2);
    // The date travels as year less 1700, then month and day: 2026 gives 326, so 1 December 2026
    // is 3261201.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPED SET")), "^55^7^123^9^3^I^^^^^^3261201^^Community hall^1");
}

TEST_F(EducationByDiagnosis, SaveClickedWithTheMouseLooksUpTheTypedProviderFirst)
{
    // Stays in place for all rows; what differs from row to row is how the lookup is answered.
    visit.dicLookups.insert(typedProvider::lookupArgument(), typedProvider::lookupRecords());
    for (const typedProvider::Row &row : typedProvider::rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        typedProvider::answerLookup(prompts, row);
        bool stayedOpen = false;
        open([&](frmAddIcdEd &f) {
            chooseTopic(f, 0);
            // Types a provider's name and clicks Save with the focus still in that box, so the
            // lookup has to finish before the save reads the provider.
            stayedOpen = typedProvider::saveOverTypedName(f, f.txtPrv, f.cmdOK, f.cmdCancel);
        });
        EXPECT_EQ(stayedOpen, !row.saves);
        // Without its lookup the typed name would be sent as no provider at all.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")),
                  row.saves ? QStringList{QStringLiteral("^55^7^123^3^3^I^^^^^^^^^0")} : QStringList());
        // Where the lookup does not lead to a save, the form stops before the pairing, so the
        // server is not asked for a topic either.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SETDXTOP")), row.saves ? 1 : 0);
        // Leaving the box and saving could each start a lookup; one click leads to a single one,
        // whether or not the row saves.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL DICLKUP")), 1);
    }
}
