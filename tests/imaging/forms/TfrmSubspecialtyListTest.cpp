/*
 * Tests the dialog that picks a medicine procedure, either one on file or a new one at a given
 * date, and returns it as a line of date^code^patient^record number^name. Choosing a subspecialty
 * reads its procedures through MAGGPATPROC; for a new one, MAGG DTTM checks the date and, if it is
 * to be made at once, MAGG MED NEW creates the record. SetUp gives CARDIOLOGY two procedures and
 * ENDOSCOPY none, so the choice of list entry decides which path a test takes. The later tests
 * cover refusals, lost replies and a patient change while the dialog is open.
 */
#include "imaging/forms/TfrmSubspecialtyList.h"

#include "controls/lists/TzvListBox.h"
#include "testkit/FakeClock.h"
#include "testkit/UserInput.h"
#include "tests/imaging/ImagingHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zvImaging70;
using zv::testkit::clickWithMouse;
using zv::testkit::typeInto;

namespace {

class SubspecialtyList : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        // The name is the first piece and the code the fourth. The code is the key for the
        // procedures below and goes into the requests.
        imaging.procedureTypes = {QStringLiteral("CARDIOLOGY^^^CARD"), QStringLiteral("ENDOSCOPY^^^GI")};
        imaging.procedures.insert(QStringLiteral("CARD"),
                                  {QStringLiteral("JAN 05, 2024@10:30^CARD^42^311^CARDIOLOGY"),
                                   QStringLiteral("FEB 01, 2024@08:00^CARD^42^312^CARDIOLOGY")});
        // Keyed by the text sent to MAGG DTTM. The answer has seconds so that a test can see them
        // dropped.
        imaging.dateTimes.insert(QStringLiteral("N"), QStringLiteral("Jan 15, 2024@09:00:12"));
    }

    // Runs the dialog with script playing the user; the procedure line it gave back.
    QString run(std::function<void(TfrmSubspecialtyList &)> script, bool *ok = nullptr)
    {
        // The form name chooses the script and also justifies the static_cast, so this name and
        // the type belong together.
        prompts.onForm(QStringLiteral("frmSubspecialtyList"),
                       [script](QDialog &dialog) { script(static_cast<TfrmSubspecialtyList &>(dialog)); });
        QString data;
        const bool accepted = TfrmSubspecialtyList::Execute(data);
        if (ok)
            *ok = accepted;
        return data;
    }
};

} // namespace

TEST_F(SubspecialtyList, AnExistingProcedureComesBackAsTheServerSentIt)
{
    bool ok = false;
    const QString data = run(
        [](TfrmSubspecialtyList &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Medicine Procedure/Subspecialty List"));
            ASSERT_EQ(form.lbProc->Count(), 2);
            // The first subspecialty is chosen on opening, which also reads its procedures and
            // chooses the first of them.
            EXPECT_EQ(form.lbProc->ItemIndex(), 0);
            EXPECT_EQ(form.lbProc->GetDisplayText(0), QStringLiteral("CARDIOLOGY"));
            EXPECT_TRUE(form.rbUseExisting->isChecked());
            EXPECT_TRUE(form.lbExisting->isEnabled());
            EXPECT_FALSE(form.edtDateTime->isEnabled());
            EXPECT_FALSE(form.cbCreateNow->isEnabled());
            ASSERT_EQ(form.lbExisting->Count(), 2);
            EXPECT_EQ(form.lbExisting->ItemIndex(), 0);
            EXPECT_EQ(form.lbExisting->TabPositions(), QStringLiteral("24,37"));
            zv::testkit::activate(form.lbExisting);
            form.lbExisting->setFocus();
            // Moves from the January procedure to the February one, so the line returned cannot be
            // just the preselected one.
            QTest::keyClick(form.lbExisting, Qt::Key_Down);
            QTest::keyClick(form.lbExisting, Qt::Key_Return); // the dialog's OK, as in any list
        },
        &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data, QStringLiteral("FEB 01, 2024@08:00^CARD^42^312^CARDIOLOGY"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAGGPATPROC")), QStringList{QStringLiteral("CARD^42")});
    EXPECT_EQ(visit.countOf(QStringLiteral("MAGG DTTM")), 0); // an existing procedure needs no date check
}

TEST_F(SubspecialtyList, ASubspecialtyWithoutProceduresOffersANewOneAtNow)
{
    const QString data = run([](TfrmSubspecialtyList &form) {
        // ENDOSCOPY has no procedures, so the form switches to a new one by itself and shuts off
        // the choice of an existing one.
        form.lbProc->SetItemIndex(1);
        EXPECT_TRUE(form.rbCreateNew->isChecked());
        EXPECT_FALSE(form.rbUseExisting->isEnabled());
        EXPECT_FALSE(form.lbExisting->isEnabled());
        EXPECT_TRUE(form.edtDateTime->isEnabled());
        EXPECT_TRUE(form.cbCreateNow->isEnabled());
        EXPECT_EQ(form.edtDateTime->text(), QStringLiteral("N"));
        EXPECT_TRUE(form.btnOK->isEnabled());
        clickWithMouse(form.btnOK);
        // The seconds of the server's answer are not shown.
        EXPECT_EQ(form.edtDateTime->text(), QStringLiteral("Jan 15, 2024@09:00"));
    });
    // The fourth piece is empty because no record has been made yet; a caller can tell by this
    // that the procedure is still to be created.
    EXPECT_EQ(data, QStringLiteral("Jan 15, 2024@09:00^GI^42^^ENDOSCOPY"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAGG DTTM")), QStringList{QStringLiteral("N")});
    // With the box for creating it now left unchecked, OK checks the date but stores nothing.
    EXPECT_EQ(visit.countOf(QStringLiteral("MAGG MED NEW")), 0);
}

TEST_F(SubspecialtyList, TodayIsSentAsNowOnlyAsTheRelativeToken)
{
    // A leading T becomes N only where the text ends or +, - or @ follows, so "T@8AM" turns into
    // "N@8AM" while "TODAY" stays. A T further on, as in "10/5/2024@t", is only put in capitals.
    const struct
    {
        const char *typed;
        const char *sent;
    } rows[] = {
        {"t", "N"},
        {"T+3", "N+3"},
        {"t-1@10:00", "N-1@10:00"},
        {"T@8AM", "N@8AM"},
        {"oct 5,2024", "OCT 5,2024"},
        {"TODAY", "TODAY"},
        {"10/5/2024@t", "10/5/2024@T"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        const QString sent = QString::fromLatin1(row.sent);
        // An answer is registered for the exact text expected, so the date is accepted and OK can
        // close the dialog.
        imaging.dateTimes.insert(sent, QStringLiteral("Oct 05, 2024@10:00"));
        // The log would otherwise still hold the calls of the rows before, and the comparison is
        // with the full list.
        visit.clearLog();
        run([&](TfrmSubspecialtyList &form) {
            form.lbProc->SetItemIndex(1);
            typeInto(form.edtDateTime, QString::fromLatin1(row.typed));
            clickWithMouse(form.btnOK);
        });
        // One entry: leaving the box for the button and pressing OK together ask the server once.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAGG DTTM")), QStringList{sent});
    }
}

TEST_F(SubspecialtyList, AWrongDateKeepsTheDialogWithTheServersReason)
{
    zv::testkit::FakeClock clock;
    // "N+400" has no entry in dateTimes, so it is answered with this reason; "N-1" has one and
    // passes.
    imaging.dateTimeError = QStringLiteral("Date/time is in the future");
    imaging.dateTimes.insert(QStringLiteral("N-1"), QStringLiteral("Jan 14, 2024@09:00"));
    // The question is a door: a patient change, a server event and a clock tick arrive while
    // it is open; the dialog and what was typed are still there afterwards.
    prompts.answer(zv::ui::IDOK, QStringLiteral("Date/time is in the future")).during([&] {
        host.patient()->firePending();
        host.patient()->fireCommitted();
        host.session()->fireServerEvent(QStringLiteral("QUNTMAG.CHANGED.MED"));
        clock.advance(1000);
    });
    // The second answer is for the OK click, which checks the same unchanged text again.
    prompts.answer(zv::ui::IDOK, QStringLiteral("Date/time is in the future"));
    const QString data = run([&](TfrmSubspecialtyList &form) {
        form.lbProc->SetItemIndex(1);
        typeInto(form.edtDateTime, QStringLiteral("N+400"));
        // Leaving the box by Tab asks the server at once; the focus comes back.
        QTest::keyClick(form.edtDateTime, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.edtDateTime);
        EXPECT_EQ(form.edtDateTime->text(), QStringLiteral("N+400"));
        clickWithMouse(form.btnOK); // asks again: one box per click
        EXPECT_TRUE(form.isVisible());
        // The refused date must not have accepted the dialog behind the message.
        EXPECT_EQ(form.result(), 0);
        typeInto(form.edtDateTime, QStringLiteral("n-1"));
        clickWithMouse(form.btnOK);
    });
    // One request for Tab and one for each OK click. A fourth would mean that a click had asked
    // twice, once on leaving the box and once for the button.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAGG DTTM")),
              QStringList({QStringLiteral("N+400"), QStringLiteral("N+400"), QStringLiteral("N-1")}));
    EXPECT_EQ(data, QStringLiteral("Jan 14, 2024@09:00^GI^42^^ENDOSCOPY"));
}

TEST_F(SubspecialtyList, ANewProcedureMadeNowComesBackWithItsRecord)
{
    const QString data = run([](TfrmSubspecialtyList &form) {
        // CARDIOLOGY has procedures on file, so here a new one has to be asked for; the focus then
        // moves to the date box.
        form.rbCreateNew->click();
        EXPECT_FALSE(form.lbExisting->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), form.edtDateTime);
        form.cbCreateNow->setChecked(true);
        clickWithMouse(form.btnOK);
    });
    // The record number from the server's reply, 7001, fills the fourth piece, which was still
    // empty in the request checked below.
    EXPECT_EQ(data, QStringLiteral("Jan 15, 2024@09:00^CARD^42^7001^CARDIOLOGY"));
    EXPECT_EQ(imaging.stubs, QStringList{QStringLiteral("Jan 15, 2024@09:00^CARD^42^")});
}

TEST_F(SubspecialtyList, AProcedureNotMadeKeepsTheDialogOpen)
{
    const struct
    {
        const char *name;
        const char *reply;
        // The message ends with the second piece of the reply. An empty reply has none, so nothing
        // follows the colon, but the procedure still counts as not made.
        const char *message;
    } rows[] = {
        {"refused", "0^Procedure type is inactive", "New procedure stub not created : Procedure type is inactive"},
        {"no record number", "", "New procedure stub not created : "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imaging.stubReply = QString::fromLatin1(row.reply);
        // The fixture lives through all the rows, so the requests of the row before must go before
        // they are counted again.
        imaging.stubs.clear();
        prompts.answer(zv::ui::IDOK, QString::fromLatin1(row.message));
        bool ok = true;
        const QString data = run(
            [](TfrmSubspecialtyList &form) {
                form.lbProc->SetItemIndex(1);
                form.cbCreateNow->setChecked(true);
                clickWithMouse(form.btnOK);
                EXPECT_TRUE(form.isVisible());
                EXPECT_TRUE(form.rbCreateNew->isChecked());
                EXPECT_EQ(form.lbExisting->Count(), 0);
                form.btnCancel->click();
            },
            &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(data.isEmpty());
        // A refused procedure is asked for once and not tried again behind the user's back.
        EXPECT_EQ(imaging.stubs.size(), 1);
        EXPECT_EQ(prompts.messages().last(), QString::fromLatin1(row.message));
    }
}

// A new procedure whose reply is lost, made or not: the subspecialty's procedures read again
// say which, and OK never makes a second one.
TEST_F(SubspecialtyList, ANewProcedureWhoseReplyIsLostIsLookedForInTheList)
{
    // The list gives the month in capitals while the form sends "Jan 15, 2024@09:00", so the
    // search for the new procedure must not depend on case.
    const QString made = QStringLiteral("JAN 15, 2024@09:00^CARD^42^7001^CARDIOLOGY");
    const struct
    {
        const char *name;
        bool ran;      // the server made it
        bool readable; // its list can be read again
        QString told;
        bool accepted;
        QString appears = {}; // another procedure listed meanwhile (another workstation's)
    } rows[] = {
        {"made", true, true, QStringLiteral("The server did not answer, but the new procedure is on file."), true},
        {"never run, another procedure of another time listed meanwhile", false, true,
         QStringLiteral("The server did not answer, and the new procedure is not on file: nothing was stored."), false,
         QStringLiteral("JAN 15, 2024@11:00^CARD^42^7002^CARDIOLOGY")},
        {"not made", false, true,
         QStringLiteral("The server did not answer, and the new procedure is not on file: nothing was stored. You can save it "
                        "again."),
         false},
        {"the list cannot be read", true, false,
         QStringLiteral("The server did not answer, and it cannot be told whether the new procedure was stored."), false},
    };
    // Kept because the row with the unreadable list replaces this handler by a failure; it is put
    // back at the start of each row.
    const zv::testkit::VisitFixture::Handler procedures = visit.handler(QStringLiteral("MAGGPATPROC"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Back to one procedure, or what an earlier row added would be found again in this one.
        imaging.procedures[QStringLiteral("CARD")] = {QStringLiteral("JAN 05, 2024@10:30^CARD^42^311^CARDIOLOGY")};
        visit.on(QStringLiteral("MAGGPATPROC"), procedures);
        visit.on(QStringLiteral("MAGG MED NEW"), [&](const zv::testkit::FakeCall &) {
            if (row.ran)
                imaging.procedures[QStringLiteral("CARD")] << made;
            if (!row.appears.isEmpty())
                imaging.procedures[QStringLiteral("CARD")] << row.appears;
            // Set from inside the create call, so the read on opening still works and only the one
            // after the lost reply fails.
            if (!row.readable)
                visit.onFailure(QStringLiteral("MAGGPATPROC"), QStringLiteral("The server connection was lost"));
            return zv::testkit::FakeReply::lost();
        });
        prompts.answer(zv::ui::IDOK, row.told);
        // The failed read shows a message of its own besides the one about the procedure.
        if (!row.readable)
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server connection was lost"));
        bool ok = false;
        const QString data = run(
            [&](TfrmSubspecialtyList &form) {
                form.rbCreateNew->click();
                form.cbCreateNow->setChecked(true);
                clickWithMouse(form.btnOK);
                // The dialog has accepted and closed, so there is nothing left to look at or
                // cancel.
                if (row.accepted)
                    return;
                EXPECT_TRUE(form.isVisible());
                // Number 7002 at 11:00 is listed as a second line but not taken for the new
                // procedure, whose time is 09:00.
                EXPECT_EQ(form.lbExisting->Count(), row.appears.isEmpty() ? 1 : 2); // read again, or as it was
                form.btnCancel->click();
            },
            &ok);
        EXPECT_EQ(ok, row.accepted);
        // On success the line is the server's own from the list, with 7001 and its capitals, not
        // the one the form put together.
        EXPECT_EQ(data, row.accepted ? made : QString());
        // Shows that the expected messages really appeared; an answer left over would mean a box
        // was missing.
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
}

TEST_F(SubspecialtyList, OKWaitsForASubspecialtyAndAProcedure)
{
    // Without subspecialties there is no code to ask with, so no procedures may be requested
    // either.
    imaging.procedureTypes.clear();
    bool ok = true;
    run(
        [](TfrmSubspecialtyList &form) {
            EXPECT_FALSE(form.btnOK->isEnabled());
            QTest::keyClick(&form, Qt::Key_Return); // the default button does nothing while disabled
            EXPECT_TRUE(form.isVisible());
            form.reject(); // the title bar's close
        },
        &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(visit.countOf(QStringLiteral("MAGGPATPROC")), 0);

    imaging.procedureTypes = {QStringLiteral("CARDIOLOGY^^^CARD")};
    run([](TfrmSubspecialtyList &form) {
        // Taking the selection away while an existing procedure is to be used leaves OK nothing to
        // return.
        form.lbExisting->SetItemIndex(-1);
        EXPECT_FALSE(form.btnOK->isEnabled());
        form.lbExisting->SetItemIndex(0);
        EXPECT_TRUE(form.btnOK->isEnabled());
        form.btnCancel->click();
    });
}

TEST_F(SubspecialtyList, TheDateBoxRefusesCarets)
{
    run([](TfrmSubspecialtyList &form) {
        form.lbProc->SetItemIndex(1);
        typeInto(form.edtDateTime, QStringLiteral("T^1"));
        // The caret separates the pieces of the requests and of the returned line, so one in the
        // date would shift all the pieces after it.
        EXPECT_EQ(form.edtDateTime->text(), QStringLiteral("T1"));
        form.edtDateTime->clear();
        // insert() sends no key events, so a filter on key presses alone would let this caret
        // through.
        form.edtDateTime->insert(QStringLiteral("N^\r\nX")); // as a paste arrives
        EXPECT_FALSE(form.edtDateTime->text().contains(QLatin1Char('^')));
        form.reject();
    });
}

TEST_F(SubspecialtyList, AFailedCallKeepsTheDialogAndWhatWasTyped)
{
    visit.onFailure(QStringLiteral("MAGG DTTM"), QStringLiteral("The server connection was lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server connection was lost"));
    bool ok = true;
    run(
        [](TfrmSubspecialtyList &form) {
            form.lbProc->SetItemIndex(1);
            typeInto(form.edtDateTime, QStringLiteral("T+1"));
            clickWithMouse(form.btnOK);
            EXPECT_TRUE(form.isVisible());
            // The text had already been turned from T+1 into N+1 before the call failed, and it
            // stays in that form for another try.
            EXPECT_EQ(form.edtDateTime->text(), QStringLiteral("N+1"));
            form.btnCancel->click();
        },
        &ok);
    EXPECT_FALSE(ok);
}

// The form shows and makes the procedures of the patient it was opened for: another patient
// committed while it is open lists nothing of that patient, and OK then makes nothing.
TEST_F(SubspecialtyList, AnotherPatientCommittedWhileOpenGetsNoProcedure)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    bool ok = true;
    const QString data = run(
        [&](TfrmSubspecialtyList &form) {
            // The change comes after opening, when the form has already taken its patient, number
            // 42.
            host.patient()->setDFN(99);
            host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
            host.patient()->fireCommitted();
            // Going to the other subspecialty and back forces two more reads, which would show 99
            // if the form followed the current patient.
            form.lbProc->SetItemIndex(1);
            form.lbProc->SetItemIndex(0);
            form.rbCreateNew->click();
            form.cbCreateNow->setChecked(true);
            prompts.answer(zv::ui::IDOK,
                           QStringLiteral("The patient changed to OTHER,PATIENT while this form was open; nothing was saved."));
            clickWithMouse(form.btnOK);
        },
        &ok);
    // No cancel is needed in the script: OK closes the dialog after the message, but as not
    // accepted.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(imaging.stubs.isEmpty());
    // One read on opening and two for the changes of subspecialty, all for patient 42.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAGGPATPROC")),
              QStringList({QStringLiteral("CARD^42"), QStringLiteral("GI^42"), QStringLiteral("CARD^42")}));
}
