/*
 * Drives a diagnosis list control through its buttons, menu items and keys, and checks what
 * reaches the server log, which forms and questions come up, and which row is current afterwards.
 * The fixture loads two diagnoses for the visit; a test then picks a row, queues an answer or form
 * handler in prompts, and fires the command. Queuing has to come first, because the form or
 * question is handled before the command returns. The last test runs a table of commands against a
 * table of patient and visit changes made while a command is under way.
 */
#include "VPovFixture.h"

#include "../ContextChanges.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using KepTavVPOV::tavVPOV;
namespace ui = zv::ui;
using zv::testkit::waitFor;

namespace {

class VisitDiagnosisCommands : public VPovFixture
{
protected:
    // Runs before each test of this fixture. The rows are put on the server before the commit,
    // since it is the commit that makes the control load them.
    void SetUp() override
    {
        VPovFixture::SetUp();
        // Order matters here: the PRIMARY row is last, so a test can drop it with removeLast().
        // The short strings 88 and 77 are the ones the forms hand back as icdTag(); 8 and 7
        // identify the diagnosis entries themselves.
        server.diagnoses = {diagnosis("8", "401.9", "HYPERTENSION NOS", "High blood pressure", "SECONDARY", "88"),
                            diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
        makeControl();
        host.encounter()->fireCommitted();
    }
};

} // namespace

TEST_F(VisitDiagnosisCommands, AddOffersPrimaryOnlyWhenTheVisitHasNoPrimaryDiagnosis)
{
    struct Row
    {
        const char *name;
        bool withPrimary;
        bool expected;
    };
    for (const Row &row : {Row{"a primary row", true, false}, Row{"no primary row", false, true}}) {
        SCOPED_TRACE(row.name);
        // Taking out the last row leaves the SECONDARY one alone, and the second commit makes the
        // control read the shortened list. The case with a primary row must therefore run first.
        if (!row.withPrimary) {
            server.diagnoses.removeLast();
            host.encounter()->fireCommitted();
        }
        // Starts as the opposite of what is expected, so a form that never opens fails the check
        // instead of passing by luck.
        bool primary = !row.expected;
        prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
            auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
            primary = form.chkPrimary->isChecked();
            form.reject();
        });
        control->mnuCmd_Click(tavVPOV::CmdAdd);
        EXPECT_EQ(primary, row.expected);
    }
    // The control does not reload after its own commands.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 2);
}

TEST_F(VisitDiagnosisCommands, EditPassesTheRowAndEnterOnALockedRowDoesNothing)
{
    control->fgData->setRow(rowOf("8"));
    QString icd;
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
        auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
        // Joins the shown code, its tag and the entry number, so one comparison proves that all
        // three came from row 8: "401.9 - HYPERTENSION NOS", 88 and 8.
        icd = form.txtIcd->text() + "|" + form.icdTag() + "|" + form.m_sVpovIen;
        form.reject();
    });
    QTest::keyClick(control->fgData, Qt::Key_Return);
    EXPECT_EQ(icd, "401.9 - HYPERTENSION NOS|88|8");
    // Opening the form for edit reads this one diagnosis again, asking for entry 8 of visit 123.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV GET")), "123^8");

    // The extra last argument "1" is what sets this row apart from the two in SetUp and keeps
    // Enter from opening it. The commit is needed to bring the row into the grid before rowOf
    // looks for it.
    server.diagnoses << diagnosis("10", "V70.0", "GENERAL EXAM", "Exam", "SECONDARY", "70", "1");
    host.encounter()->fireCommitted();
    control->fgData->setRow(rowOf("10"));
    QTest::keyClick(control->fgData, Qt::Key_Return); // no form expected
}

// A reload between the edit and the visit's event for its save (the host setting the same
// visit again) leaves no row current; the event's reload makes the edited diagnosis current.
TEST_F(VisitDiagnosisCommands, TheEditedDiagnosisIsCurrentAgainAfterTheReloadsItsSaveBrings)
{
    control->fgData->setRow(rowOf("8"));
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &dialog) { dialog.reject(); }); // its save is the form's
    control->mnuCmd_Click(tavVPOV::CmdEdit);
    host.encounter()->fireCommitted();
    EXPECT_EQ(control->fgData->row(), -1);
    // Counted after the second commit, so that before + 1 stands for the reload caused by the
    // server event alone.
    const int before = visit.countOf(QStringLiteral("TAVVPOV GET"));
    session().fireServerEvent(QStringLiteral("VISIT.123.POV"));
    // The event's reload need not be finished when fireServerEvent returns, so the test waits for
    // it. Stopping here on a timeout avoids checking the row against the old load.
    ASSERT_TRUE(waitFor([&] { return visit.countOf(QStringLiteral("TAVVPOV GET")) == before + 1; }));
    EXPECT_EQ(control->fgData->row(), rowOf("8"));
}

TEST_F(VisitDiagnosisCommands, DeleteAndAddToProblemListWorkOnTheCurrentRow)
{
    control->fgData->setRow(rowOf("7"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?"));
    control->cmd[2]->click();
    // The entry is removed on the server, but the grid is not reloaded, so row 7 is still current
    // for the next command.
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVPOV^7"});

    // A reply beginning with -1 is a refusal, and the text after the caret becomes the message in
    // the Error box.
    server.problemReply = QStringLiteral("-1^Problem already active");
    prompts.answer(ui::IDOK, QStringLiteral("Problem already active"), QStringLiteral("Error"));
    control->mnuCmd[tavVPOV::CmdProblem]->trigger();
    // The request leads with the code's 77 and the narrative "Diabetes", not with the code text
    // 250.00. It is logged even though the server refused it.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVPROB SET")), "77^Diabetes^500^12/15/2026^^A^7^^");
}

// Add to Problem List asks before a diagnosis the list holds already (No the default) and
// says on the host's status line what it added; the user's No sends and says nothing.
TEST_F(VisitDiagnosisCommands, AddToProblemListAsksAboutAProblemTheListHoldsAndSaysWhatItAdded)
{
    // The question names the problem by the list's own number and wording, "Diabetes type 2", not
    // by the row's "Diabetes".
    const QString question = QStringLiteral("B-3 - Diabetes type 2 is already on the problem list. Add it again?");
    // The unmatched problem differs from row 7 in both code (401.9 against 250.00) and tag (88
    // against 77), while the matching one agrees in both. These cases do not show which of the two
    // decides the match.
    const struct
    {
        const char *name;
        QStringList list;
        int answer; // 0: no question
        int sent;
        const char *status;
    } rows[] = {
        {"not on the list", {QStringLiteral("B-4^^401.9^^^Hypertension^^A^^904^^88")}, 0, 1,
         "Added to the problem list: 250.00 Diabetes."},
        {"on the list, No", {QStringLiteral("B-3^^250.00^^^Diabetes type 2^^A^^903^^77")}, ui::IDNO, 0, ""},
        {"on the list, Yes", {QStringLiteral("B-3^^250.00^^^Diabetes type 2^^A^^903^^77")}, ui::IDYES, 1,
         "Added to the problem list: 250.00 Diabetes."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Replaced without a commit or a new control, so the command has to see the list as it
        // stands when it is triggered.
        problems = row.list;
        visit.clearLog();
        // Blanks the status line; otherwise the message from the first case would still be there
        // when the No case expects an empty one.
        session().FireEvent(QStringLiteral("STATUS"), QString());
        if (row.answer)
            prompts.answer(row.answer, question, QStringLiteral("Problem Already on the List"));
        control->fgData->setRow(rowOf("7"));
        control->mnuCmd[tavVPOV::CmdProblem]->trigger();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), row.sent);
        EXPECT_EQ(session().statusText(), QString::fromLatin1(row.status));
        // An answer left over means the question was never asked, which the send count alone would
        // not reveal in the Yes case.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(VisitDiagnosisCommands, TheDeleteKeyDeletesTheCurrentRowWhereDeleteIsOn)
{
    control->fgData->setRow(rowOf("7"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?"));
    QTest::keyClick(control->fgData, Qt::Key_Delete);
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVPOV^7"});
    // No row current: Delete is off, and so is the key.
    control->fgData->setRow(-1);
    // Confirms the precondition: the key press below proves something only while the button is
    // disabled.
    ASSERT_FALSE(control->cmd[2]->isEnabled());
    QTest::keyClick(control->fgData, Qt::Key_Delete);
    EXPECT_EQ(visit.deletedEntries.size(), 1);
}

TEST_F(VisitDiagnosisCommands, DocumentEducationStartsAFreshFormWithTheRowsDiagnosis)
{
    QStringList seen;
    // Two rows in succession show that the second form carries nothing over from the first,
    // neither its code nor its added state.
    for (const char *vpov : {"8", "7"}) {
        control->fgData->setRow(rowOf(vpov));
        prompts.onForm(QStringLiteral("frmAddIcdEd"), [&](QDialog &dialog) {
            auto &form = static_cast<KepTavVPOV::frmAddIcdEd &>(dialog);
            seen << form.txtIcd->text() + "|" + form.icdTag() + "|" + (form.m_bAdded ? "added" : "new");
            form.reject();
        });
        control->mnuCmd[tavVPOV::CmdEducation]->trigger();
    }
    EXPECT_EQ(seen, (QStringList{"401.9 - HYPERTENSION NOS|88|new", "250.00 - DIABETES MELLITUS|77|new"}));
}

TEST_F(VisitDiagnosisCommands, TerminateClosesTheFormsThisControlOpenedAndNoOther)
{
    QDialog other;
    other.setObjectName(QStringLiteral("otherForm"));
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
        other.show();
        // The handler does not reject the form itself, so Terminate has to be what closes it. The
        // flag is read straight away, while the dialog still exists.
        control->Terminate();
        closed = !dialog.isVisible();
    });
    control->mnuCmd_Click(tavVPOV::CmdAdd);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(other.isVisible());
    // Ending the control must also drop its event registrations, or the session would still hold
    // its sink.
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
}

TEST_F(VisitDiagnosisCommands, WebReferencesSearchWithoutARowAndOpenTheRowsDiagnosisWithOne)
{
    // The expected text is built from diagnosis 8 as SetUp loads it: its narrative, its tag 88 and
    // its code with description.
    checkWebReferences("8", control->mnuCmd[tavVPOV::CmdWeb], QStringLiteral("High blood pressure|88|2|401.9 - HYPERTENSION NOS"));
}

TEST_F(VisitDiagnosisCommands, TerminateClosesAnOpenWebReferenceForm)
{
    zv::testkit::FakeWebViews views;
    prompts.answerAnyWith(ui::IDOK);
    bool closed = false;
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &d) {
        control->Terminate();
        closed = !d.isVisible();
    });
    control->cmdInfo_Click();
    EXPECT_TRUE(closed);
    // Closed as the control ended: it stays with the control rather than being unloaded here.
    EXPECT_EQ(control->findChildren<modShared::frmWebSearch *>().size(), 1);
}

// Each command keeps the patient and visit it began with. With another patient, or another
// visit, committed behind its first door (the host's Prepare, a question, its form), nothing
// is stored or removed for either and the user is told; with no change it stores as usual.
TEST_F(VisitDiagnosisCommands, ACommandStoresNothingWhenThePatientOrVisitChangedBehindItsDoor)
{
    // The education case selects the topic at index 1, so at least two topics are needed.
    visit.topicItems = {QStringLiteral("11^DISEASE PROCESS"), QStringLiteral("12^MEDICATIONS")};
    using Change = std::function<void()>;
    const QString formOpen = QStringLiteral("this form was open; nothing was saved.");
    const QString questionOpen = QStringLiteral("the question was open; nothing was deleted.");
    const struct
    {
        const char *name;
        // Receives the change as a callback, so each case can fire it at the exact moment it
        // tests: inside a form, a question or Prepare.
        std::function<void(const Change &)> run;
        const char *rpc;      // what is sent only without a change ("TAVVPOV DEL": a removal)
        QString told;         // after "while "
    } rows[] = {
        {"Add's form",
         [this](const Change &change) {
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
                 auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
                 change();
                 // Filled in so that OK has a narrative to save, leaving the change of context as
                 // the reason for a refusal.
                 form.txtNarrative->setPlainText(QStringLiteral("Cough"));
                 form.cmdOK->click();
             });
             control->mnuCmd_Click(tavVPOV::CmdAdd);
         },
         "TAVVPOV SET", formOpen},
        {"Edit's form",
         [this](const Change &change) {
             control->fgData->setRow(rowOf("8"));
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
                 change();
                 static_cast<KepTavVPOV::frmAddPov &>(dialog).cmdOK->click();
             });
             control->mnuCmd_Click(tavVPOV::CmdEdit);
         },
         "TAVVPOV SET", formOpen},
        {"Add's Prepare",
         [this](const Change &change) {
             bool changed = false;
             // Prepare runs before the form opens, so the form handler can still be queued from
             // inside it.
             host.encounter()->duringPrepare([&] {
                 // Folds patient and visit into one number to compare: patient 7 with visit 123
                 // gives 123007, and visit 124 would give 124007.
                 const int before = host.patient()->DFN() + 1000 * host.encounter()->VisitIEN();
                 change();
                 changed = before != host.patient()->DFN() + 1000 * host.encounter()->VisitIEN();
                 if (!changed) // the form opens only for the patient and visit it was asked for
                     prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &dialog) {
                         auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
                         form.txtNarrative->setPlainText(QStringLiteral("Cough"));
                         form.cmdOK->click();
                     });
             }, 12);
             control->mnuCmd_Click(tavVPOV::CmdAdd);
         },
         "TAVVPOV SET", QStringLiteral("the form was being opened; nothing was saved.")},
        {"the narrative question",
         [this](const Change &change) {
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
                 auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
                 // Ninety characters are over the limit and bring up the length question.
                 // Answering Yes lets the save go on, so the change made during the question is
                 // what must stop it.
                 form.txtNarrative->setPlainText(QString(90, QLatin1Char('c')));
                 prompts.answer(ui::IDYES, QStringLiteral("longer than the allowable"), QStringLiteral("Narrative Too Long"))
                     .during(change);
                 form.cmdOK->click();
             });
             control->mnuCmd_Click(tavVPOV::CmdAdd);
         },
         "TAVVPOV SET", formOpen},
        {"the provider question",
         [this](const Change &change) {
             // Makes the save raise the provider question. The diagnosis is already stored by
             // then, so this case watches the provider change alone.
             server.primaryTaken = true;
             control->fgData->setRow(rowOf("8"));
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
                 prompts.answer(ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during(change);
                 static_cast<KepTavVPOV::frmAddPov &>(dialog).cmdOK->click();
             });
             control->mnuCmd_Click(tavVPOV::CmdEdit);
         },
         "TAVVPRV SETVPRV^1", QStringLiteral("the question was open; the diagnosis is stored, but not the change of the "
                                             "visit's primary provider.")},
        {"Remove POV?",
         [this](const Change &change) {
             control->fgData->setRow(rowOf("7"));
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?")).during(change);
             control->cmd[tavVPOV::CmdDelete]->click();
         },
         "TAVVPOV DEL", questionOpen},
        {"the education form",
         [this](const Change &change) {
             control->fgData->setRow(rowOf("8"));
             prompts.onForm(QStringLiteral("frmAddIcdEd"), [&](QDialog &dialog) {
                 auto &form = static_cast<KepTavVPOV::frmAddIcdEd &>(dialog);
                 change();
                 form.lstTopic->setCurrentRow(1);
                 form.cmdOK->click();
             });
             control->mnuCmd[tavVPOV::CmdEducation]->trigger();
         },
         "TAVVPED SET", formOpen},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            // The previous pass may have committed another patient or visit, so each pass starts
            // again from the same pair.
            ContextChange::begin(host, 7, 123);
            server.primaryTaken = false;
            visit.deletedEntries.clear();
            makeControl();
            host.encounter()->fireCommitted();
            // Cleared after the load, so the log holds just what the command sends.
            visit.clearLog();
            change.expectTold(prompts, row.told);
            row.run([&] { change.commit(host); });
            const QString rpc = QString::fromLatin1(row.rpc);
            QStringList sent;
            if (rpc == QLatin1String("TAVVPOV DEL")) {
                sent = visit.deletedEntries;
            } else if (rpc.endsWith(QLatin1String("^1"))) {
                // Drops the "^1" marker to get the call's name, then keeps the arguments ending in
                // "^1". Other calls of the same name do not count against a changed context.
                for (const QString &argument : visit.argumentsOf(rpc.chopped(2)))
                    if (argument.endsWith(QLatin1String("^1")))
                        sent << argument;
            } else {
                sent = visit.argumentsOf(rpc);
            }
            if (change.changes()) {
                EXPECT_TRUE(sent.isEmpty()) << sent.join(QStringLiteral(" | ")).toStdString();
            } else {
                // Must stop here when nothing was sent, because first() below needs a non-empty
                // list.
                ASSERT_FALSE(sent.isEmpty());
                // What is stored has to name the original visit 123. Removals are exempt, as their
                // log entries look like "TAVVPOV^7" and carry no visit.
                EXPECT_TRUE(sent.first().contains(QStringLiteral("123")) || rpc == QLatin1String("TAVVPOV DEL"));
            }
            // The isEmpty() test comes first so that findChild is not dereferenced when the
            // control has no dialogs.
            EXPECT_TRUE(control->findChildren<QDialog *>().isEmpty() || !control->findChild<QDialog *>()->isVisible());
            control->Terminate();
            control.reset();
        }
    }
}
