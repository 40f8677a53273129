/*
 * Drives the immunization control's menu commands (add, edit and delete, reports, web references,
 * case data) against a scripted server and checks what is sent, what the user is told and what the
 * lists show. A test sets the server's records, makes a control that loads them, queues answers
 * for the boxes and forms to come, and then runs a menu handler, which returns when its dialogs
 * are done. Many tests replace an RPC's handler to lose a reply, fail a call or change the patient
 * midway. Tests that loop over cases end the control after each one, while the fake server and the
 * prompts carry over.
 */
#include "ImmFixture.h"

#include "../ContextChanges.h"
#include "../FailingStep.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavImmunization/frmContra.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/session/SignOnOffer.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

using namespace zv;
using testkit::FakeReply;

class ImmunizationCommands : public ImmFixture
{
protected:
    // The frmContra script: a vaccine found by its single match, then the reason row of IEN
    // Reason made current and Add clicked.
    void chooseContraindication(const char *reason)
    {
        // These reasons replace whatever the fixture holds, so this has to run before the form
        // opens and asks for them.
        imm.reasons = {QStringLiteral("3^EGG ALLERGY"), QStringLiteral("4^FEVER")};
        visit.dicLookups.insert(QStringLiteral("9999999.14^FLU^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
        // The script runs later, when the form opens, and keeps only the pointer to the reason.
        // The callers pass string literals, which live long enough.
        prompts.onForm(QStringLiteral("frmContra"), [reason](QDialog &form) {
            auto &contra = static_cast<KepTavImmunization::frmContra &>(form);
            contra.txtImm->setText(QStringLiteral("FLU"));
            // setText() marks the text as not modified. Setting the flag makes it count as typed,
            // so that Add looks it up; no lookup button is clicked here.
            contra.txtImm->setModified(true);
            contra.fg->setRow(contra.fg->findRow(QString::fromLatin1(reason), 0));
            click(form, "cmdOK");
        });
    }
};

TEST_F(ImmunizationCommands, DeletingFollowsTheOwnershipRuleForBothKinds)
{
    // The reply is IEN^name. User 30 is therefore the visit's primary provider and may delete
    // another provider's entry, while user 12 may delete only what has no provider or is their
    // own. The name goes into the refusal's text.
    imm.primaryProvider = QStringLiteral("30^DR X");
    struct Case
    {
        const char *name;
        int user;
        const char *provider; // the row's provider IEN
        bool refusal;
        bool allowed;
    } cases[] = {
        {"no provider", 12, "", false, true},
        {"the user's own", 12, "12", false, true},
        {"another's", 12, "40", false, false},
        {"the visit's primary provider", 30, "40", false, true},
        {"another's refusal", 12, "40", true, false},
        {"a refusal, primary provider", 30, "40", true, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        host.user()->setHandle(row.user);
        // Each pair is a piece number and its text. The two kinds keep the provider in different
        // places: a refusal has the IEN in piece 7 and the name in piece 8, a vaccination has both
        // in piece 13 as IEN~name. An empty provider gives "~DR B", a name without an IEN, and
        // still counts as no provider.
        imm.records = {row.refusal ? refusal({{2, "601"}, {6, "TDAP"}, {7, QString::fromLatin1(row.provider)}, {8, "DR B"}})
                                   : vaccination({{2, "FLU"}, {4, "501"}, {7, "7"},
                                                  {13, QString::fromLatin1(row.provider) + QStringLiteral("~DR B")},
                                                  {16, "123"}})};
        tavImm &c = makeControl();
        c.fgData->setRow(1);
        visit.deletedEntries.clear();
        const QString noun = row.refusal ? QStringLiteral("Refusal") : QStringLiteral("Vaccination");
        if (row.allowed) {
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the ") + (row.refusal ? "TDAP " : "FLU ") + noun + "?",
                           QStringLiteral("Remove ") + noun + "?");
        } else {
            // A refusal gets the same words and title as a vaccination: the case "another's
            // refusal" expects them too. The box has only OK, so nothing can follow it.
            prompts.answer(ui::IDOK,
                           QStringLiteral("To delete this vaccination, you must either be the person that entered it or be "
                                          "designated as the primary provider for the visit.\r\nPrimary Provider: DR X\r\n"
                                          "Administered by: DR B"),
                           QStringLiteral("Cannot Delete Vaccination"));
        }
        c.mnuCmd_Click(2);
        // The check is asked with the entry's own IEN, 601 for the refusal and 501 for the
        // vaccination, not with the visit.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM PRIPRV")), row.refusal ? "601" : "501");
        const QStringList expected{row.refusal ? QStringLiteral("TAVREF^601") : QStringLiteral("TAVVIMM^501")};
        EXPECT_EQ(visit.deletedEntries, row.allowed ? expected : QStringList());
        // The control is ended before it is destroyed, and c refers to it, so c must not be used
        // after this. The next case makes a new control that loads its own records.
        control->Terminate();
        control.reset();
    }
}

TEST_F(ImmunizationCommands, ADeleteWhoseStepFailsDeletesNothingItCannotAndSaysWhatStands)
{
    imm.primaryProvider = QStringLiteral("30^DR X");
    const QString primary = QStringLiteral("TAVVIMM PRIPRV"), remove = QStringLiteral("TAVVIMM DEL");
    // User 12 stands for the one who runs the delete and 40 for another provider. The record below
    // is entered by 40, so user 12 depends on the provider check for permission.
    std::vector<DeleteStepCase> rows =
        deleteStepCases(primary, remove, 12, 40, QStringLiteral("FLU Vaccination?"),
                        QStringLiteral("The server was not reached; the FLU vaccination was not deleted. Try again when the connection is back."));
    // The provider check only reads: its lost reply is a failed call like any other.
    rows.push_back({"primary provider, reply lost, another's entry", FailingStep::lostReply(primary), 12, {primary}, false});
    runFailingSteps<DeleteStepCase>(visit, prompts, {primary, remove}, rows, [&](const DeleteStepCase &row) {
        host.user()->setHandle(row.user);
        imm.records = {vaccination({{2, "FLU"}, {4, "501"}, {7, "7"}, {13, "40~DR B"}, {16, "123"}})};
        tavImm &c = makeControl();
        c.fgData->setRow(1);
        // Emptied after the control is made, so that its loading calls do not count, and before
        // the command, whose calls do.
        visit.clearLog();
        c.mnuCmd_Click(2);
        EXPECT_EQ(visit.countOf(remove), row.sent ? 1 : 0);
        // The header and the one vaccination. The command does not take the row out itself,
        // whether or not the delete was sent, and no server event is fired here.
        EXPECT_EQ(c.fgData->rows(), 2) << "the list waits for the server's event";
        control->Terminate();
        control.reset();
    });
}

// A delete whose reply was lost may have been done: the patient's list read again tells what
// stands (not there counts as deleted) and is shown again; an entry still there is deleted by
// the next Delete.
TEST_F(ImmunizationCommands, ADeleteWhoseReplyIsLostSaysWhatTheServerHolds)
{
    // Deleted and Unread both carry the delete out and lose the reply; Unread also fails the next
    // read of the list. Kept loses the reply with the entry still there. Gone answers with an
    // error because the entry had been deleted before.
    enum Outcome { Deleted, Kept, Unread, Gone };
    const struct
    {
        const char *name;
        const char *key;
        Outcome outcome;
        const char *told;
    } rows[] = {
        {"a vaccination, deleted", "I^123^7", Deleted, "The server did not answer, but the FLU vaccination was deleted."},
        // Deleted already, the server refuses the delete: it counts as deleted.
        {"a vaccination deleted already", "I^123^7", Gone,
         "The vaccination was not found.\r\n\r\nThe FLU vaccination is not on file any more: it counts as deleted."},
        {"a vaccination, still there", "I^123^7", Kept,
         "The server did not answer, and the FLU vaccination is still on file: it was not deleted. You can delete it again."},
        {"a vaccination, the list unread", "I^123^7", Unread,
         "The server did not answer, and it cannot be told whether the FLU vaccination was deleted. The list is read again"},
        {"a refusal, deleted", "R^601", Deleted, "The server did not answer, but the TDAP refusal was deleted."},
        {"a refusal, still there", "R^601", Kept, "the TDAP refusal is still on file: it was not deleted."},
    };
    // With this reply the ownership rule lets each delete through to the server, the refusal's
    // included, so the cases differ only in what the server does.
    imm.primaryProvider = QStringLiteral("12^DEMO,USER");
    const auto records = visit.handler(QStringLiteral("TAVVIMM GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        const bool refusal = QByteArray(row.key).startsWith("R");
        const QString entry = refusal ? QStringLiteral("601") : QStringLiteral("501");
        // In the standard records the vaccination comes at index 0 and the refusal at index 2. The
        // handler below puts the record back at the same index, so the list stays equal in order
        // too.
        const QString record = imm.records.value(refusal ? 2 : 0);
        const QString remove = refusal ? QStringLiteral("TAVREF DEL") : QStringLiteral("TAVVIMM DEL");
        const auto deleteOnce = visit.handler(remove);
        // The counter lives in the handler and starts at 0 for each case. The first call takes the
        // record away and then acts by outcome: Kept puts it back, Gone answers with an error, the
        // others lose the reply. A second call goes to the usual handler, as a delete that works.
        visit.on(remove, [&, row, calls = 0](const testkit::FakeCall &call) mutable {
            imm.records.removeAll(record);
            if (++calls > 1)
                return deleteOnce(call);
            if (row.outcome == Kept)
                imm.records.insert(refusal ? 2 : 0, record);
            if (row.outcome == Gone)
                return FakeReply::text(QStringLiteral("-1^The vaccination was not found."));
            return FakeReply::lost();
        });
        bool unread = false; // the next read fails
        visit.on(QStringLiteral("TAVVIMM GET"), [&](const testkit::FakeCall &call) {
            // The flag is cleared as it is read, so one read fails and the next one works. That is
            // what lets the list be shown again after the failed read-back.
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("connection lost"));
            return records(call);
        });
        tavImm &c = makeControl();
        // Raised only after the control has loaded. Before makeControl() the failure would hit the
        // first load, and there would be no row to delete.
        unread = row.outcome == Unread;
        c.fgData->setRow(rowOf(row.key));
        visit.clearLog();
        visit.deletedEntries.clear();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told),
                       row.outcome == Gone ? QStringLiteral("Already Deleted") : modShared::LostReplyTitle());
        c.mnuCmd_Click(2);
        // The read-back, then the list shown again.
        EXPECT_EQ(syncLoads(), 2);
        EXPECT_EQ(imm.records.contains(record), row.outcome == Kept);
        // Row 0 is the header, so a listed entry has a row above 0. Only Kept leaves one.
        EXPECT_EQ(rowOf(row.key) > 0, row.outcome == Kept);
        // Still there, the next Delete deletes it; gone, there is nothing to delete.
        if (row.outcome == Kept) {
            c.fgData->setRow(rowOf(row.key));
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
            c.mnuCmd_Click(2);
            // The log was not emptied in between: one call is the lost delete, the other the
            // repeated one.
            EXPECT_EQ(visit.countOf(remove), 2);
            EXPECT_FALSE(imm.records.contains(record));
        } else {
            EXPECT_EQ(visit.countOf(remove), 1);
        }
        // The next case fetches the current handler as its normal one. Without this it would get
        // this case's lambda, which refers to locals that are gone by then.
        visit.on(remove, deleteOnce);
        control->Terminate();
        control.reset();
    }
}

// A delete the server refused without a word names what it refused while the entry is still
// listed; one that never reached the server says so. Nothing is deleted and the row stays.
TEST_F(ImmunizationCommands, ADeleteThatDidNothingNamesTheEntryItLeft)
{
    const struct
    {
        const char *name;
        const char *key; // the row; "C" the contraindication
        bool reached;    // else it never reached the server
        const char *told;
        const char *title;
    } rows[] = {
        {"a vaccination refused", "I^123^7", true,
         "The delete of the FLU vaccination was refused by the server (error 1), which gave no reason. Nothing was changed.", "Error"},
        {"a refusal refused", "R^601", true,
         "The delete of the TDAP refusal was refused by the server (error 1), which gave no reason. Nothing was changed.", "Error"},
        {"a contraindication refused", "C", true,
         "The delete of the contraindication of INFLUENZA with EGG ALLERGY was refused by the server (error 1), which gave no "
         "reason. Nothing was changed.",
         "Error"},
        {"a refusal never sent", "R^601", false,
         "The server was not reached; the TDAP refusal was not deleted. Try again when the connection is back.", "Refusal Not Deleted"},
    };
    imm.primaryProvider = QStringLiteral("12^DEMO,USER");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        const QString key = QString::fromLatin1(row.key);
        // Each kind of entry has its own delete RPC. The key picks it: "C" alone is the
        // contraindication, a key beginning with R a refusal, and what is left a vaccination.
        const QString remove = key == QLatin1String("C")     ? QStringLiteral("TAVVIMM DELCONT")
                               : key.startsWith(u'R') ? QStringLiteral("TAVREF DEL")
                                                            : QStringLiteral("TAVVIMM DEL");
        const auto answer = visit.handler(remove);
        // A bare -1 is an answer: the server was reached and refused without a text, which the
        // user sees as error 1. A failure means that the call did not get there, so the words
        // differ.
        if (row.reached)
            visit.onText(remove, QStringLiteral("-1"));
        else
            visit.onFailure(remove, QStringLiteral("connection lost"));
        tavImm &c = makeControl();
        visit.clearLog();
        prompts.clearShown();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
        // A call that fails puts up a box of its own, naming the RPC, before the command says what
        // became of the entry. A refusal has only the second box.
        if (!row.reached)
            prompts.answer(ui::IDOK, remove, QStringLiteral("System Error"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QString::fromLatin1(row.title));
        if (key == QLatin1String("C")) {
            c.lstContra->item(0)->setSelected(true);
            c.mnuContra_Click(2);
            EXPECT_EQ(c.lstContra->count(), 1);
        } else {
            c.fgData->setRow(rowOf(row.key));
            c.mnuCmd_Click(2);
            // The lists are checked as well as the records: the contraindication's line and the
            // row found by its key must still be there after the command.
            EXPECT_GT(rowOf(row.key), 0);
        }
        EXPECT_EQ(visit.countOf(remove), 1);
        EXPECT_EQ(imm.records, standardRecords());
        // Answers left over would mean that an expected box never came. Checking this catches a
        // command that stopped early and so deleted nothing for another reason.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(remove, answer);
        control->Terminate();
        control.reset();
    }
}

// The provider check's failed call shows a box: another patient taken behind it stops the
// delete before its question, and the user is told once.
TEST_F(ImmunizationCommands, APatientChangeBehindTheProviderChecksFailureStopsTheDelete)
{
    for (const ContextChange &change : ContextChanges) {
        SCOPED_TRACE(change.name);
        // The patient and the visit are set again for each change, because the one before may have
        // left another patient or visit committed.
        ContextChange::begin(host, 7, 123);
        imm.records = standardRecords();
        visit.onFailure(QStringLiteral("TAVVIMM PRIPRV"), QStringLiteral("connection lost"));
        tavImm &c = makeControl();
        c.fgData->setRow(rowOf("I^123^7")); // the user's own: the rule allows it without the check
        visit.deletedEntries.clear();
        // The change is committed while the error box is open, so the command finds it only when
        // the box has closed and it goes on.
        prompts.answer(ui::IDOK, QStringLiteral("TAVVIMM PRIPRV"), QStringLiteral("System Error")).during([&] { change.commit(host); });
        change.expectTold(prompts, QStringLiteral("the error box was open; nothing was deleted."));
        // Among the changes is one that changes nothing. There the command goes on after the
        // failed check, asks its question and deletes, which shows that the change, not the
        // failure, stops it in the other cases.
        if (!change.changes())
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the FLU Vaccination?"));
        c.mnuCmd_Click(2);
        EXPECT_EQ(visit.deletedEntries, change.changes() ? QStringList() : QStringList{"TAVVIMM^501"});
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

TEST_F(ImmunizationCommands, ARowThatGoesWhileTheQuestionIsOpenIsNotDeleted)
{
    tavImm &c = makeControl();
    c.fgData->setRow(rowOf("I^123^7"));
    // Behind the question the server reloads the list, the row now gone, and the clock ticks.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] {
        // The first record is the very row in question. The server event then reloads the list, so
        // the row that the command started from is not there when Yes comes back.
        imm.records.removeFirst();
        session().fireServerEvent(QStringLiteral("TKC.7.IMM"));
        clock.advance(tavImm::ForecastRetryMs);
    });
    c.mnuCmd_Click(2);
    // Both other entries are still listed. The row number picked before the question may now
    // belong to one of them, and deleting by that number would take the wrong entry.
    EXPECT_EQ(keys(), (QStringList{"I^99^9", "R^601"}));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());

    // One that survives a reload behind the question is deleted, found by its key.
    imm.primaryProvider = QStringLiteral("12^DEMO,USER");
    c.fgData->setRow(rowOf("R^601"));
    // This event reloads the list too, but the refusal is still among the records. The command
    // finds it again and the delete goes out with IEN 601.
    prompts.answer(ui::IDYES, QStringLiteral("TDAP Refusal?")).during([&] { session().fireServerEvent(QStringLiteral("REFRESH")); });
    c.mnuCmd_Click(2);
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVREF^601"});
}

TEST_F(ImmunizationCommands, EditCopiesTheRowIntoTheVaccinationForm)
{
    tavImm &c = makeControl();
    c.fgData->setRow(rowOf("I^123^7"));
    QStringList seen;
    bool overrideEnabled = true;
    // The script reads the form's members before it cancels, so they are what the command copied
    // in and not what an edit left.
    prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &form) {
        auto &f = static_cast<zvVaccination::frmVaccination &>(form);
        seen = {f.m_sImmIEN, f.m_sImmName, f.m_sVIMMIEN, f.m_sEventDate, f.m_sLocName, f.m_sLocIEN, f.m_sVisitCat,
                f.m_sReaction, f.m_sVolume, f.m_sInjSite, f.m_sLot, f.m_sVISDt, f.m_sProvName, f.m_sProvIEN, f.m_sVisitIEN,
                f.m_sOverride};
        overrideEnabled = f.cboOverride->isEnabled();
        click(form, "cmdCancel");
    });
    c.mnuCmd_Click(1);
    // The two IENs must not be mixed up: 7 is the vaccine's and 501 the vaccination's own, by
    // which the form knows it edits an entry. The empty text is the reaction, which this row does
    // not have, and 123 is the visit.
    EXPECT_EQ(seen, (QStringList{"7", "FLU", "501", "01/15/2024", "CLINIC", "5", "A", "", "0.5", "Left Deltoid IM", "L11",
                                 "08/06/2023", "DR A", "12", "123", "0"}));
    EXPECT_TRUE(overrideEnabled);

    // Without the control's own key the dose override is shown but cannot change.
    control->Terminate();
    // Replaced before the second control is made. The first one had its override box enabled under
    // the fixture's reply, so the difference below comes from this reply alone.
    visit.securityReply = QStringLiteral("1|0|0|0^0~");
    tavImm &d = makeControl();
    d.fgData->setRow(rowOf("I^123^7"));
    prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &form) {
        overrideEnabled = static_cast<zvVaccination::frmVaccination &>(form).cboOverride->isEnabled();
        click(form, "cmdCancel");
    });
    d.mnuCmd_Click(1);
    EXPECT_FALSE(overrideEnabled);

    // No row: a warning, no form.
    d.fgData->setRow(-1);
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the vaccination that you wish to edit."),
                   QStringLiteral("Specify Item to Edit"));
    d.mnuCmd_Click(1);
}

TEST_F(ImmunizationCommands, AddContraindicationStoresTheVaccineTheReasonAndTheVisitDay)
{
    tavImm &c = makeControl();
    chooseContraindication("3");
    c.mnuContra_Click(0);
    // The pieces are the patient and the vaccine, both 7 here, then the reason and the visit's
    // day. The day is in FileMan form, with years counted from 1700: 2024 gives 324, and January
    // 15 adds 0115.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM SETCONT")), QStringList{"7^7^3^3240115"});

    // Without an encounter the host can prepare, the fourth piece is empty.
    host.encounter()->setPrepareResult(8, false);
    chooseContraindication("4");
    c.mnuContra_Click(0);
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETCONT")), QStringLiteral("7^7^4^"));

    // Cancel, or the close box, sends nothing.
    imm.reasons = {QStringLiteral("3^EGG ALLERGY")};
    prompts.onForm(QStringLiteral("frmContra"), [](QDialog &form) {
        auto &contra = static_cast<KepTavImmunization::frmContra &>(form);
        // A reason is current when the form closes, so it is the way of closing, not a missing
        // choice, that keeps the store from being sent.
        contra.fg->setRow(1);
        form.close();
    });
    c.mnuContra_Click(0);
    // The two stores from the steps above; closing the form added none.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 2);
}

// The contraindication is stored while its form is open: a store that did not go through
// leaves the choice on screen for Add again or Cancel; one whose reply was lost is looked for
// among the patient's contraindications, and Add stores it again only when it is not there.
TEST_F(ImmunizationCommands, AddContraindicationWhoseStepFailsSaysWhatStandsAndAddingAgainStoresItOnce)
{
    // What the first store meets. NoVisit has no fault in the call itself. NoReply never gets
    // there, and the two error replies are refusals with and without a text. LostStored and
    // LostUnread store the entry and lose the reply, and LostUnread fails the read-back as well.
    // LostNotStored loses the reply with nothing stored.
    enum Fault { NoVisit, NoReply, ErrorReply, BareErrorReply, LostStored, LostNotStored, LostUnread };
    const struct
    {
        const char *name;
        Fault fault;
        QStringList told; // the boxes, in order, by a part of their texts
        bool staysOpen;
        int sent;   // the SETCONT calls, Add again included
        // The reply lost and not stored gives 4: the read before the first store, the read-back,
        // the list shown again, and the read before the second store. A store that plainly failed
        // needs no read-back, so two tries give 2.
        int reads;  // the patient's list read: before each store (on file already?), after a lost reply the
                    // read-back, then the list shown again
        bool shown; // the list shows the new contraindication without the server's event
    } rows[] = {
        {"no visit prepared", NoVisit, {}, false, 1, 1, false},
        {"the store, no reply", NoReply, {"TAVVIMM SETCONT"}, true, 2, 2, false},
        {"the store, error reply", ErrorReply, {"The record is locked"}, true, 2, 2, false},
        {"the store, error reply without a message",
         BareErrorReply, {"The contraindication was refused by the server (error 1), which gave no reason. Nothing was changed."}, true, 2, 2,
         false},
        {"the reply lost, stored", LostStored, {"The server did not answer, but the contraindication of FLU for Fever is on file."}, false, 1, 3,
         true},
        {"the reply lost, not stored", LostNotStored,
         {"The server did not answer, and the contraindication of FLU for Fever is not on file: nothing was stored. You can save "
          "it again."},
         true, 2, 4, false},
        {"the reply lost, the list unread", LostUnread, {"cannot be told whether the contraindication of FLU for Fever was stored"}, false, 1, 3,
         true},
    };
    imm.reasons = {QStringLiteral("3^EGG ALLERGY"), QStringLiteral("4^FEVER")};
    visit.dicLookups.insert(QStringLiteral("9999999.14^FLU^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
    // The server keeps what it stores: the patient's list shows it.
    int next = 9001;
    // Each stored entry gets the next number from 9001 on, so a store done twice leaves two
    // records and the count at the end of the case shows it.
    const auto store = [&](const zv::testkit::FakeCall &) {
        imm.records << QStringLiteral("C^%1^01/15/2024^FEVER^FLU").arg(next++);
        return FakeReply::text(QStringLiteral("1"));
    };
    const auto records = visit.handler(QStringLiteral("TAVVIMM GET"));
    tavImm &c = makeControl();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        // One control serves all the cases here, so the list is read again to drop what the case
        // before had left on screen. It comes before the log is emptied and is not counted.
        c.ReloadGrid();
        host.encounter()->setPrepareResult(8, row.fault != NoVisit);
        // The first call meets the case's fault and any later one stores. Registering the handler
        // again for each case starts the counter at 0; the case is captured by copy with it.
        visit.on(QStringLiteral("TAVVIMM SETCONT"), [&, row, calls = 0](const zv::testkit::FakeCall &call) mutable {
            if (++calls > 1)
                return store(call);
            switch (row.fault) {
            case NoReply: return FakeReply::failure(QStringLiteral("connection lost"));
            case ErrorReply: return FakeReply::text(QStringLiteral("-1^The record is locked"));
            case BareErrorReply: return FakeReply::text(QStringLiteral("-1"));
            case LostStored:
            // Both store first and then lose the reply, so the server holds the entry although the
            // control got no answer.
            case LostUnread: store(call); return FakeReply::lost();
            case LostNotStored: return FakeReply::lost();
            case NoVisit: break;
            }
            return store(call);
        });
        visit.on(QStringLiteral("TAVVIMM GET"), [&, row, reads = 0](const zv::testkit::FakeCall &call) mutable {
            // The read after the lost reply fails (the first is the one before the store).
            if (row.fault == LostUnread && ++reads == 2)
                return FakeReply::failure(QStringLiteral("connection lost"));
            return records(call);
        });
        answerTold(prompts, row.told);
        visit.clearLog();
        prompts.clearShown();
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmContra"), [&](QDialog &form) {
            auto &contra = static_cast<KepTavImmunization::frmContra &>(form);
            contra.txtImm->setText(QStringLiteral("FLU"));
            contra.txtImm->setModified(true);
            contra.fg->setRow(contra.fg->findRow(QStringLiteral("4"), 0));
            click(form, "cmdOK");
            // Whether the form stayed is noted after the first Add only. When it closed, the
            // script must not click a form that is finished.
            stayed = form.isVisible();
            if (!stayed)
                return;
            EXPECT_EQ(contra.chosenReason(), QStringLiteral("4")) << "the choice stays for Add again";
            // The second Add reaches the handler's second call, which stores. The form must then
            // close, or the modal run would not come back.
            click(form, "cmdOK");
            EXPECT_FALSE(form.isVisible());
        });
        c.mnuContra_Click(0);
        EXPECT_EQ(stayed, row.staysOpen);
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), row.sent);
        // Looked at after the last call, so a repeated store must carry the same day and choice as
        // the first.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETCONT")), row.fault == NoVisit ? "7^7^4^" : "7^7^4^3240115");
        // The server holds the contraindication once, whatever was lost.
        EXPECT_EQ(imm.records.filter(QStringLiteral("^FEVER^FLU")).size(), 1);
        EXPECT_EQ(syncLoads(), row.reads);
        // Where the reply was lost and the entry may be on file, the control reads the list again
        // by itself and the entry shows. After a store that was answered, the line waits for the
        // server's event, which is not fired here. Case is ignored because the list need not show
        // the text in the server's capitals.
        EXPECT_EQ(texts(c.lstContra).filter(QStringLiteral("FEVER"), Qt::CaseInsensitive).size(), row.shown ? 1 : 0);
    }
}

TEST_F(ImmunizationCommands, DeleteContraindicationAsksByItsTextsAndSendsItsEntry)
{
    tavImm &c = makeControl();
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the contraindication that you wist to delete."),
                   QStringLiteral("Specify Item to Delete"));
    c.mnuContra_Click(2);
    // The line has to be selected. After No the selection stays, so the next Delete below asks
    // about the same line without selecting it again.
    c.lstContra->item(0)->setSelected(true);
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the contraindication of INFLUENZA with EGG ALLERGY for "
                                            "this Patient?"),
                   QStringLiteral("Remove Contraindication?"));
    c.mnuContra_Click(2);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA"));
    c.mnuContra_Click(2);
    // 31 is the IEN in the second piece of the contraindication's record. The texts serve the
    // question only.
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVIMM DELCONT^31"});

    // Gone from the list behind the question (another workstation deleted it): nothing is sent.
    visit.deletedEntries.clear();
    c.lstContra->item(0)->setSelected(true);
    prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA")).during([&] {
        imm.records.removeAll(QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA"));
        // The event makes the control reload its list while the question is open. Yes then finds
        // no such line any more and nothing is sent.
        session().fireServerEvent(QStringLiteral("CONTRAINDICATION.7.IMMUNIZATION"));
    });
    c.mnuContra_Click(2);
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    EXPECT_EQ(c.lstContra->count(), 0);
}

TEST_F(ImmunizationCommands, AContraindicationDeleteWhoseReplyIsLostSaysWhatTheServerHolds)
{
    const struct
    {
        const char *name;
        bool done;
        const char *told;
    } rows[] = {
        {"deleted", true, "The server did not answer, but the contraindication of INFLUENZA with EGG ALLERGY was deleted."},
        {"still there", false,
         "The server did not answer, and the contraindication of INFLUENZA with EGG ALLERGY is still on file: it was not "
         "deleted. You can delete it again."},
    };
    const QString contraindication = QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        // The reply is lost in both cases, so the control cannot tell them apart from the call.
        // Only the list read afterwards shows whether the record went.
        visit.on(QStringLiteral("TAVVIMM DELCONT"), [&, done = row.done](const testkit::FakeCall &) {
            if (done)
                imm.records.removeAll(contraindication);
            return FakeReply::lost();
        });
        tavImm &c = makeControl();
        c.lstContra->item(0)->setSelected(true);
        visit.clearLog();
        prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        c.mnuContra_Click(2);
        EXPECT_EQ(syncLoads(), 2) << "the read-back, then the list shown again";
        EXPECT_EQ(c.lstContra->count(), row.done ? 0 : 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM DELCONT")), 1);
        control->Terminate();
        control.reset();
    }
}

TEST_F(ImmunizationCommands, ReportsShowWhatTheServerSends)
{
    tavImm &c = makeControl();
    // The keys are the patient and the kind of report. The first menu entry is expected to show
    // the text under 2 and the second is the letter under 1, so the kinds do not follow the menu's
    // order.
    imm.reports.insert(QStringLiteral("7^2"), QStringLiteral("OFFICIAL\r\n"));
    imm.reports.insert(QStringLiteral("7^1"), QStringLiteral("LETTER"));
    // The control characters 30 and 31 sit inside the word. They must be dropped without a blank
    // in their place: PRO, FI and LE come out as PROFILE.
    imm.profile = QStringLiteral("PRO") + QChar(30) + QStringLiteral("FI") + QChar(31) + QStringLiteral("LE");
    c.mnuVac_Click(0);
    c.mnuVac_Click(1);
    c.mnuVac_Click(2);
    const QList<testkit::FakeReport> &reports = host.print()->reports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].text, QStringLiteral("OFFICIAL\r\n"));
    EXPECT_EQ(reports[0].title, QStringLiteral("Print Record"));
    EXPECT_EQ(reports[1].title, QStringLiteral("Due Letter"));
    EXPECT_EQ(reports[2].text, QStringLiteral("PROFILE"));
    EXPECT_EQ(reports[2].title, QStringLiteral("Immunization Profile"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM PROFILE")), QStringList{"7"});

    // Empty reports show nothing; a profile error reply shows its message.
    imm.reports.clear();
    imm.profile = QStringLiteral("-1^No profile");
    prompts.answer(ui::IDOK, QStringLiteral("No profile"), QStringLiteral("Error"));
    c.mnuVac_Click(0);
    c.mnuVac_Click(2);
    // Still the three reports from before. The empty record leaves no trace at all, while the
    // profile's -1 reply puts up its box.
    EXPECT_EQ(host.print()->reports().size(), 3);
}

TEST_F(ImmunizationCommands, VisitDetailAndWebReferencesUseTheRow)
{
    tavImm &c = makeControl();
    c.fgData->setRow(rowOf("I^123^7"));
    c.mnuVisitDetail_Click();
    // The visit's IEN is sent, taken from the row, not the vaccination's 501.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVUTL GETRPT")), QStringList{"123"});
    // A refusal has no visit: nothing is asked.
    c.fgData->setRow(rowOf("R^601"));
    c.mnuVisitDetail_Click();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL GETRPT")), 1);

    c.fgData->setRow(rowOf("I^123^7"));
    prompts.onForm(QStringLiteral("frmBrowser"), [](QDialog &form) { form.reject(); });
    c.mnuWebRef_Click();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVWEB GET")), QStringLiteral("6^7"));
    // Without a row there is no vaccine to look up, so the search form opens in place of the
    // browser.
    c.fgData->setRow(-1);
    prompts.onForm(QStringLiteral("frmWebSearch"), [](QDialog &form) { form.reject(); });
    c.mnuWebRef_Click();
}

// Add looks the vaccine up first, then opens the vaccination form at the current visit with
// that vaccine and nothing else filled in; Cancel stores nothing.
TEST_F(ImmunizationCommands, AddOpensTheVaccinationFormEmpty)
{
    // The lookup is asked with an empty text and finds two vaccines. With two, the lookup form
    // stays open for a choice; a single match would be taken and the script below would not run.
    visit.dicLookups.insert(QStringLiteral("9999999.14^^^^^^.07'=1^^.01;1.14"),
                            {QStringLiteral("7^FLU^FLU^INFLUENZA"), QStringLiteral("9^MMR^MMR^MEASLES")});
    tavImm &c = makeControl();
    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &form) {
        form.findChild<grid::Grid *>(QStringLiteral("fgLookup"))->setRow(1);
        click(form, "cmdSelect");
    });
    // The checks on the form sit inside its script. If the form never opened they would be passed
    // over without a word, so the flag is tested afterwards.
    bool shown = false;
    prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &form) {
        shown = true;
        auto &f = static_cast<zvVaccination::frmVaccination &>(form);
        EXPECT_EQ(f.txtVac->text(), QStringLiteral("FLU"));
        EXPECT_TRUE(f.optType[0]->isChecked()) << "at the current visit";
        for (QComboBox *box : {f.cboLot, f.cboSite, f.cboReaction, f.cboOverride})
            EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        EXPECT_TRUE(f.txtNumVol->text().isEmpty());
        EXPECT_EQ(f.txtPrv->text(), host.user()->Name()) << "the user gives it";
        EXPECT_TRUE(f.zvDatVis->value().isEmpty());
        EXPECT_TRUE(f.m_sVIMMIEN.isEmpty()) << "a new entry";
        click(form, "cmdCancel");
    });
    c.mnuCmd_Click(0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
}

// The visit holds a FLU vaccination already: a new one whose reply was lost is found only as
// an entry the list did not show before.
TEST_F(ImmunizationCommands, ANewVaccinationWhoseReplyIsLostIsNotTakenForOneTheListShowed)
{
    // One match this time: the lookup takes it and the vaccination form follows without a lookup
    // form to script.
    visit.dicLookups.insert(QStringLiteral("9999999.14^^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
    const struct
    {
        const char *name;
        bool stored;
        bool unread; // the first read-back fails: the list is shown again behind the form
        QStringList told;
        int sent;
    } rows[] = {
        {"stored", true, false, {"The server did not answer, but the FLU vaccination is on file."}, 1},
        {"not stored", false, false, {"The server did not answer, and the FLU vaccination is not on file: nothing was stored."}, 2},
        {"stored, the list unread at first", true, true,
         {"cannot be told whether the FLU vaccination was stored", "The server did not answer, but the FLU vaccination is on file."}, 1},
    };
    const auto records = visit.handler(QStringLiteral("TAVVIMM GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        // Lowered for the control's load and raised in the form's script just before Add, so that
        // the failure falls on the read after the lost store.
        bool unread = false;
        visit.on(QStringLiteral("TAVVIMM GET"), [&](const testkit::FakeCall &call) {
            if (std::exchange(unread, false))
                return FakeReply::failure(QStringLiteral("connection lost"));
            return records(call);
        });
        // The same vaccine at the same visit as the vaccination already listed, but with the IEN
        // 5002. Vaccine and visit alone would match the old entry and wrongly report the new one
        // as stored.
        const QString added = vaccination({{2, "FLU"}, {3, "01/15/2024"}, {4, "5002"}, {7, "7"}, {13, "12~DR A"}, {16, "123"}, {17, "A"}});
        visit.on(QStringLiteral("TAVVIMM SET"), [&, calls = 0](const testkit::FakeCall &) mutable {
            // For "stored", call 1 adds the entry and loses the reply. For "not stored", call 1
            // adds nothing, and call 2, the second Add, adds it and answers 5002. Were a second
            // call made after a stored one, the entry would be there twice.
            if (++calls > 1 || row.stored)
                imm.records << added;
            return calls > 1 ? FakeReply::text(QStringLiteral("5002")) : FakeReply::lost();
        });
        tavImm &c = makeControl();
        visit.clearLog();
        // The vaccine lookup takes its single match by itself.
        for (const QString &told : row.told)
            prompts.answer(ui::IDOK, told, modShared::LostReplyTitle());
        int rowsBehind = 0; // the list's rows while the form is still open
        prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &form) {
            unread = row.unread;
            click(form, "cmdAdd");
            rowsBehind = c.fgData->rows();
            // The form is still open when the entry was not found or the list could not be read.
            // The second Add then sends the store again in the first case, and in the second only
            // finds the entry that is there.
            if (form.isVisible())
                click(form, "cmdAdd");
        });
        c.mnuCmd_Click(0);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), row.sent);
        EXPECT_EQ(imm.records.count(added), 1) << "the server holds the new one once";
        if (row.unread)
            EXPECT_EQ(rowsBehind, 5) << "the list was read again behind the form, the new one in it";
        // Found, it shows at once: the server's event may have been lost with the connection.
        EXPECT_EQ(c.fgData->rows(), row.stored ? 5 : 4);
        control->Terminate();
        control.reset();
    }
}

// Each command keeps the patient and visit it began with: the host commits another one behind
// the command's question or while its form is open, then the user answers Yes or OK; nothing
// is stored for either patient and the user is told. With no change the same steps store.
TEST_F(ImmunizationCommands, ACommandStoresNothingWhenThePatientOrVisitChangedBehindItsDoor)
{
    struct Command
    {
        const char *name;
        // Scripts the command's door with Step behind it, then runs the command.
        std::function<void(tavImm &, std::function<void()> Step)> run;
        QStringList stores; // what the command sends when nothing changed
    };
    // Gathers what the command changed on the server: the recorded deletes first, then the store
    // calls with their arguments. An empty list therefore means that nothing was deleted or stored
    // for either patient.
    const auto sent = [this] {
        QStringList out = visit.deletedEntries;
        for (const QString &call : CallsOf(session(), {"TAVVIMM SETCONT", "TAVVIMM SET", "TAVVIMM SETREG"})) {
            // The DFN alone is the load's registry call; the case data sends ten pieces.
            if (!call.startsWith(QLatin1String("TAVVIMM SETREG")) || call.contains(u'^'))
                out << call;
        }
        return out;
    };
    const Command commands[] = {
        {"delete a vaccination",
         [this](tavImm &c, std::function<void()> step) {
             c.fgData->setRow(rowOf("I^123^7"));
             prompts.answer(ui::IDYES, QStringLiteral("FLU Vaccination?")).during(step);
             c.mnuCmd_Click(2);
         },
         {"TAVVIMM^501"}},
        {"delete a refusal",
         [this](tavImm &c, std::function<void()> step) {
             imm.primaryProvider = QStringLiteral("12^DEMO,USER");
             c.fgData->setRow(rowOf("R^601"));
             prompts.answer(ui::IDYES, QStringLiteral("TDAP Refusal?")).during(step);
             c.mnuCmd_Click(2);
         },
         {"TAVREF^601"}},
        {"delete a contraindication",
         [this](tavImm &c, std::function<void()> step) {
             c.lstContra->item(0)->setSelected(true);
             prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA")).during(step);
             c.mnuContra_Click(2);
         },
         {"TAVVIMM DELCONT^31"}},
        {"add a contraindication, the form open",
         [this](tavImm &c, std::function<void()> step) {
             chooseContraindication("3");
             // Hangs the step on the form script that chooseContraindication() has just queued, so
             // the change comes while that form is open.
             prompts.during(step);
             c.mnuContra_Click(0);
         },
         {"TAVVIMM SETCONT 7^7^3^3240115"}},
        {"add a contraindication, the visit prepared",
         [this](tavImm &c, std::function<void()> step) {
             chooseContraindication("3");
             // Here the form has its choice and the change comes later, while the host prepares
             // the visit. A check made only when the form closes would miss it, and the store
             // would go out after the change.
             host.encounter()->duringPrepare(step, 8);
             c.mnuContra_Click(0);
         },
         {"TAVVIMM SETCONT 7^7^3^3240115"}},
        {"edit a vaccination, the form open",
         [this](tavImm &c, std::function<void()> step) {
             c.fgData->setRow(rowOf("I^123^7"));
             // Add is clicked without changing anything, so with no change of patient the whole
             // row goes back to the server as it was copied in. The expected text has its IEN 501
             // and the dates 01/15/2024 and 08/06/2023 as 3240115 and 3230806.
             prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) { click(form, "cmdAdd"); }).during(step);
             c.mnuCmd_Click(1);
         },
         {"TAVVIMM SET 123^0^7^7^501^12^5^CLINIC^3240115^^^3230806^0^Left Deltoid IM^0.5"}},
        {"the case data, the form open",
         [this](tavImm &c, std::function<void()> step) {
             // The fourth line holds a value, which comes back as the third piece of the store.
             // This gives the command something to send besides the patient.
             imm.caseLines = {QString(), QString(), QString(), QStringLiteral("MOTHER")};
             prompts.onForm(QStringLiteral("frmCase"), [](QDialog &form) { click(form, "cmdOk"); }).during(step);
             c.mnuVac_Click(3);
         },
         {"TAVVIMM SETREG 7^^MOTHER^^1^^^^^"}},
    };
    for (const Command &command : commands) {
        // Every command is run with every change, the one that changes nothing included. That run
        // proves that the script does reach its store, so an empty result in the others is due to
        // the change.
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(command.name) + ", " + change.name);
            ContextChange::begin(host, 7, 123);
            imm.records = standardRecords();
            tavImm &c = makeControl();
            // The control has loaded by now. Its calls are dropped here, and the deletes of the
            // run before with them on the next line.
            visit.clearLog();
            visit.deletedEntries.clear();
            change.expectTold(prompts);
            command.run(c, [&] { change.commit(host); });
            EXPECT_EQ(sent(), change.changes() ? QStringList() : command.stores);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            control->Terminate();
            control.reset();
        }
    }
}

// A contraindication of the same vaccine and reason already on the patient's list, as the server
// holds it now, is asked about before it is added again, No the default: No keeps the choice on
// screen and stores nothing; Yes stores it as the user chose.
TEST_F(ImmunizationCommands, AContraindicationOnThePatientsListIsAskedAboutBeforeItIsAddedAgain)
{
    imm.reasons = {QStringLiteral("3^EGG ALLERGY"), QStringLiteral("4^FEVER")};
    visit.dicLookups.insert(QStringLiteral("9999999.14^FLU^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer == ui::IDNO ? "No" : "Yes");
        // The new record has the vaccine and the reason that the script picks. The standard
        // contraindication, EGG ALLERGY for INFLUENZA, differs and must not raise the question.
        imm.records = standardRecords() << QStringLiteral("C^32^01/12/2024^FEVER^FLU");
        tavImm &c = makeControl();
        visit.clearLog();
        prompts.clearShown();
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmContra"), [&](QDialog &form) {
            auto &contra = static_cast<KepTavImmunization::frmContra &>(form);
            contra.txtImm->setText(QStringLiteral("FLU"));
            contra.txtImm->setModified(true);
            contra.fg->setRow(contra.fg->findRow(QStringLiteral("4"), 0));
            click(form, "cmdOK");
            // After No the form is still open with its choice, and the script has to cancel it for
            // the command to return. After Yes it has closed by itself.
            stayed = form.isVisible();
            if (stayed)
                click(form, "cmdCancel");
        });
        prompts.answer(answer, QStringLiteral("Fever for FLU is already a contraindication of this patient. Add it again?"),
                       QStringLiteral("Contraindication on File"));
        c.mnuContra_Click(0);
        EXPECT_EQ(stayed, answer == ui::IDNO);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), answer == ui::IDNO ? 0 : 1);
        ASSERT_FALSE(prompts.shown().isEmpty());
        // In a box with Yes and No the second button is No, so Enter pressed without reading does
        // not store the contraindication twice.
        EXPECT_TRUE(prompts.shown().last().flags & ui::MB_DEFBUTTON2) << "No is the default";
        control->Terminate();
        control.reset();
    }
}

// A store or a delete whose reply was lost, and the host commits another patient while the call
// is out (behind the reconnection) or behind the box that tells what stands: the words say what
// the server holds for the patient the command began with, and which patient is on screen now.
TEST_F(ImmunizationCommands, APatientChangeAfterALostStoreOrDeleteNamesThePatientBegunWith)
{
    // The two moments differ in what is known. During the call the patient is already another one
    // when the lost reply is handled; behind the box the first message is on screen before the
    // change comes.
    enum Door { DuringTheCall, BehindTheBox };
    struct Command
    {
        const char *name;
        const char *rpc;
        std::function<void()> done; // what the server does before the reply is lost
        std::function<void(tavImm &)> run;
        QString lost;  // the box while the patient holds
        // The same outcome without its full stop, because the names of both patients are put after
        // it.
        QString stands;
    };
    imm.primaryProvider = QStringLiteral("12^DEMO,USER");
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    const Command commands[] = {
        {"delete a vaccination", "TAVVIMM DEL", [this] { imm.records.removeAt(0); },
         [this](tavImm &c) {
             c.fgData->setRow(rowOf("I^123^7"));
             prompts.answer(ui::IDYES, QStringLiteral("FLU Vaccination?"));
             c.mnuCmd_Click(2);
         },
         QStringLiteral("The server did not answer, but the FLU vaccination was deleted."), QStringLiteral("The FLU vaccination was deleted")},
        {"add a contraindication", "TAVVIMM SETCONT", [this] { imm.records << QStringLiteral("C^33^01/15/2024^FEVER^FLU"); },
         [this](tavImm &c) {
             chooseContraindication("4");
             c.mnuContra_Click(0);
         },
         QStringLiteral("The server did not answer, but the contraindication of FLU for Fever is on file."),
         QStringLiteral("The contraindication of FLU for Fever is on file")},
        {"delete a contraindication", "TAVVIMM DELCONT", [this] { imm.records.removeAll(QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA")); },
         [this](tavImm &c) {
             c.lstContra->item(0)->setSelected(true);
             prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA"));
             c.mnuContra_Click(2);
         },
         QStringLiteral("The server did not answer, but the contraindication of INFLUENZA with EGG ALLERGY was deleted."),
         QStringLiteral("The contraindication of INFLUENZA with EGG ALLERGY was deleted")},
    };
    for (const Command &command : commands) {
        for (const Door door : {DuringTheCall, BehindTheBox}) {
            SCOPED_TRACE(std::string(command.name) + (door == DuringTheCall ? ", changed during the call" : ", changed behind the box"));
            // The pass before has left the other patient on the host, so the first one is set
            // again before the control loads.
            host.patient()->setDFN(7);
            host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
            imm.records = standardRecords();
            tavImm &c = makeControl();
            visit.on(QString::fromLatin1(command.rpc), [&](const testkit::FakeCall &) {
                // The server does its work before the patient changes and the reply is lost, so
                // the record read back for the first patient shows the command as done.
                command.done();
                if (door == DuringTheCall)
                    host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
                return FakeReply::lost();
            });
            visit.clearLog();
            prompts.clearShown();
            // Changed during the call, one box says it all: no answer, what stands, for whom, and
            // who is on screen now. Changed behind the box, the first box has the plain words and
            // a second one, titled Patient Changed, repeats the outcome with both names.
            const QStringList told = door == DuringTheCall
                ? QStringList{QStringLiteral("The server did not answer. ") + command.stands + now}
                : QStringList{command.lost, command.stands + now};
            prompts.answer(ui::IDOK, told.first(), modShared::LostReplyTitle()).during([&] {
                if (door == BehindTheBox)
                    host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            });
            if (told.size() > 1)
                prompts.answer(ui::IDOK, told.last(), QStringLiteral("Patient Changed"));
            command.run(c);
            QStringList shown = prompts.messages();
            // The commands' own questions end in a question mark and are taken out. What is left
            // is what the user was told, compared in full and in order.
            shown.removeIf([](const QString &text) { return text.endsWith(u'?'); });
            EXPECT_EQ(shown, told);
            EXPECT_EQ(visit.countOf(QString::fromLatin1(command.rpc)), 1);
            control->Terminate();
            control.reset();
        }
    }
}

// A delete whose reply is lost with the connection, the sign-on from its box cancelled: the
// lists keep every line with its text. A Delete again asks and sends nothing and says the first
// one's outcome cannot be told yet; signed on from that box, the list read tells what stands.
TEST_F(ImmunizationCommands, ADeleteLostWithTheConnectionKeepsTheListsAndIsNotTriedAgainWhileSignedOff)
{
    const QString contraindication = QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA");
    const struct
    {
        const char *name;
        const char *rpc;
        const char *what;
        bool signOn; // from the second Delete's box
    } rows[] = {
        {"a contraindication, signed off still", "TAVVIMM DELCONT", "the contraindication of INFLUENZA with EGG ALLERGY", false},
        {"a contraindication, signed on", "TAVVIMM DELCONT", "the contraindication of INFLUENZA with EGG ALLERGY", true},
        {"a vaccination, signed off still", "TAVVIMM DEL", "the FLU vaccination", false},
        {"a vaccination, signed on", "TAVVIMM DEL", "the FLU vaccination", true},
    };
    // From here on a lost reply takes the connection with it, so the read-back that normally
    // follows cannot be made.
    session().setConnectionGoesWithLostReply(true);
    bool connects = false;
    // Plays the sign-on: it succeeds only when the case allows it, and then the session is
    // connected before the handler returns true.
    zv::SetSignOnAgainHandler([&](QWidget *) {
        if (connects)
            session().setConnectionState(1);
        return connects;
    });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const bool contra = QByteArray(row.rpc).endsWith("CONT");
        imm.records = standardRecords();
        // The case before may have ended signed off, and the new control needs a connection to
        // load its lists.
        session().setConnectionState(1);
        const QString record = contra ? contraindication : imm.records.value(0);
        // The record goes although the reply does not come. Signed on again, the control must
        // therefore find the entry deleted.
        visit.on(QString::fromLatin1(row.rpc), [&](const testkit::FakeCall &) {
            imm.records.removeAll(record);
            return FakeReply::lost();
        });
        tavImm &c = makeControl();
        const auto deleteIt = [&] {
            if (contra) {
                c.lstContra->item(0)->setSelected(true);
                c.mnuContra_Click(2);
            } else {
                c.fgData->setRow(rowOf("I^123^7"));
                c.mnuCmd_Click(2);
            }
        };
        const QStringList before = texts(c.lstContra);
        // The name of the local hides the fixture's method from its own declaration on, so the
        // method needs this-> here and below.
        const QStringList keys = this->keys();
        // Retry on the first box asks for the sign-on, which fails, so the first delete ends with
        // its outcome unknown.
        connects = false;
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete"));
        prompts.answer(ui::IDRETRY, QStringLiteral("so it cannot be told now whether ") + QString::fromLatin1(row.what)
                                         + QStringLiteral(" was deleted"),
                       modShared::LostReplyTitle());
        deleteIt();
        ASSERT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(texts(c.lstContra), before) << "every line keeps its text";
        EXPECT_EQ(this->keys(), keys);
        // Lets events posted by the first delete run, so that they fall before the log is emptied
        // and not into the second delete's count.
        QCoreApplication::processEvents();

        visit.clearLog();
        prompts.clearShown();
        connects = row.signOn;
        // No question is queued for the second Delete: this box has to come in its place, before
        // the user could confirm a delete that may have been done already.
        prompts.answer(ui::IDRETRY,
                       QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told whether ")
                           + QString::fromLatin1(row.what) + QStringLiteral(" was deleted: the server did not answer before."),
                       QStringLiteral("Not Connected"));
        if (row.signOn)
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but ") + QString::fromLatin1(row.what)
                                         + QStringLiteral(" was deleted."),
                           modShared::LostReplyTitle());
        deleteIt();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(prompts.messages().size(), row.signOn ? 2 : 1) << prompts.messages().join(u'|').toStdString();
        // No delete goes out even when the sign-on works, because the list read shows the entry
        // gone. The provider check below is not made either, since the command stops before it.
        EXPECT_EQ(visit.countOf(QString::fromLatin1(row.rpc)), 0);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM PRIPRV")), 0);
        EXPECT_EQ(syncLoads(), row.signOn ? 2 : 0) << "signed on: the read-back, then the list";
        // Signed off, the lines are as they were before the first delete. Signed on, the
        // contraindication list is empty, and the grid has as many rows as it had keys: one key
        // fewer, but the header counts. Three keys before give two entries and the header, 3.
        if (!row.signOn)
            EXPECT_EQ(texts(c.lstContra), before);
        else
            EXPECT_EQ(contra ? c.lstContra->count() : c.fgData->rows(), contra ? 0 : int(keys.size()));
        control->Terminate();
        control.reset();
        QCoreApplication::processEvents();
    }
    // The handler refers to a local of this test and is kept outside the fixture, so it has to be
    // taken away before the test returns.
    zv::SetSignOnAgainHandler(nullptr);
}

// The contraindication's reply lost with the connection: the form stays open with the choice,
// Add while signed off reads and sends nothing, and the first Add once connected looks for the
// one sent before it sends anything: on file, the form closes; not there, it is stored once.
TEST_F(ImmunizationCommands, AContraindicationLostWithTheConnectionIsLookedForBeforeItIsSentAgain)
{
    const struct
    {
        const char *name;
        bool ran; // the lost store was done
        int sent;
    } rows[] = {
        {"stored", true, 1},
        {"not stored", false, 2},
    };
    imm.reasons = {QStringLiteral("3^EGG ALLERGY"), QStringLiteral("4^FEVER")};
    visit.dicLookups.insert(QStringLiteral("9999999.14^FLU^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
    session().setConnectionGoesWithLostReply(true);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.records = standardRecords();
        session().setConnectionState(1);
        int calls = 0;
        visit.on(QStringLiteral("TAVVIMM SETCONT"), [&](const testkit::FakeCall &) {
            // With the first store done, call 1 adds entry 9001 and loses the reply. Otherwise
            // call 1 adds nothing and call 2 adds 9002 and is answered with 1.
            if (++calls > 1 || row.ran)
                imm.records << QStringLiteral("C^%1^01/15/2024^FEVER^FLU").arg(9000 + calls);
            return calls == 1 ? FakeReply::lost() : FakeReply::text(QStringLiteral("1"));
        });
        tavImm &c = makeControl();
        visit.clearLog();
        prompts.clearShown();
        prompts.answer(ui::IDOK, QStringLiteral("Cancel this form, sign on again, then check the list before you add anything again."),
                       modShared::LostReplyTitle());
        prompts.answer(ui::IDOK, QStringLiteral("it cannot be told whether the contraindication of FLU for Fever was stored"),
                       QStringLiteral("Not Connected"));
        // Only the entry found on file is announced. When it is not there, the third Add simply
        // stores it and closes the form without a box.
        if (row.ran)
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the contraindication of FLU for Fever is on file."),
                           modShared::LostReplyTitle());
        // Starts at -1, which no count of calls can give, so the check for 0 fails if the script
        // never gets that far.
        int readsWhileGone = -1;
        bool closed = false;
        prompts.onForm(QStringLiteral("frmContra"), [&](QDialog &form) {
            auto &contra = static_cast<KepTavImmunization::frmContra &>(form);
            contra.txtImm->setText(QStringLiteral("FLU"));
            contra.txtImm->setModified(true);
            // Found by its text in column 1 this time, so the proper case of the form has to be
            // used and not the server's FEVER.
            contra.fg->setRow(contra.fg->findRow(QStringLiteral("Fever"), 1));
            click(form, "cmdOK");
            ASSERT_TRUE(form.isVisible()) << "the form keeps the choice";
            // All calls of the session are counted, reads too, so the difference shows whether the
            // Add made while signed off asked the server for anything.
            const qsizetype made = session().calls().size();
            click(form, "cmdOK");
            readsWhileGone = int(session().calls().size() - made);
            session().setConnectionState(1);
            // The third Add, now connected. It has to look for the first store before sending:
            // entry there, the form closes with one call made in all; not there, a second call
            // stores it.
            click(form, "cmdOK");
            closed = !form.isVisible();
            // Reached only when the form wrongly stayed open. Cancel lets the modal run end, so
            // the test fails on its checks and does not hang.
            if (form.isVisible())
                click(form, "cmdCancel");
        });
        c.mnuContra_Click(0);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(readsWhileGone, 0) << "nothing is read or sent while signed off";
        EXPECT_TRUE(closed);
        EXPECT_EQ(calls, row.sent);
        int fever = 0;
        for (const QString &r : imm.records)
            fever += r.endsWith(QLatin1String("^FEVER^FLU"));
        // Together with the number of calls this tells a found entry from a repeated one: 1 call
        // or 2, but one record in both cases.
        EXPECT_EQ(fever, 1) << "stored once";
        control->Terminate();
        control.reset();
    }
}
