/*
 * Exercises the commands of the personal health control: adding, editing and deleting records
 * through its buttons, menu and EditRecord. The first fixture covers rights, visit checks, deletes
 * and reloads; a second one, derived from it, changes the patient or visit in mid-command and
 * loses server replies. Expected answers are queued in prompts and matched by text, then a click
 * or EditRecord runs the whole exchange, nested forms included, before it returns. The log of
 * calls and visit.deletedEntries, which keeps registry changes and deletions in one sequence, then
 * show what was sent and in which order.
 */
#include "../FailingStep.h"
#include "RepHistFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavRepHist/frmRefusal.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

using namespace zv;
using testkit::FakeReply;

class PersonalHealthCommands : public RepHistFixture
{
protected:
    // The %1 takes the name of the key that the denied kind was tested with.
    const QString denial = QStringLiteral("Editing not permitted, you do not hold either the PROVIDER key or the %1 key.");
};

TEST_F(PersonalHealthCommands, RightsComeFromTheProviderKeyTheKindsKeyOrThePermissionCheck)
{
    // Character n of editable stands for type n. Types 1 and 7 are open without a key, hence
    // 10000010; the pediatric key adds 2 and 3, giving 11100010, and the other kind keys add one
    // position each. In the last row the third digit of the security reply closes type 1 even for
    // a holder of the provider key.
    const struct
    {
        const char *name;
        const char *security; // the CHKSEC reply
        const char *key;      // a kind's key held, or none
        const char *editable; // types 1 to 8
    } rows[] = {
        {"provider with the edit key", "1|0|0|1^0~", "", "11111111"},
        {"no provider key, no kind key", "0|0|0|1^0~", "", "10000010"},
        {"the pediatric key", "0|0|0|1^0~", "TAVZ PEDIATRIC EDIT", "11100010"},
        {"the elder key", "0|0|0|1^0~", "TAVZ ELDER CASE EDIT", "10010010"},
        {"the asthma key", "0|0|0|1^0~", "TAVZ ASTHMA EDIT", "10001010"},
        {"the contract key", "0|0|0|1^0~", "TAVZ TX CONTRACT EDIT", "10000110"},
        {"the emergency key", "0|0|0|1^0~", "TAVZ ER EDIT", "10000011"},
        {"view only: reproductive history alone is closed", "1|0|1|1^0~", "", "01111111"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // State is built anew for each row. The security reply and the keys have to be in place
        // before makeControl, and the loop writes false for the keys the row does not hold, so
        // that none from an earlier row counts.
        resetState();
        modShared::InitObjects(true);
        visit.securityReply = QString::fromLatin1(row.security);
        for (const char *k : {"TAVZ PEDIATRIC EDIT", "TAVZ ELDER CASE EDIT", "TAVZ ASTHMA EDIT", "TAVZ TX CONTRACT EDIT", "TAVZ ER EDIT"})
            host.user()->setKey(QString::fromLatin1(k), QLatin1String(k) == QLatin1String(row.key));
        Ctrl &c = makeControl();
        QString editable;
        for (int type = 1; type <= 8; ++type)
            editable += c.CanEditType(type, true) ? u'1' : u'0';
        EXPECT_EQ(editable, QString::fromLatin1(row.editable));
        // A type number past 8 has no right behind it and is refused in each row, the provider's
        // included.
        EXPECT_FALSE(c.CanEditType(9, true));
        c.Terminate();
    }
}

TEST_F(PersonalHealthCommands, ADeniedKindNamesTheKeyItWasTestedWith)
{
    visit.securityReply = QStringLiteral("0|0|0|1^0~");
    Ctrl &c = makeControl();
    // Types 2 and 3 share the pediatric key, so both messages name it. The message is the end of
    // the command: no form is scripted here, so none may open after it.
    const struct
    {
        int type;
        const char *key;
    } rows[] = {{2, "TAVZ PEDIATRIC EDIT"}, {3, "TAVZ PEDIATRIC EDIT"}, {4, "TAVZ ELDER CASE EDIT"},
                {5, "TAVZ ASTHMA EDIT"},    {6, "TAVZ TX CONTRACT EDIT"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        prompts.answer(ui::IDOK, denial.arg(QLatin1String(row.key)), QStringLiteral("Insufficient Permissions"));
        c.EditRecord(row.type);
    }
    EXPECT_EQ(calls("TAVREP SET"), 0);
    // A patient cleared: nothing may be edited, and nobody is told.
    host.patient()->setDFN(0);
    // Type 7 needs no key, so the cleared patient is the one thing that can close it here. No
    // answer is queued, because this refusal has to come without a message.
    EXPECT_FALSE(c.CanEditType(7, false));
}

TEST_F(PersonalHealthCommands, AFailedHasKeysGrantsNoKindRight)
{
    // The keys are held, but the call that asks about them fails. A failure must read as no key:
    // taken as yes, an unanswered question would open the kinds for editing.
    for (const char *k : {"TAVZ PEDIATRIC EDIT", "TAVZ ELDER CASE EDIT", "TAVZ ASTHMA EDIT", "TAVZ TX CONTRACT EDIT", "VUDZMENU"})
        host.user()->setKey(QString::fromLatin1(k), true);
    host.user()->setHasKeysFails(true);
    Ctrl &c = makeControl();
    const KEPtavRepHist::TypeRights &r = c.rights();
    EXPECT_FALSE(r.elder || r.pediatric || r.emergency || r.asthma || r.txContract || r.registry);
}

TEST_F(PersonalHealthCommands, KindsTiedToAVisitAskForOneWhenTheRecordHasNone)
{
    Ctrl &c = makeControl();
    // Choosing a visit is made to fail, so each of the four kinds ends at the message, and the
    // count of 4 shows one request per kind. The asthma record edited afterwards brings visit 88
    // with it and leaves the count at 4.
    host.encounter()->setPrepareResult(44, false);
    for (int type : {2, 4, 5, 6}) {
        SCOPED_TRACE(type);
        prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        c.EditRecord(type);
    }
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 4);
    // A record with its own visit keeps it: nobody is asked.
    prompts.onForm(QStringLiteral("frmAsthma"), [](QDialog &form) { form.reject(); });
    c.EditRecord(5, QStringLiteral("51"), QStringLiteral("88"));
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 4);
}

TEST_F(PersonalHealthCommands, AnAsthmaRecordIsDeletedOnlyWhenTheRegistryLetItGo)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // The logged column is what must reach the server, in order. The registry change goes before
    // the delete because a refused or failed inactivation has to leave the record in place; with
    // No, the delete goes alone. The failed call leaves no entry at all.
    const struct
    {
        const char *name;
        int inactivate; // the answer to the registry question
        const char *registry; // "" answers, "fail" fails the call, else the reply
        QStringList logged;
    } rows[] = {
        {"No keeps the registry", ui::IDNO, "1", {"TAVVAST^51"}},
        {"Yes inactivates first", ui::IDYES, "1", {"TAVVAST SETREG^42^I", "TAVVAST^51"}},
        {"a refused inactivation keeps the record", ui::IDYES, "-1^Registry locked", {"TAVVAST SETREG^42^I"}},
        {"a failed inactivation keeps the record", ui::IDYES, "fail", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.deletedEntries.clear();
        // The error messages are queued ahead of the questions they come after. This works because
        // an answer is found by its text and not by its place in the queue.
        if (QLatin1String(row.registry) == QLatin1String("fail")) {
            visit.onFailure(QStringLiteral("TAVVAST SETREG"), QStringLiteral("link down"));
            prompts.answer(ui::IDOK, QStringLiteral("TAVVAST SETREG"));
        } else {
            server.registryReply = QString::fromLatin1(row.registry);
            if (server.registryReply.startsWith(u'-'))
                prompts.answer(ui::IDOK, QStringLiteral("Registry locked"));
        }
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"),
                       QStringLiteral("Remove Record?"));
        prompts.answer(row.inactivate, QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"),
                       QStringLiteral("Inactivate Patient?"));
        c.fgData->setRow(rowOf("AS^51"));
        c.cmd[2]->click();
        EXPECT_EQ(visit.deletedEntries, row.logged);
    }
    // Three of the four rows answer Yes and each makes one SETREG call. The failed one is included
    // here although deletedEntries has no trace of it, since calls counts attempts.
    EXPECT_EQ(calls("TAVVAST SETREG"), 3);
}

// Inactivated in the registry, then the record's deletion fails: the user hears what stands,
// and the delete tried again need not inactivate the patient a second time.
TEST_F(PersonalHealthCommands, AnAsthmaRecordWhoseDeletionFailsAfterTheRegistryStepSaysWhatStands)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // Inactivate 0: the registry question is not asked.
    const auto removeAsthma = [&](int Inactivate) {
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
        // With 0 no answer is prepared for the registry question, so if the control asked it after
        // all, the question would be out of script.
        if (Inactivate)
            prompts.answer(Inactivate, QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"));
        c.fgData->setRow(rowOf("AS^51"));
        c.cmd[2]->click();
    };
    // Both passes use one control, and the second expects the registry question and its SETREG
    // again. The skip therefore lasts until the delete has gone through and no longer; kept any
    // further, a later asthma delete would leave the registry untouched without asking.
    for (const bool failedCall : {true, false}) {
        SCOPED_TRACE(failedCall ? "a failed call" : "an error reply");
        visit.clearLog();
        visit.deletedEntries.clear();
        // Kept so that the second try can put back whatever answered before. An empty handler
        // means there was none, and then the scripted entry is removed instead.
        const auto deletion = visit.handler(QStringLiteral("TAVVAST DEL"));
        if (failedCall) {
            visit.onFailure(QStringLiteral("TAVVAST DEL"), QStringLiteral("link down"));
            prompts.answer(ui::IDOK, QStringLiteral("TAVVAST DEL"), QStringLiteral("System Error"));
        } else {
            visit.onText(QStringLiteral("TAVVAST DEL"), QStringLiteral("-1^Record locked"));
            prompts.answer(ui::IDOK, QStringLiteral("Record locked"));
        }
        prompts.answer(ui::IDOK,
                       QStringLiteral("The patient is inactive in the asthma registry now, but the Asthma Status record could "
                                      "not be deleted: it stays."),
                       QStringLiteral("Record Not Deleted"));
        removeAsthma(ui::IDYES);
        // The registry change is in the log and the delete is not, which is the half-done state
        // that the last message describes.
        EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVAST SETREG^42^I"});
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        if (deletion)
            visit.on(QStringLiteral("TAVVAST DEL"), deletion);
        else
            visit.remove(QStringLiteral("TAVVAST DEL")); // the visit files' own answer again
        // The inactivation went through: the retry neither asks for it nor sends it again.
        removeAsthma(0);
        EXPECT_EQ(visit.deletedEntries, (QStringList{"TAVVAST SETREG^42^I", "TAVVAST^51"}));
        // One registry call for both tries together, counted from the clearLog at the top of the
        // pass.
        EXPECT_EQ(calls("TAVVAST SETREG"), 1);
    }
}

TEST_F(PersonalHealthCommands, DeletesUseTheKindsNamespaceAndNoMeansNothing)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    prompts.answer(ui::IDNO, QStringLiteral("selected Tx Contract record?"));
    c.fgData->setRow(rowOf("TXC^61"));
    c.cmd[2]->click();
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
    // A row key is the kind followed by the record number, and each kind deletes in its own
    // namespace. REPR carries no number and is deleted by the patient's 42. These four go through
    // the menu entry, where the delete answered with No used the button.
    for (const char *key : {"TXC^61", "REPR", "REF^71", "FS^41"}) {
        SCOPED_TRACE(key);
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
        c.fgData->setRow(rowOf(key));
        c.mnuCmd[2]->trigger();
    }
    EXPECT_EQ(visit.deletedEntries, (QStringList{"TAVVTXC^61", "TAVREP^42", "TAVREF^71", "TAVVELD^41"}));
    // This one GET is the control's first load. The command does not read the list again after
    // deleting.
    EXPECT_EQ(calls("TAVVTXC GET"), 1); // the server's event reloads, not the delete
}

TEST_F(PersonalHealthCommands, ADeleteConfirmedAfterTheControlEndedSendsNothing)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // The control ends while its own question is still open, so the Yes comes back to a command
    // whose control has been shut down. The command has to look for that after the question and
    // before it sends.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] { c.Terminate(); });
    c.fgData->setRow(rowOf("TXC^61"));
    c.cmd[2]->click();
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

TEST_F(PersonalHealthCommands, ARefusalAddedComesBackOnItsEventWithTheSelectionKept)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    // This selection has to outlast the reload. Row numbers can shift when a record is added, so
    // the end of the test looks the row up by its key again and does not reuse the number.
    c.fgData->setRow(rowOf("TXC^61"));
    chooseType(QStringLiteral("Refusal"));
    ASSERT_TRUE(c.cmd[0]->isEnabled());
    prompts.onForm(QStringLiteral("frmRefusal"), [&](QDialog &dialog) {
        auto &form = static_cast<KEPtavRepHist::frmRefusal &>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Enter Refusal"));
        const auto mammogram = form.lstRefusals->findItems(QStringLiteral("Mammogram"), Qt::MatchExactly);
        ASSERT_EQ(mammogram.size(), 1);
        form.lstRefusals->setCurrentItem(mammogram.front());
        // Once the item is checked the box holds MAMMOGRAM in capitals, while the one REFLIST call
        // in the log carries the spelling of the list, Mammogram. The SET then uses the capitals.
        mammogram.front()->setCheckState(Qt::Checked);
        EXPECT_EQ(form.txtItem->text(), QStringLiteral("MAMMOGRAM"));
        QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    });
    c.cmd[0]->click();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF REFLIST")), QStringList{"Mammogram"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF SET")), QStringList{"^MAMMOGRAM^71^42^12/15/2026^"});
    // Still the first load: closing the form with OK does not read the list again. The new
    // refusal, number 80, shows up when its event arrives.
    EXPECT_EQ(calls("TAVREF GET"), 1);

    server.refusals << zv::testkit::PersonalHistoryAnswers::record({{2, "80"}, {4, "MAMMOGRAM"}, {6, "MAMMOGRAM"}}, 12);
    session().fireServerEvent(QStringLiteral("REFUSAL.42.X"));
    // The reload may come later than the call that fires the event, so the count is awaited before
    // the rows are looked at.
    ASSERT_TRUE(testkit::waitFor([&] { return calls("TAVREF GET") == 2; }));
    EXPECT_EQ(rowKeys().count(QStringLiteral("REF^80")), 1);
    EXPECT_EQ(c.fgData->row(), rowOf("TXC^61"));
}

TEST_F(PersonalHealthCommands, EditOpensTheRowsRefusalAndADoubleClickDoesTheSame)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    int opened = 0;
    const auto check = [&](QDialog &dialog) {
        auto &form = static_cast<KEPtavRepHist::frmRefusal &>(dialog);
        ++opened;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Refusal"));
        EXPECT_EQ(form.m_sRefusalIen, QStringLiteral("71"));
        dialog.reject();
    };
    // A handler serves one opening and is registered again for the second. The Edit button and the
    // Return key on the grid both have to open refusal 71 for editing.
    prompts.onForm(QStringLiteral("frmRefusal"), check);
    c.fgData->setRow(rowOf("REF^71"));
    c.cmd[1]->click();
    prompts.onForm(QStringLiteral("frmRefusal"), check);
    QTest::keyClick(c.fgData, Qt::Key_Return);
    EXPECT_EQ(opened, 2);
    // The first GET is the grid's own and is skipped; the two others ask for the one refusal,
    // patient 42 and record 71.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF GET")).mid(1), (QStringList{"42^71", "42^71"}));
    EXPECT_EQ(calls("TAVREF SET"), 0);
}

TEST_F(PersonalHealthCommands, TheRecordAskedAboutIsTheOneDeletedWhateverReloadsBehindTheQuestions)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    c.fgData->setRow(rowOf("AS^51"));
    // Record 51 leaves the list behind the first question and the grid reloads, so the selected
    // row may now hold another record or none. The command has to work with the key it took before
    // asking; reading the row again after the Yes could delete the wrong record.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure")).during([&] {
        server.asthma.removeFirst(); // the server's list changed meanwhile
        session().fireServerEvent(QStringLiteral("TKC.42.VAST"));
        clock.advance(1000);
    });
    prompts.answer(ui::IDNO, QStringLiteral("asthma registry")).during(eventBehind(QStringLiteral("REFRESH")));
    c.cmd[2]->click();
    // The first load, the VAST event and the REFRESH event. The count shows that the grid did
    // reload twice behind the questions, without which the check on the deleted record would prove
    // little.
    EXPECT_EQ(calls("TAVVAST GET"), 3);
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVAST^51"});
}

// The host commits another patient or visit while a form the control opened is open, or
// behind a command's question: nothing goes to the server for either patient, and the user is
// told. The same steps without a change store as usual.
class PersonalHealthKeptContext : public PersonalHealthCommands
{
protected:
    // FIRST,PATIENT is the name that some messages quote for the patient a command began with. The
    // key and the records are set up here because the tests make their controls at once and look
    // for grid rows straight afterwards.
    void SetUp() override
    {
        PersonalHealthCommands::SetUp();
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.user()->setName(QStringLiteral("DOE,JANE"));
        host.user()->setKey(QStringLiteral("VUDZMENU"), true);
        fillEveryKind();
    }

    enum Change { None, Patient, Visit };
    static const char *changeName(Change c) { return c == None ? "no change" : c == Patient ? "another patient" : "another visit"; }
    // Commits the change as the host does.
    void commit(Change c)
    {
        if (c == Patient)
            host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
        else if (c == Visit)
            host.changeVisit(124);
    }
    // The host back on patient 42 at visit 123.
    void restore()
    {
        // Changes just what differs, patient first: the visit is compared once the patient is
        // back, so a visit that moved along with the patient is corrected too. Each pass of a loop
        // relies on this to start from patient 42 and visit 123.
        if (host.patient()->DFN() != 42)
            host.changePatient(42, QStringLiteral("FIRST,PATIENT"));
        if (host.encounter()->VisitIEN() != 123)
            host.changeVisit(123);
    }
    // The user is told of the change, While the door that was open.
    void expectTold(Change c, const QString &While)
    {
        // For None nothing is queued, so a message in that case would be out of script. Both
        // changes use the title Patient Changed, but just the patient's message names someone.
        if (c == Patient)
            prompts.answer(ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT while ") + While, QStringLiteral("Patient Changed"));
        else if (c == Visit)
            prompts.answer(ui::IDOK, QStringLiteral("The visit changed while ") + While, QStringLiteral("Patient Changed"));
    }
    bool holdsTheFirst() const { return host.patient()->DFN() == 42 && host.encounter()->VisitIEN() == 123; }

    // Finds a control by its object name, where an array element is written like opt(0), so one
    // table can fill and confirm forms of different classes.
    template <class W = QPushButton>
    static W *child(QObject &form, const char *name)
    {
        W *w = form.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QObject &form, const char *name) { QTest::mouseClick(child(form, name), Qt::LeftButton); }
};

TEST_F(PersonalHealthKeptContext, AFormSavesOnlyForThePatientAndVisitItWasOpenedFor)
{
    using Fill = std::function<void(QDialog &)>;
    // Seven kinds, each with the argument it stores when nothing changes. The argument begins with
    // patient 42 for frmRepHist and frmPediatric and with the record number for the others, empty
    // when the record is new. In four of them the visit follows: 123 from the host, or 88 for the
    // asthma record that has its own.
    const struct
    {
        const char *form;
        int type;
        const char *key;
        const char *visit;
        const char *rpc;
        const char *stored; // the argument stored without a change
        Fill fill;          // fills the form and presses OK
    } rows[] = {
        {"frmRepHist", 1, "", "", "TAVREP SET", "42^G2P2LC2SA0TA0^3/1/2024^Oral Contraceptives^^0^^",
         [](QDialog &f) { click(f, "cmdAdd"); }},
        {"frmInf", 2, "", "", "TAVVIF SET", "^123^1",
         [](QDialog &f) {
             child<QListWidget>(f, "lstINF")->item(0)->setCheckState(Qt::Checked);
             click(f, "cmdAdd");
         }},
        {"frmPediatric", 3, "42", "", "TAVBMSR SET", "42^7-8^1^^^^",
         [](QDialog &f) { click(f, "cmdAdd"); }},
        {"frmElder", 4, "", "", "TAVVELD SET", "^123^^^^^^^^^^^^^^", [](QDialog &f) { click(f, "cmdAdd"); }},
        {"frmAsthma", 5, "51", "88", "TAVVAST SET", "51^88^^^^350^^^^", [](QDialog &f) { click(f, "cmdAdd"); }},
        {"frmTxc", 6, "", "", "TAVVTXC SET", "^123^P^12/15/2026^9",
         [](QDialog &f) {
             child<QRadioButton>(f, "opt(0)")->setChecked(true);
             click(f, "cmdAdd");
         }},
        {"frmRefusal", 7, "71", "", "TAVREF SET", "71^MAMMOGRAM^9^42^12/01/2026^Not today",
         [](QDialog &f) { click(f, "cmdOK"); }},
    };
    for (const auto &row : rows) {
        // The history, birth measurement and refusal arguments carry no visit, yet a change of
        // visit has to stop them as well. What counts is the patient and visit the form was opened
        // for, not what its argument happens to hold.
        for (Change change : {None, Patient, Visit}) {
            SCOPED_TRACE(std::string(row.form) + ", " + changeName(change));
            visit.clearLog();
            Ctrl &c = makeControl();
            prompts.onForm(QString::fromLatin1(row.form), [&](QDialog &form) {
                // The change falls after the form has opened and before its OK. A form that asked
                // the host for the patient at save time would store the first patient's entries
                // under 43.
                commit(change);
                row.fill(form);
            });
            expectTold(change, QStringLiteral("this form was open; nothing was saved."));
            c.EditRecord(row.type, QString::fromLatin1(row.key), QString::fromLatin1(row.visit));
            if (change == None)
                EXPECT_EQ(visit.argumentsOf(QString::fromLatin1(row.rpc)), QStringList{QString::fromLatin1(row.stored)});
            else
                EXPECT_EQ(calls(row.rpc), 0);
            // Saved or stopped, the form has to be gone from the control's list of open forms once
            // EditRecord returns.
            EXPECT_EQ(c.openForms().count(), 0);
            // Put back before the next control is made, which would otherwise open its form for 43
            // or 124 and see no change at all.
            restore();
            c.Terminate();
        }
    }
}

TEST_F(PersonalHealthKeptContext, TheFunctionalStatusViewOpensItsEntryFormOnlyForItsOwnPatient)
{
    for (Change change : {None, Patient, Visit}) {
        SCOPED_TRACE(changeName(change));
        visit.clearLog();
        Ctrl &c = makeControl();
        prompts.onForm(QStringLiteral("frmElderView"), [&](QDialog &view) {
            commit(change);
            // The entry form is scripted for the unchanged case alone; after a change the view's
            // Edit has to end in the message without opening it.
            if (change == None)
                prompts.onForm(QStringLiteral("frmElder"), [](QDialog &entry) { click(entry, "cmdAdd"); });
            click(view, "cmdEdit");
        });
        expectTold(change, QStringLiteral("this form was open; the record was not opened for editing."));
        c.EditRecord(4, QStringLiteral("41"), QStringLiteral("99"));
        EXPECT_EQ(calls("TAVVELD SET"), change == None ? 1 : 0);
        restore();
        c.Terminate();
    }
}

TEST_F(PersonalHealthKeptContext, AQuestionAnsweredAfterTheHostMovedOnSendsNothing)
{
    const QString deleteQuestion = QStringLiteral("Are you sure you want to delete the selected Asthma Status record?");
    const QString registryQuestion = QStringLiteral("Do you wish to inactivate this patient from the asthma registry?");
    const QString activateQuestion = QStringLiteral("Are you sure you want to activate this patient in the asthma registry?");
    const QString deleted = QStringLiteral("the question was open; nothing was deleted.");
    const QString registry = QStringLiteral("the question was open; the registry was not changed.");
    // Each run queues its own answers and presses the buttons. The stored list is the log expected
    // for None; after a change the log must be empty, whichever question the change came behind.
    const struct
    {
        const char *name;
        std::function<void(Ctrl &, Change)> run;
        QStringList stored; // deletions and registry changes without a change
    } rows[] = {
        {"the delete question",
         [&](Ctrl &c, Change change) {
             prompts.answer(ui::IDYES, deleteQuestion).during([&, change] { commit(change); });
             expectTold(change, deleted);
             // Stopped behind the first question, the command must not go on to the second, so the
             // second answer is queued for the unchanged case alone.
             if (change == None)
                 prompts.answer(ui::IDYES, registryQuestion);
             c.fgData->setRow(rowOf("AS^51"));
             c.cmd[2]->click();
         },
         {"TAVVAST SETREG^42^I", "TAVVAST^51"}},
        {"the registry question",
         [&](Ctrl &c, Change change) {
             prompts.answer(ui::IDYES, deleteQuestion);
             // Both questions are answered before anything is sent. A change behind the second
             // therefore has to stop the inactivation too, and not just the delete.
             prompts.answer(ui::IDYES, registryQuestion).during([&, change] { commit(change); });
             expectTold(change, deleted);
             c.fgData->setRow(rowOf("AS^51"));
             c.cmd[2]->click();
         },
         {"TAVVAST SETREG^42^I", "TAVVAST^51"}},
        {"the asthma form's activation",
         [&](Ctrl &c, Change change) {
             prompts.onForm(QStringLiteral("frmAsthma"), [&, change](QDialog &form) {
                 prompts.answer(ui::IDYES, activateQuestion).during([&, change] { commit(change); });
                 expectTold(change, registry);
                 // The activation is sent whether or not frmAsthmaReg is then completed: Cancel
                 // there does not take it back, and SETREG^42^A stays in the expected log.
                 if (change == None)
                     prompts.onForm(QStringLiteral("frmAsthmaReg"), [](QDialog &reg) { click(reg, "cmdCancel"); });
                 click(form, "cmdActivate");
                 // The command may have closed the form itself after a change, so Cancel is
                 // pressed just when the form is still there.
                 if (form.isVisible())
                     click(form, "cmdCancel");
             });
             c.EditRecord(5, QStringLiteral("51"), QStringLiteral("88"));
         },
         {"TAVVAST SETREG^42^A"}},
    };
    for (const auto &row : rows) {
        for (Change change : {None, Patient, Visit}) {
            SCOPED_TRACE(std::string(row.name) + ", " + changeName(change));
            visit.clearLog();
            visit.deletedEntries.clear();
            Ctrl &c = makeControl();
            row.run(c, change);
            EXPECT_EQ(visit.deletedEntries, change == None ? row.stored : QStringList());
            restore();
            c.Terminate();
        }
    }
}

TEST_F(PersonalHealthKeptContext, TheRegistryFormStoresAndReloadsOnlyTheAsthmaFormsPatient)
{
    for (Change change : {None, Patient, Visit}) {
        SCOPED_TRACE(changeName(change));
        visit.clearLog();
        visit.deletedEntries.clear();
        Ctrl &c = makeControl();
        prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
            prompts.answer(ui::IDYES, QStringLiteral("activate this patient"));
            prompts.onForm(QStringLiteral("frmAsthmaReg"), [&](QDialog &reg) {
                // The change comes two forms deep. The asthma form and the activation belong to 42
                // and visit 123, and the host has moved on when the registry form's OK is pressed.
                commit(change);
                click(reg, "cmdAdd");
            });
            expectTold(change, QStringLiteral("this form was open; nothing was saved."));
            click(form, "cmdActivate");
            click(form, "cmdCancel");
        });
        c.EditRecord(5, QStringLiteral("51"), QStringLiteral("88"));
        // The trailing caret picks out the registry form's own store. The activation sent before
        // it is logged as SETREG^42^A with nothing after the letter, and a filter without the
        // caret would count it as well.
        const QStringList stored = visit.deletedEntries.filter(QStringLiteral("SETREG^42^A^"));
        EXPECT_EQ(stored.size(), change == None ? 1 : 0);
        EXPECT_EQ(visit.deletedEntries.filter(QStringLiteral("^43")), QStringList());
        // The asthma form shows its own patient's registry again, whoever the host holds.
        for (const QString &asked : visit.argumentsOf(QStringLiteral("TAVVAST GETREG")))
            EXPECT_EQ(asked, QStringLiteral("42"));
        restore();
        c.Terminate();
    }
}

TEST_F(PersonalHealthKeptContext, TheVisitChosenToAddARecordIsKeptButAnotherPatientOpensNothing)
{
    Ctrl &c = makeControl();
    // The visit is changed while the command itself asks for one, so the change is the answer it
    // wanted: the form opens for 124 and stores that. A patient changed in the same place is no
    // such answer and ends the command.
    host.encounter()->duringPrepare([&] { host.changeVisit(124); }, 44);
    prompts.onForm(QStringLiteral("frmTxc"), [](QDialog &form) {
        child<QRadioButton>(form, "opt(1)")->setChecked(true);
        click(form, "cmdAdd");
    });
    c.EditRecord(6);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVTXC SET")), QStringList{"^124^M^12/15/2026^9"});

    host.encounter()->duringPrepare([&] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); }, 44);
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT while the visit was being chosen; no form was opened."));
    c.EditRecord(6);
    // Still the one store of the first half; the command stopped by the patient change added none.
    EXPECT_EQ(calls("TAVVTXC SET"), 1);
}

// Each record form's store fails in turn: an error reply without a message, and a call the
// server ran whose reply was lost, the record then read back (stored, not stored, unreadable).
// The user is told what stands; only a record found not stored keeps its form open, so the
// second OK stores it once; a form that closed on a lost reply has the list read again.
TEST_F(PersonalHealthKeptContext, EachFormsStoreWhoseReplyIsLostSaysWhatStandsAndIsNeverStoredTwice)
{
    using Record = zv::testkit::PersonalHistoryAnswers;
    using Fill = std::function<void(QDialog &)>;
    const struct
    {
        const char *form;
        int type;
        const char *key;
        const char *visit;
        const char *nameSpace;
        const char *what;    // the words for the record
        const char *command; // the words of an error reply without a message
        Fill fill;           // changes an entry; OK is pressed after it
        const char *okButton;
    } forms[] = {
        {"frmRepHist", 1, "", "", "TAVREP", "the reproductive history", "The reproductive history",
         [](QDialog &f) { child<QLineEdit>(f, "txNumRH(0)")->setText(QStringLiteral("3")); }, "cmdAdd"},
        {"frmInf", 2, "", "", "TAVVIF", "the infant feeding record", "The infant feeding record",
         [](QDialog &f) { child<QListWidget>(f, "lstINF")->item(0)->setCheckState(Qt::Checked); }, "cmdAdd"},
        {"frmPediatric", 3, "42", "", "TAVBMSR", "the birth measurement record", "The birth measurement record",
         [](QDialog &f) { child<QLineEdit>(f, "txt(1)")->setText(QStringLiteral("2")); }, "cmdAdd"},
        {"frmElder", 4, "", "", "TAVVELD", "the functional status record", "The functional status record", [](QDialog &) {},
         "cmdAdd"},
        {"frmAsthma", 5, "51", "88", "TAVVAST", "the asthma record", "The asthma record",
         [](QDialog &f) { child<QComboBox>(f, "cboSeverity")->setCurrentIndex(2); }, "cmdAdd"},
        {"frmTxc", 6, "", "", "TAVVTXC", "the treatment contract", "The treatment contract",
         [](QDialog &f) { child<QRadioButton>(f, "opt(0)")->setChecked(true); }, "cmdAdd"},
        {"frmRefusal", 7, "71", "", "TAVREF", "the refusal of MAMMOGRAM", "The refusal",
         [](QDialog &f) { child<QPlainTextEdit>(f, "txtRefComment")->setPlainText(QStringLiteral("Not this year")); }, "cmdOK"},
    };
    enum Outcome { RefusedBare, Stored, NotStored, Unreadable };
    // The first and third outcomes leave nothing on the server and keep the form, so pressing OK
    // again is right. After the second and fourth a further OK could store the record twice, so
    // the form has to close.
    const struct
    {
        const char *name;
        Outcome outcome;
        const char *told; // %1 the record's words, %2 the command's
        bool stays;
    } outcomes[] = {
        {"an error reply without a message", RefusedBare, "%2 was refused by the server (error 1), which gave no reason.", true},
        {"lost and stored", Stored, "The server did not answer, but %1 is on file.", false},
        {"lost and not stored", NotStored, "The server did not answer, and %1 is not on file: nothing was stored.", true},
        {"lost and unreadable", Unreadable, "it cannot be told whether %1 was stored.", false},
    };
    // An infant feeding record of another visit: a new one on visit 123 is told from it.
    server.infantFeeding = {Record::record({{1, "31"}, {3, "3241201|99"}, {4, "BREAST"}}, 4)};
    // The store call writes into the server's lists, so each case gets them back from this copy.
    // Otherwise a record stored in one case would be found on file in the next and the outcome
    // would be misread.
    const Record saved = server;
    for (const auto &f : forms) {
        for (const auto &o : outcomes) {
            SCOPED_TRACE(std::string(f.form) + ", " + o.name);
            server.reproductive = saved.reproductive;
            server.birthMeasurements = saved.birthMeasurements;
            server.infantFeeding = saved.infantFeeding;
            server.functionalStatus = saved.functionalStatus;
            server.asthma = saved.asthma;
            server.contracts = saved.contracts;
            server.refusals = saved.refusals;
            Ctrl &c = makeControl();
            visit.clearLog();
            prompts.clearShown();
            const QString set = QString::fromLatin1(f.nameSpace) + QStringLiteral(" SET");
            const QString get = QString::fromLatin1(f.nameSpace) + QStringLiteral(" GET");
            int stores = 0;
            // The server holds what it ran, as it was sent.
            visit.on(set, [&](const zv::testkit::FakeCall &call) {
                ++stores;
                // The bare refusal returns before anything is stored. For NotStored the first call
                // is answered with 1 but keeps nothing, and as that reply is lost, the form can
                // find this out by reading back alone. A second call stores in both cases.
                if (stores == 1 && o.outcome == RefusedBare)
                    return FakeReply::text(QStringLiteral("-1"));
                if (stores > 1 || o.outcome != NotStored)
                    server.store(QString::fromLatin1(f.nameSpace), zv::testkit::VisitFixture::argumentText(call.params));
                return FakeReply::text(QStringLiteral("1"));
            });
            // The handler still runs, but its answer does not arrive. One reply is lost this way:
            // the second OK of the NotStored case gets its answer, and the form closes.
            if (o.outcome != RefusedBare)
                session().loseReplies(set);
            prompts.answer(ui::IDOK, QString::fromLatin1(o.told)
                                         .replace(QStringLiteral("%1"), QLatin1String(f.what))
                                         .replace(QStringLiteral("%2"), QLatin1String(f.command)));
            bool stayed = false;
            prompts.onForm(QString::fromLatin1(f.form), [&](QDialog &form) {
                f.fill(form);
                // Set once the form has loaded, so the GET that fails is the read-back after the
                // lost reply and not the form's own load.
                if (o.outcome == Unreadable)
                    visit.answerNth(get, 1, FakeReply::failure(QStringLiteral("down")));
                click(form, f.okButton);
                stayed = form.isVisible();
                // One message per failure: a missing reply may not be reported once by the call
                // and again by the form.
                EXPECT_EQ(prompts.messages().size(), 1);
                if (stayed)
                    click(form, f.okButton); // the server back: stored once
                EXPECT_FALSE(form.isVisible());
            });
            c.EditRecord(f.type, QString::fromLatin1(f.key), QString::fromLatin1(f.visit));
            EXPECT_EQ(stayed, o.stays);
            EXPECT_EQ(stores, o.stays ? 2 : 1);
            // A form closed on a lost reply: the list is read again.
            const bool reloads = o.outcome == Stored || o.outcome == Unreadable;
            // The list is read with 42^^1, and the history's GET serves as the sign for all seven
            // forms because one list holds all the kinds. The clearLog after makeControl keeps the
            // first load out of the count. After an ordinary reply the form asks for no reload, so
            // 0 is expected.
            EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP GET")).count(QStringLiteral("42^^1")), reloads ? 1 : 0);
            c.Terminate();
        }
    }
}

// A store whose reply goes with the connection (No to reconnecting) cannot be looked for: the
// form stays open with its entries, its box offering the sign-on. Signed on from the box, the
// record is looked for at once; left signed off, the next OK says so again and sends nothing,
// and once connected it looks first. Found on file, the form closes: the record stored once.
TEST_F(PersonalHealthKeptContext, AStoreLostWithTheConnectionKeepsItsFormAndIsLookedForBeforeAnythingIsSent)
{
    using Fill = std::function<void(QDialog &)>;
    const struct
    {
        const char *form;
        int type;
        const char *key;
        const char *nameSpace;
        const char *what;
        Fill fill;
        const char *okButton;
    } forms[] = {
        {"frmElder", 4, "", "TAVVELD", "the functional status record", [](QDialog &) {}, "cmdAdd"},
        {"frmTxc", 6, "", "TAVVTXC", "the treatment contract",
         [](QDialog &f) { child<QRadioButton>(f, "opt(0)")->setChecked(true); }, "cmdAdd"},
        {"frmRefusal", 7, "71", "TAVREF", "the refusal of MAMMOGRAM",
         [](QDialog &f) { child<QPlainTextEdit>(f, "txtRefComment")->setPlainText(QStringLiteral("Not this year")); }, "cmdOK"},
    };
    const zv::testkit::PersonalHistoryAnswers saved = server;
    // From here a lost reply also ends the connection, so the read-back cannot follow at once as
    // it does when just the reply is missing.
    session().setConnectionGoesWithLostReply(true);
    for (const auto &f : forms) {
        for (const bool signOn : {false, true}) {
            SCOPED_TRACE(std::string(f.form) + (signOn ? ", signed on from the box" : ", left signed off"));
            server.functionalStatus = saved.functionalStatus;
            server.contracts = saved.contracts;
            server.refusals = saved.refusals;
            session().setConnectionState(1);
            // Lends the session a sign-on for the box to use and counts the uses. It lives for one
            // case, so the count checked at the end belongs to that case alone.
            const zv::testkit::LentSignOn lent(session());
            Ctrl &c = makeControl();
            visit.clearLog();
            prompts.clearShown();
            const QString set = QString::fromLatin1(f.nameSpace) + QStringLiteral(" SET");
            int stores = 0;
            visit.on(set, [&](const zv::testkit::FakeCall &call) {
                ++stores;
                server.store(QString::fromLatin1(f.nameSpace), zv::testkit::VisitFixture::argumentText(call.params));
                return FakeReply::text(QStringLiteral("1"));
            });
            session().loseReplies(set);
            const QString untold = QStringLiteral("it cannot be told now whether ") + QString::fromLatin1(f.what)
                + QStringLiteral(" was stored. The form stays open with your entries");
            // Retry signs on and has the record looked for; Cancel leaves the form as it is.
            // Cancel is queued twice because an OK pressed while still signed off has to raise the
            // same box again.
            prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL, untold, modShared::LostReplyTitle());
            if (!signOn)
                prompts.answer(ui::IDCANCEL, untold, modShared::LostReplyTitle());
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but ") + QString::fromLatin1(f.what)
                                         + QStringLiteral(" is on file."));
            prompts.onForm(QString::fromLatin1(f.form), [&](QDialog &form) {
                f.fill(form);
                click(form, f.okButton);
                if (!signOn) {
                    EXPECT_TRUE(form.isVisible());
                    click(form, f.okButton); // still signed off: told again, nothing sent
                    EXPECT_TRUE(form.isVisible());
                    // The connection is back without the box having been used, so the third OK has
                    // to look before it stores. It finds the record, says so and closes the form,
                    // which keeps stores at 1 after three presses.
                    session().setConnectionState(1);
                    click(form, f.okButton);
                }
                EXPECT_FALSE(form.isVisible());
            });
            c.EditRecord(f.type, QString::fromLatin1(f.key), QString());
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            EXPECT_EQ(stores, 1);
            EXPECT_EQ(lent.signs(), signOn ? 1 : 0);
            c.Terminate();
        }
    }
    session().setConnectionGoesWithLostReply(false);
    session().setConnectionState(1);
}

// An asthma record's delete: the registry step and the delete each fail in turn, their replies
// lost too. The user hears what stands; a delete tried again never inactivates the patient a
// second time once that went through.
TEST_F(PersonalHealthKeptContext, AnAsthmaDeleteWhoseStepsFailSaysWhatStandsAndARetrySkipsTheRegistry)
{
    const QString active = QStringLiteral("42^ACTIVE|A^^^^");
    const QString inactive = QStringLiteral("42^INACTIVE|I^^^^");
    const QString deleteQuestion = QStringLiteral("Are you sure you want to delete the selected Asthma Status record?");
    const QString registryQuestion = QStringLiteral("Do you wish to inactivate this patient from the asthma registry?");
    // The sent list is the log of the first try in order, and told is what follows the two
    // questions. retryAsksRegistry is false once the inactivation is known to have taken, by its
    // reply or by reading back, and true when it failed or was found missing.
    const struct
    {
        const char *name;
        FailingStep step;
        bool registryTakes; // a lost inactivation went through
        bool deleteTakes;   // a lost delete went through
        QStringList told;   // after the two questions
        QStringList sent;   // registry changes and deletes, first try
        bool retryAsksRegistry;
    } rows[] = {
        {"registry, no reply", {"TAVVAST SETREG", true}, false, false, {"TAVVAST SETREG"}, {}, true},
        {"registry, error reply", {"TAVVAST SETREG", false}, false, false, {"The visit is locked"}, {}, true},
        {"registry lost, it went", FailingStep::lostReply("TAVVAST SETREG"), true, true,
         {"but the patient's Inactive status in the asthma registry is on file."}, {"TAVVAST SETREG^42^I", "TAVVAST^51"}, false},
        {"registry lost, it did not", FailingStep::lostReply("TAVVAST SETREG"), false, false,
         {"the patient's Inactive status in the asthma registry is not on file: nothing was stored. You can save it again. The "
          "Asthma Status record was not deleted."},
         {"TAVVAST SETREG^42^I"}, true},
        {"delete, no reply", {"TAVVAST DEL", true}, true, false,
         {"TAVVAST DEL", "The patient is inactive in the asthma registry now, but the Asthma Status record could not be deleted"},
         {"TAVVAST SETREG^42^I"}, false},
        {"delete, error reply", {"TAVVAST DEL", false}, true, false,
         {"The visit is locked", "The patient is inactive in the asthma registry now, but the Asthma Status record could not"},
         {"TAVVAST SETREG^42^I"}, false},
        {"delete lost, it went", FailingStep::lostReply("TAVVAST DEL"), true, true,
         {"The patient is inactive in the asthma registry now. The server did not answer, but the Asthma Status record was deleted."},
         {"TAVVAST SETREG^42^I", "TAVVAST^51"}, false},
        {"delete lost, it did not", FailingStep::lostReply("TAVVAST DEL"), true, false,
         {"The patient is inactive in the asthma registry now. The server did not answer, and the Asthma Status record is still on "
          "file: it was not deleted."},
         {"TAVVAST SETREG^42^I", "TAVVAST^51"}, false},
    };
    const QStringList asthma = server.asthma;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.asthma = asthma;
        server.registryStatus = active;
        Ctrl &c = makeControl();
        visit.deletedEntries.clear();
        // The server's own effects: the registry status and the record.
        visit.on(QStringLiteral("TAVVAST SETREG"), [&](const zv::testkit::FakeCall &call) {
            visit.deletedEntries << QStringLiteral("TAVVAST SETREG^") + zv::testkit::VisitFixture::argumentText(call.params);
            // The call is logged either way, but for a lost step the status changes just when the
            // row says that it went through. In rows without a lost step the change takes effect
            // whenever this handler is reached.
            if (!row.step.lost || row.registryTakes)
                server.registryStatus = inactive;
            return FakeReply::text(QStringLiteral("1"));
        });
        visit.on(QStringLiteral("TAVVAST DEL"), [&](const zv::testkit::FakeCall &call) {
            visit.deletedEntries << QStringLiteral("TAVVAST^") + zv::testkit::VisitFixture::argumentText(call.params);
            if (!row.step.lost || row.deleteTakes)
                server.asthma.removeFirst();
            return FakeReply::text(QStringLiteral("1"));
        });
        // Installed after the two handlers so that the row's failure takes precedence over them. A
        // step that fails outright leaves no entry in sent, while a lost one does: the server ran
        // it, and just the answer went missing.
        row.step.install(visit);
        prompts.answer(ui::IDYES, deleteQuestion);
        prompts.answer(ui::IDYES, registryQuestion);
        answerTold(prompts, row.told);
        prompts.clearShown();
        c.fgData->setRow(rowOf("AS^51"));
        c.cmd[2]->click();
        // Two questions and the row's own messages, no more. A failure reported twice would raise
        // the count even if each text had been expected.
        EXPECT_EQ(prompts.messages().size(), 2 + row.told.size());
        EXPECT_EQ(visit.deletedEntries, row.sent);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // Tried again with the server back (when the record is still there): the registry
        // step that went through is neither asked nor sent again.
        const int row51 = rowOf("AS^51");
        // A retry makes sense while the server still holds record 51. After a delete that went
        // through, its reply lost or not, there is nothing left to try again.
        const bool kept = std::any_of(server.asthma.cbegin(), server.asthma.cend(),
                                      [](const QString &r) { return r.startsWith(QStringLiteral("51^")); });
        if (row51 > 0 && kept) {
            // Plain handlers take the place of the failing step, so the retry runs against a
            // server that does its work and answers.
            visit.on(QStringLiteral("TAVVAST SETREG"), [&](const zv::testkit::FakeCall &call) {
                visit.deletedEntries << QStringLiteral("TAVVAST SETREG^") + zv::testkit::VisitFixture::argumentText(call.params);
                return FakeReply::text(QStringLiteral("1"));
            });
            visit.on(QStringLiteral("TAVVAST DEL"), [&](const zv::testkit::FakeCall &call) {
                visit.deletedEntries << QStringLiteral("TAVVAST^") + zv::testkit::VisitFixture::argumentText(call.params);
                return FakeReply::text(QStringLiteral("1"));
            });
            visit.deletedEntries.clear();
            prompts.clearShown();
            prompts.answer(ui::IDYES, deleteQuestion);
            if (row.retryAsksRegistry)
                prompts.answer(ui::IDYES, registryQuestion);
            c.fgData->setRow(row51);
            c.cmd[2]->click();
            // Take the row whose delete was lost and did not go through: the first try sent both
            // steps, so the retry sends TAVVAST^51 alone and the count is 0. Where the registry
            // step had not taken, the retry sends both, the delete last.
            EXPECT_EQ(visit.deletedEntries.count(QStringLiteral("TAVVAST SETREG^42^I")), row.retryAsksRegistry ? 1 : 0);
            EXPECT_EQ(visit.deletedEntries.last(), QStringLiteral("TAVVAST^51"));
        }
        c.Terminate();
    }
}

// A record's delete refused with no message still names what was not deleted.
TEST_F(PersonalHealthKeptContext, ADeleteRefusedWithoutAMessageNamesTheRecord)
{
    Ctrl &c = makeControl();
    // A bare -1 is an error number with no text after it. The message has to name the kind of
    // record itself and shows the number as error 1.
    server.deleteReply = QStringLiteral("-1");
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Tx Contract record?"));
    prompts.answer(ui::IDOK, QStringLiteral("The deletion of the Tx Contract record was refused by the server (error 1), which gave "
                                            "no reason. Nothing was changed."));
    c.fgData->setRow(rowOf("TXC^61"));
    c.cmd[2]->click();
    // The refused call is in the log as well: it was sent once and not repeated.
    EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVTXC^61"});
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// A record opened and stored as it was loaded, its reply lost: the record read back holds
// every field sent, so it is on file, and nothing is sent again. An entry form opened from the
// functional status view passes its lost reply on: the control reads its list again.
TEST_F(PersonalHealthKeptContext, AnUnchangedRecordOrOneStoredFromTheViewSaysWhatStandsAfterALostReply)
{
    Ctrl &c = makeControl();
    visit.clearLog();
    // Takes the record as it was sent and answers with its number, 51, but loseReplies keeps that
    // answer from the form. The form has to find the record by reading it back.
    visit.on(QStringLiteral("TAVVAST SET"), [this](const zv::testkit::FakeCall &call) {
        server.store(QStringLiteral("TAVVAST"), zv::testkit::VisitFixture::argumentText(call.params));
        return FakeReply::text(QStringLiteral("51"));
    });
    session().loseReplies(QStringLiteral("TAVVAST SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the asthma record is on file."));
    prompts.onForm(QStringLiteral("frmAsthma"), [](QDialog &form) { click(form, "cmdAdd"); });
    c.EditRecord(5, QStringLiteral("51"), QStringLiteral("88"));
    EXPECT_EQ(calls("TAVVAST SET"), 1);
    // The form's load, then the read-back: what the server holds is read, not remembered.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST GET")).count(QStringLiteral("^51")), 2);

    visit.clearLog();
    visit.on(QStringLiteral("TAVVELD SET"), [this](const zv::testkit::FakeCall &call) {
        server.store(QStringLiteral("TAVVELD"), zv::testkit::VisitFixture::argumentText(call.params));
        return FakeReply::text(QStringLiteral("41"));
    });
    session().loseReplies(QStringLiteral("TAVVELD SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the functional status record is on file."));
    // The entry form opens from inside the view, so its handler is registered while the view is
    // running. The choice made in cbo(1) is the change that the grid row has to show at the end.
    prompts.onForm(QStringLiteral("frmElderView"), [this](QDialog &view) {
        prompts.onForm(QStringLiteral("frmElder"), [](QDialog &entry) {
            child<QComboBox>(entry, "cbo(1)")->setCurrentIndex(1);
            click(entry, "cmdAdd");
        });
        click(view, "cmdEdit");
    });
    c.EditRecord(4, QStringLiteral("41"), QStringLiteral("99"));
    EXPECT_EQ(calls("TAVVELD SET"), 1);
    // The log was cleared after the control's first load, so this one read of the list is due to
    // the lost reply, passed from the entry form through the view to the control.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP GET")).count(QStringLiteral("42^^1")), 1);
    // The new text in the row proves that the list was read after the store and not before it.
    EXPECT_TRUE(rowTexts(rowOf("FS^41")).join(u'|').contains(QStringLiteral("Bathing=Needs Help")));
}

// The registry changed from the asthma form goes to the server at once: when another patient
// stops the record's OK, the user hears that the change stands, not that nothing was saved.
TEST_F(PersonalHealthKeptContext, AnAsthmaRecordStoppedAfterItsRegistryChangeSaysTheChangeStands)
{
    Ctrl &c = makeControl();
    visit.clearLog();
    prompts.onForm(QStringLiteral("frmAsthma"), [this](QDialog &form) {
        prompts.answer(ui::IDYES, QStringLiteral("activate this patient in the asthma registry?"));
        prompts.onForm(QStringLiteral("frmAsthmaReg"), [](QDialog &reg) { click(reg, "cmdCancel"); });
        click(form, "cmdActivate");
        // The patient changes after the activation has been sent and before the record's OK. The
        // usual words that nothing was saved would be untrue here, because 42^A has already gone
        // to the registry.
        commit(Patient);
        click(form, "cmdAdd");
    });
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT while this form was open; the asthma record was "
                                            "not saved, but the registry change made here stands."));
    c.EditRecord(5, QStringLiteral("51"), QStringLiteral("88"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SETREG")), QStringList{"42^A"});
    // The registry change stands alone: the record's own store must not follow it, whichever
    // patient the host holds.
    EXPECT_EQ(calls("TAVVAST SET"), 0);
    restore();
    c.Terminate();
}

// Another patient committed while the registry step of an asthma delete runs: the record is
// not deleted, and the user hears that the inactivation stands.
TEST_F(PersonalHealthKeptContext, AnAsthmaDeleteStoppedAfterItsRegistryStepSaysTheInactivationStands)
{
    Ctrl &c = makeControl();
    visit.deletedEntries.clear();
    visit.on(QStringLiteral("TAVVAST SETREG"), [this](const zv::testkit::FakeCall &) {
        // The change happens inside the registry call, after the questions have been answered and
        // whatever was checked then. The patient has to be compared again between the two steps,
        // or the delete would go out with the host on 43.
        commit(Patient);
        return FakeReply::text(QStringLiteral("1"));
    });
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"));
    // The inactivation stands for the patient the delete began with, named.
    prompts.answer(ui::IDOK, QStringLiteral("The patient's Inactive status in the asthma registry is on file for FIRST,PATIENT; the "
                                            "patient is now SECOND,PATIENT. The Asthma Status record was not deleted: the patient "
                                            "changed before it was sent."));
    c.fgData->setRow(rowOf("AS^51"));
    c.cmd[2]->click();
    EXPECT_EQ(calls("TAVVAST DEL"), 0);
    restore();
    c.Terminate();
}

// The host commits another patient while a lost store or delete runs (as behind the reconnect
// question) or behind the box telling what the read-back found: the words name what the
// server holds for the patient the command began with, and nothing says it was not saved.
TEST_F(PersonalHealthKeptContext, APatientChangeBehindALostStoreOrDeleteNamesWhatTheServerHolds)
{
    // The moment of the change decides the wording. Behind the call it is known when the message
    // is put together, so both patients are named. Behind the box it comes after the text was
    // written, and the plain sentence stands with no second message after it.
    const struct
    {
        const char *name;
        bool deletes;
        bool duringCall;
        const char *told;
    } rows[] = {
        {"a store, behind the call", false, true,
         "The server did not answer, but the treatment contract is on file for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a store, behind the box", false, false, "The server did not answer, but the treatment contract is on file."},
        {"a delete, behind the call", true, true,
         "The server did not answer, but the Tx Contract record was deleted for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a delete, behind the box", true, false, "The server did not answer, but the Tx Contract record was deleted."},
    };
    const QStringList contracts = server.contracts;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.contracts = contracts;
        Ctrl &c = makeControl();
        visit.clearLog();
        prompts.clearShown();
        const QString rpc = row.deletes ? QStringLiteral("TAVVTXC DEL") : QStringLiteral("TAVVTXC SET");
        visit.on(rpc, [&](const zv::testkit::FakeCall &call) {
            const QString argument = zv::testkit::VisitFixture::argumentText(call.params);
            // The argument is the record number, and the caret added to it keeps 61 from also
            // matching a record such as 610.
            if (row.deletes)
                server.contracts.removeIf([&](const QString &r) { return r.startsWith(argument + QLatin1Char('^')); });
            else
                server.store(QStringLiteral("TAVVTXC"), argument);
            if (row.duringCall)
                commit(Patient);
            return FakeReply::text(QStringLiteral("1"));
        });
        session().loseReplies(rpc);
        if (row.deletes)
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Tx Contract record?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        // Ties the change to the answer just queued, so that it takes place while that box is
        // open.
        if (!row.duringCall)
            prompts.during([&] { commit(Patient); });
        if (row.deletes) {
            c.fgData->setRow(rowOf("TXC^61"));
            c.cmd[2]->click();
        } else {
            prompts.onForm(QStringLiteral("frmTxc"), [](QDialog &form) {
                child<QRadioButton>(form, "opt(1)")->setChecked(true);
                click(form, "cmdAdd");
                EXPECT_FALSE(form.isVisible());
            });
            c.EditRecord(6);
        }
        // A delete shows its question and the result, a store the result alone. A further box
        // about the changed patient would raise the number.
        EXPECT_EQ(prompts.messages().size(), row.deletes ? 2 : 1) << prompts.messages().join(u'|').toStdString();
        // Sent once: neither the lost reply nor the change of patient may lead to a repeat.
        EXPECT_EQ(visit.countOf(rpc), 1);
        // The read-back asked for the first patient's records.
        EXPECT_FALSE(visit.argumentsOf(QStringLiteral("TAVVTXC GET")).filter(QStringLiteral("42")).isEmpty());
        restore();
        c.Terminate();
    }
}

// An asthma delete whose registry step cannot be told: its reply lost and the read-back lost
// too (two replies lost in a row), or the session gone. The box names the record's delete as
// not sent; the next delete reads the registry first and sends only the delete once the
// inactivation is found, or both when it is found not to have taken.
TEST_F(PersonalHealthKeptContext, AnAsthmaDeleteWhoseRegistryStepCannotBeToldNamesTheDeleteAndSendsOnlyWhatIsMissing)
{
    const QString inactive = QStringLiteral("42^INACTIVE|I^^^^");
    // The gone flag picks how the read-back fails: with the session gone it cannot be made,
    // otherwise GETREG runs and its reply is lost as well. The message is the same in all three
    // rows, because at that point the command cannot know whether the inactivation took.
    const struct
    {
        const char *name;
        bool gone;       // the session is gone after the lost reply, else the read-back is lost too
        bool registryTook;
        const char *told;
    } rows[] = {
        {"two replies lost, it took", false, true, "Not sent until that is known: the deletion of the Asthma Status record."},
        {"two replies lost, it did not", false, false, "Not sent until that is known: the deletion of the Asthma Status record."},
        {"the session gone, it took", true, true, "Not sent until that is known: the deletion of the Asthma Status record."},
    };
    const QStringList asthma = server.asthma;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.asthma = asthma;
        server.registryStatus = QStringLiteral("42^ACTIVE|A^^^^");
        session().setConnectionState(1);
        Ctrl &c = makeControl();
        visit.deletedEntries.clear();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVAST SETREG"), [&](const zv::testkit::FakeCall &call) {
            visit.deletedEntries << QStringLiteral("TAVVAST SETREG^") + zv::testkit::VisitFixture::argumentText(call.params);
            if (row.registryTook)
                server.registryStatus = inactive;
            // The status is changed before the connection drops, as when a server finishes its
            // work and the answer has no way back.
            if (row.gone)
                session().setConnectionState(0);
            return FakeReply::text(QStringLiteral("1"));
        });
        session().loseReplies(QStringLiteral("TAVVAST SETREG"));
        if (!row.gone)
            session().loseReplies(QStringLiteral("TAVVAST GETREG"));
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
        prompts.answer(ui::IDYES, QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        c.fgData->setRow(rowOf("AS^51"));
        c.cmd[2]->click();
        // The delete has to wait. Sent with the registry step undecided, it could remove the
        // record while the patient stays active in the registry.
        EXPECT_EQ(visit.deletedEntries, QStringList{"TAVVAST SETREG^42^I"});
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // Signed on again (or the server back): the delete looks at the registry first and
        // sends only what is missing.
        session().setConnectionState(1);
        visit.deletedEntries.clear();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
        // When the registry already shows the patient as inactive the question is not put again;
        // when it still shows active, the command asks both questions as on a first try.
        if (!row.registryTook)
            prompts.answer(ui::IDYES, QStringLiteral("Do you wish to inactivate this patient from the asthma registry?"));
        c.fgData->setRow(rowOf("AS^51"));
        c.cmd[2]->click();
        // One entry when the inactivation took, both in their usual order when it did not, so an
        // inactivation that took is not sent a second time.
        const QStringList missing = row.registryTook ? QStringList{"TAVVAST^51"} : QStringList{"TAVVAST SETREG^42^I", "TAVVAST^51"};
        EXPECT_EQ(visit.deletedEntries, missing);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        c.Terminate();
    }
}
