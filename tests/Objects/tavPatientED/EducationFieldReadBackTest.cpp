/*
 * Tests how the education form settles an edit or delete whose reply never came: the events are
 * read back, and the closing message depends on whether the change is found there. A local list of
 * events plays the server's file; the session's fallback changes it when a save or delete runs and
 * publishes it again for the read-back. Expected boxes and form actions are queued before the menu
 * command that triggers them. Every table row builds its own control, then replaces the fallback
 * and terminates the control, so no round leans on the one before.
 */
#include "PatEdFixture.h"

#include "Objects/tavPatientED/frmAddPatEd.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace zv;
using KepTavPatientED::frmAddPatEd;
using testkit::FakeReply;

class EducationFieldReadBack : public PatEdFixture
{
protected:
    void SetUp() override
    {
        PatEdFixture::SetUp();
        replyText("TAVVPED GETNAME", QStringLiteral("11"), QStringLiteral("DM-DIET"));
        reply("TAVVHF GET", QStringLiteral("7^1"), {});
    }
};

// An edit of any one field of an education event whose request reached the server and was
// never run is read back as not on file, whatever the field (the level of understanding GOOD
// to FAIR and Individual to Group among them): the form keeps the entries. Run with its reply
// lost, the same edit is on file and is sent once.
TEST_F(EducationFieldReadBack, AnEditOfOneFieldThatNeverRanIsNotOnFileAndOneThatRanIs)
{
    const QString set = QStringLiteral("TAVVPED SET");
    const QString lost = QStringLiteral("No Reply from the Server");
    // Both outcomes word the event alike, so this fragment is shared by the two expected messages
    // further down.
    const QString change = QStringLiteral("the change of the Dm-Diet And Exercise education event");
    const struct
    {
        const char *name;
        // Changes one field through the form's own widgets while the form is open, so each row
        // tests the comparison of a single field.
        std::function<void(frmAddPatEd &)> edit;
    } rows[] = {
        {"the level of understanding", [](frmAddPatEd &f) { f.cboComp->setCurrentIndex(f.cboComp->findText(QStringLiteral("FAIR"))); }},
        {"individual to group", [](frmAddPatEd &f) { f.optType[1]->click(); }},
        {"the length", [](frmAddPatEd &f) { f.txtTime->setText(QStringLiteral("20")); }},
        {"the comment", [](frmAddPatEd &f) { f.txtComment->setPlainText(QStringLiteral("Portions")); }},
        {"the status/outcome", [](frmAddPatEd &f) { f.optGoal[1]->click(); }},
        {"the objective", [](frmAddPatEd &f) { f.txtGoal->setText(QStringLiteral("Walk daily")); }},
    };
    for (const bool ran : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (ran ? ", run" : ", never run"));
            // Fresh for each pass and changed in place by the fallback, which holds it by
            // reference. It must outlive that fallback, hence the replacement at the end of the
            // pass.
            QStringList events = testkit::education::threeEvents();
            testkit::education::answerRoad(session(), events);
            KepTavPatientED::tavPatEd &c = makeControl();
            // Drops the calls made while the control was built, so the count of saves below covers
            // the menu command alone.
            session().clearCalls();
            // A save that runs changes the event's fields the form sends.
            session().setFallback([&](const testkit::FakeCall &call) {
                if (call.name == QStringLiteral("TAVUTL GETPARM"))
                    return FakeReply::text(params.value(call.params.toString()));
                if (call.name == QStringLiteral("TAVUTL SETPARM"))
                    return FakeReply::text(QStringLiteral("1"));
                // Any other request that gets this far fails under its own name, so an unexpected
                // call shows up in the test.
                if (call.name != set)
                    return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
                // The record is split at carets and the pieces are numbered from one, so piece 3
                // is index 2 and piece 18 is index 17. Only the nine listed pieces are taken from
                // the save; the others keep what the event already had.
                const QStringList filed = testkit::education::recordOfSave(call.params.toString(), QStringLiteral("101")).split(u'^');
                QStringList fields = events[0].split(u'^');
                for (int piece : {3, 5, 6, 8, 10, 11, 15, 16, 18})
                    fields[piece - 1] = filed[piece - 1];
                events[0] = fields.join(u'^');
                // Publishes the changed list before the reply is dropped, so the read-back finds
                // the edit on file.
                testkit::education::answerRoad(session(), events);
                return FakeReply::text(QStringLiteral("101"));
            });
            // With the reply lost, the fallback still runs and changes the events. With the
            // request never run, the list stays as it was, which the comparison with a fresh list
            // checks below.
            if (ran)
                session().loseReplies(set);
            else
                session().neverRun(set);
            prompts.answer(ui::IDOK,
                           ran ? QStringLiteral("The server did not answer, but ") + change + QStringLiteral(" is on file.")
                               : QStringLiteral("The server did not answer, and ") + change
                                     + QStringLiteral(" is not on file: nothing was stored. You can save it again."),
                           lost);
            bool formOpen = false;
            c.fgData->setRow(rowOf("101"));
            prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
                auto &form = static_cast<frmAddPatEd &>(d);
                row.edit(form);
                form.cmdOK->click();
                // Read straight after the click, when the save and its box are over: a closed form
                // means the edit was found on file. A form still open has to be cancelled, or the
                // menu command would not return.
                formOpen = form.isVisible();
                if (formOpen)
                    form.cmdCancel->click();
            });
            c.mnuCmd_Click(1);
            EXPECT_EQ(formOpen, !ran) << "an edit not on file keeps its entries for another Save";
            EXPECT_EQ(session().callsOf(set).size(), 1) << "sent once";
            // The list differs from a fresh copy exactly when the save ran, which proves that the
            // two cases really were set up differently.
            EXPECT_EQ(events[0] != testkit::education::threeEvents()[0], ran);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            // The old fallback refers to locals of this pass, so it is replaced before they go out
            // of scope and before Terminate, which could still send requests.
            session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
            control->Terminate();
            control.reset();
        }
    }
}

// An edit or a delete whose reply was lost and found done, another patient committed behind
// its box: the closing words name what the server holds for the patient the command began with.
TEST_F(EducationFieldReadBack, APatientChangeBehindALostReplysBoxIsToldWhatStandsForTheFirstPatient)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        bool edit; // else a delete
        const char *found;
        const char *standing;
    } rows[] = {
        {"an edit", true, "The server did not answer, but the change of the Dm-Diet And Exercise education event is on file.",
         "The change of the Dm-Diet And Exercise education event is on file for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a delete", false, "The server did not answer, but the Dm-Diet And Exercise education event was deleted.",
         "The Dm-Diet And Exercise education event was deleted for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Set on every round, because the round before ended with patient 8 committed.
        host.changePatient(7, QStringLiteral("FIRST,PATIENT"));
        QStringList events = testkit::education::threeEvents();
        testkit::education::answerRoad(session(), events);
        KepTavPatientED::tavPatEd &c = makeControl();
        session().clearCalls();
        const QString rpc = row.edit ? QStringLiteral("TAVVPED SET") : QStringLiteral("TAVVPED DEL");
        session().setFallback([&](const testkit::FakeCall &call) {
            if (call.name == QStringLiteral("TAVUTL GETPARM"))
                return FakeReply::text(params.value(call.params.toString()));
            if (call.name == QStringLiteral("TAVUTL SETPARM"))
                return FakeReply::text(QStringLiteral("1"));
            // The second patient has no events.
            if (call.name == QStringLiteral("TAVVPED GET") && call.params.toString() == QLatin1String("8"))
                return FakeReply::list({});
            if (call.name != rpc)
                return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
            if (row.edit) {
                QStringList fields = events[0].split(u'^');
                // Index 7 is piece 8 of the record. It gets the same text that the form types
                // below, so the read-back matches the edit.
                fields[7] = QStringLiteral("Now with a comment");
                events[0] = fields.join(u'^');
            } else {
                events.removeFirst();
            }
            testkit::education::answerRoad(session(), events);
            // The work is done and published first and only then is the reply lost, so the event
            // really is changed or gone when it is read back.
            return FakeReply::lost();
        });
        replyText("TAVVPED PRIPRV", QStringLiteral("101"), QStringLiteral("9^DEMO,USER"));
        // The patient changes while this box is still up, so the command finishes under patient 8
        // although it began under patient 7. The second box must therefore name the first patient
        // and say who is current now.
        prompts.answer(ui::IDOK, QString::fromLatin1(row.found), lost).during([this] {
            host.changePatient(8, QStringLiteral("SECOND,PATIENT"));
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.standing), QStringLiteral("Patient Changed"));
        c.fgData->setRow(rowOf("101"));
        if (row.edit) {
            prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
                auto &form = static_cast<frmAddPatEd &>(d);
                form.txtComment->setPlainText(QStringLiteral("Now with a comment"));
                form.cmdOK->click();
                // Reached only if the save did not close the form; cancelling lets the command
                // return and the checks below report the failure.
                if (form.isVisible())
                    form.cmdCancel->click();
            });
            c.mnuCmd_Click(1);
        } else {
            prompts.answer(ui::IDYES, QStringLiteral("Dm-Diet And Exercise education event?"));
            c.mnuCmd_Click(2);
        }
        // A lost reply must lead to a read-back, not to a second send.
        EXPECT_EQ(session().callsOf(rpc).size(), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        session().setFallback([](const testkit::FakeCall &call) { return FakeReply::failure(QStringLiteral("no reply for ") + call.name); });
        control->Terminate();
        control.reset();
    }
}
