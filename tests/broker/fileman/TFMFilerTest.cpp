/*
 * Runs the filer against the loopback server, from edited controls through the DDR FILER call to
 * the stored record. The fixture ties two edits and a memo to one gets and one filer; leaving a
 * changed control puts it into ChangedControls, and FileData sends what is listed there. A
 * successful filing empties that list and a failed one keeps it, which the retry tests build on.
 * The last test covers the check for required values and its problem window.
 */
#include "broker/fileman/TFMFiler.h"

#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValidator.h"
#include "broker/fileman/TfrmDataProblemList.h"
#include "tests/broker/fileman/FileManFixture.h"

#include <QListWidget>
#include <QTabWidget>

namespace zv::fmtest {
namespace {

class TFMFilerTest : public FileManTest
{
protected:
    void SetUp() override
    {
        FileManTest::SetUp();
        // The broker exists only once the base SetUp has run.
        for (TFMAccess *c : std::initializer_list<TFMAccess *>{gets, validator, filer})
            c->RPCBroker = broker.get();
        // The controls get no file number of their own; the 19930.2 in the filed entries comes by
        // way of the gets.
        gets->FileNumber = kFile;
        bind(name, QStringLiteral(".01"));
        name->FMRequired = true;
        bind(count, QStringLiteral("1"));
        notes->FMField = QStringLiteral("99");
        // Keeps line breaks as they are, so "one\ntwo" reads back unchanged instead of being
        // joined into "one two".
        notes->FMMemoStyle = msByLines;
        notes->FMCtrlOptions = coValOnExit;
        notes->SetFMGets(gets);
        notes->SetFMFiler(filer);
        filer->OnChangedList = [this](TFMFiler *) { ++changedListEvents; };
    }

    // Ties an edit to the shared gets, filer and validator. With coValOnExit a change is handled
    // when the control is left, so a test has to call DoExit before filing.
    void bind(TFMEdit *edit, const QString &field)
    {
        edit->FMField = field;
        edit->FMCtrlOptions = coValOnExit;
        edit->SetFMGets(gets);
        edit->SetFMFiler(filer);
        edit->SetFMValidator(validator);
    }

    // Calls the enter and exit steps directly, so neither a visible window nor keyboard focus is
    // needed. The order matters: the edit has to lie between them.
    static void type(TFMEdit *edit, const QString &text)
    {
        edit->DoEnter();
        edit->setText(text);
        edit->DoExit();
    }

    static void type(TFMMemo *memo, const QString &text)
    {
        memo->DoEnter();
        memo->setPlainText(text);
        memo->DoExit();
    }

    QWidget form;
    // The form owns these objects and deletes them. It must stay declared above them, because
    // members are initialised in that order and each constructor here takes its address.
    TFMGets *gets = new TFMGets(&form);
    TFMValidator *validator = new TFMValidator(&form);
    TFMFiler *filer = new TFMFiler(&form);
    TFMEdit *name = new TFMEdit(&form);
    TFMEdit *count = new TFMEdit(&form);
    TFMMemo *notes = new TFMMemo(&form);
    int changedListEvents = 0;
};

TEST_F(TFMFilerTest, AddsANewRecordAndTakesItsNumberFromTheReply)
{
    // The plus sign marks a record still to be created; its number is known only from the filer's
    // reply.
    gets->ResetControls(QStringLiteral("+1,"));
    type(name, QStringLiteral("FOXTROT"));
    type(count, QStringLiteral("7"));
    type(notes, QStringLiteral("one\ntwo"));
    ASSERT_EQ(filer->ChangedControls.size(), 3);
    // Set on purpose for an addition too: the missing third parameter below shows that the flag
    // isn't sent with ADD.
    filer->FilerFlags = ffLock;

    EXPECT_TRUE(filer->FileData());
    EXPECT_EQ(filer->FilerAction, QStringLiteral("AddEntry"));
    // Five records are seeded, so the new one is number 6. DataIENs keeps the 1 of the placeholder
    // "+1,".
    EXPECT_EQ(filer->AddedIEN(), QStringLiteral("6"));
    EXPECT_EQ(filer->DataIENs, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(filer->ChangedControls.isEmpty());
    EXPECT_EQ(storedValue(QStringLiteral("6,"), QStringLiteral(".01")), QStringLiteral("FOXTROT"));
    EXPECT_EQ(storedValue(QStringLiteral("6,"), QStringLiteral("1")), QStringLiteral("7"));

    const auto request = lastRequest(QStringLiteral("DDR FILER"));
    EXPECT_EQ(request.param(1)->literal(), QStringLiteral("ADD"));
    EXPECT_EQ(request.param(3), nullptr); // no lock flag for an addition
    const testkit::RpcParameter *fda = request.param(2);
    ASSERT_NE(fda, nullptr);
    // Entries are numbered in the order the controls were changed: name 1, count 2, notes 3. The
    // notes entry only points to DDRROOT(3), and its text follows line by line, so "two" is under
    // "3","2".
    EXPECT_EQ(fda->value(QStringLiteral("\"1\"")), QStringLiteral("19930.2^.01^+1,^FOXTROT"));
    EXPECT_EQ(fda->value(QStringLiteral("\"3\"")), QStringLiteral("19930.2^99^+1,^DDRROOT(3)"));
    EXPECT_EQ(fda->value(QStringLiteral("\"3\",\"2\"")), QStringLiteral("two"));

    // The same filer edits the new record next: the action follows each filing's lines.
    gets->SetIENS(filer->AddedIEN() + QLatin1Char(','));
    // Loads the controls from record 6, so the next entry carries "6," without a plus sign and the
    // filing becomes an edit.
    gets->FetchData();
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("one\ntwo"));
    type(count, QStringLiteral("8"));
    EXPECT_TRUE(filer->FileData());
    EXPECT_EQ(filer->FilerAction, QStringLiteral("EditEntry"));
    EXPECT_EQ(lastRequest(QStringLiteral("DDR FILER")).param(1)->literal(), QStringLiteral("EDIT"));
    EXPECT_EQ(storedValue(QStringLiteral("6,"), QStringLiteral("1")), QStringLiteral("8"));
    // Five seeded plus one added: the second filing changed record 6 and created nothing.
    EXPECT_EQ(fileman.withStore([](testkit::FileManStore &store) {
        return store.entries(kFile, {})->records.size();
    }), 6u);
}

TEST_F(TFMFilerTest, EditsAnExistingRecordUnderTheLock)
{
    gets->SetIENS(QStringLiteral("4,"));
    gets->FetchData();
    filer->FilerFlags = ffLock;
    type(count, QStringLiteral("44"));
    EXPECT_TRUE(filer->FileData());
    EXPECT_EQ(filer->FilerAction, QStringLiteral("EditEntry"));
    // Only an addition has a new record number.
    EXPECT_EQ(filer->AddedIEN(), QString());
    EXPECT_EQ(storedValue(QStringLiteral("4,"), QStringLiteral("1")), QStringLiteral("44"));
    const auto request = lastRequest(QStringLiteral("DDR FILER"));
    EXPECT_EQ(request.param(1)->literal(), QStringLiteral("EDIT"));
    // Checked first because the next line dereferences it. For an edit, ffLock travels as "K" in
    // the third parameter.
    ASSERT_NE(request.param(3), nullptr);
    EXPECT_EQ(request.param(3)->literal(), QStringLiteral("K"));

    // Nothing changed: nothing to send.
    const int before = server->requestCount('R');
    // Having nothing to file counts as success, and the unchanged count shows that the server
    // wasn't asked.
    EXPECT_TRUE(filer->FileData());
    EXPECT_EQ(server->requestCount('R'), before);
}

TEST_F(TFMFilerTest, AFailedFilingIsReportedAndKeepsTheChangesForAnotherTry)
{
    gets->SetIENS(QStringLiteral("4,"));
    gets->FetchData();
    filer->FilerFlags = ffLock;
    // Makes the server refuse the edit, since the filer asks for a lock that is already held.
    fileman.withStore([](testkit::FileManStore &store) { store.holdLock(kFile, QStringLiteral("4,")); });
    type(count, QStringLiteral("44"));
    // Drops the events caused by typing, so the check at the end counts only those raised by the
    // two filings.
    changedListEvents = 0;

    EXPECT_FALSE(filer->FileData());
    ASSERT_EQ(filer->Errors.size(), 1u);
    EXPECT_EQ(filer->Errors[0].ErrorNumber, QStringLiteral("110"));
    EXPECT_EQ(filer->ChangedControls.size(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("44"));
    // Record 4 still has its seeded count of 4, while the control goes on showing the user's 44.
    EXPECT_EQ(storedValue(QStringLiteral("4,"), QStringLiteral("1")), QStringLiteral("4"));

    // The second try files what the first could not; it is no silent "nothing to do".
    fileman.withStore([](testkit::FileManStore &store) { store.releaseLock(kFile, QStringLiteral("4,")); });
    // Nothing is typed again: the control still listed in ChangedControls is enough for the second
    // call.
    EXPECT_TRUE(filer->FileData());
    EXPECT_EQ(storedValue(QStringLiteral("4,"), QStringLiteral("1")), QStringLiteral("44"));
    EXPECT_TRUE(filer->ChangedControls.isEmpty());
    EXPECT_GT(changedListEvents, 0);
}

TEST_F(TFMFilerTest, AReplyWithoutAnErrorIsFiledWithOrWithoutADataPart)
{
    const struct
    {
        const char *name;
        QStringList reply;
    } rows[] = {
        {"empty reply", {}},
        {"data marker only", {QStringLiteral("[Data]")}},
        {"messages only", {QStringLiteral("[BEGIN_diMSGS]"), QStringLiteral("Record locked briefly."),
                           QStringLiteral("[END_diMSGS]")}},
    };
    gets->SetIENS(QStringLiteral("4,"));
    gets->FetchData();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the module's answer to this procedure, so the store stays as it is and only the
        // reading of the reply is tested. The handler holds its own copy of the lines, as it stays
        // installed after this pass.
        server->setHandler(QStringLiteral("DDR FILER"), [reply = row.reply](const testkit::RpcContext &) {
            return testkit::RpcReply::lines(reply);
        });
        type(count, QStringLiteral("44"));
        ASSERT_EQ(filer->ChangedControls.size(), 1);
        EXPECT_TRUE(filer->FileData());
        EXPECT_TRUE(filer->Errors.empty());
        EXPECT_TRUE(filer->ChangedControls.isEmpty());
        // Message lines and the bare marker must not be taken for data.
        EXPECT_TRUE(filer->DataLines.isEmpty());
        EXPECT_EQ(lastRequest(QStringLiteral("DDR FILER")).param(2)->value(QStringLiteral("\"1\"")),
                  QStringLiteral("19930.2^1^4,^44"));
        count->setText(QString()); // the next row's typing is a change again
    }
}

TEST_F(TFMFilerTest, AFailedCallStaysAFailureAndKeepsTheChanges)
{
    const struct
    {
        const char *name;
        QStringList reply;
        QString errorNumber;
    } rows[] = {
        {"an error after data", {QStringLiteral("[Data]"), QStringLiteral("[BEGIN_diERRORS]"),
                                 QStringLiteral("110^1^19930.2^4,^^0"), QStringLiteral("The record is locked."),
                                 QStringLiteral("[END_diERRORS]")}, QStringLiteral("110")},
        {"an error part without entries", {QStringLiteral("[BEGIN_diERRORS]"), QStringLiteral("[END_diERRORS]")},
         QString()},
    };
    gets->SetIENS(QStringLiteral("4,"));
    gets->FetchData();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server->setHandler(QStringLiteral("DDR FILER"), [reply = row.reply](const testkit::RpcContext &) {
            return testkit::RpcReply::lines(reply);
        });
        // The failed filing of the previous row left its change pending; without this it would
        // carry over into this row.
        filer->ClearChanges();
        // The edit still shows 44 after the first row, so the second row types 45 to make a real
        // change.
        type(count, QString::fromLatin1(row.errorNumber.isEmpty() ? "45" : "44"));
        EXPECT_FALSE(filer->FileData());
        // An error part without entries still produces one error, with an empty number but some
        // text. The failure can't be lost just because the server gave no details.
        ASSERT_EQ(filer->Errors.size(), 1u);
        EXPECT_EQ(filer->Errors[0].ErrorNumber, row.errorNumber);
        EXPECT_FALSE(filer->Errors[0].ErrorLines.isEmpty());
        EXPECT_EQ(filer->ChangedControls.size(), 1);
    }

    // A call the broker could not complete leaves with its error and keeps the changes too.
    server->setHandler(QStringLiteral("DDR FILER"), [](const testkit::RpcContext &) {
        return testkit::RpcReply::error(12, QStringLiteral("M error at FILE+3^DIE"));
    });
    // The change pending here is the 45 from the last row. The exception has to leave both the
    // list and the control untouched.
    EXPECT_ANY_THROW(filer->FileData());
    EXPECT_EQ(filer->ChangedControls.size(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("45"));
}

TEST_F(TFMFilerTest, ListsRequiredControlsWithoutValueAndFocusesThemOnDoubleClick)
{
    auto *tabs = new QTabWidget(&form);
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    tabs->addTab(page1, QStringLiteral("one"));
    tabs->addTab(page2, QStringLiteral("two"));
    name->setParent(page1);
    auto *hidden = new TFMEdit(page2);
    hidden->FMRequired = true;
    hidden->SetFMFiler(filer);
    gets->ResetControls(QStringLiteral("+1,"));
    filer->FilerOptions = foProcessProblemList;
    name->FMDisplayName = QStringLiteral("Name");
    form.show();

    testkit::ScriptedPrompts prompts;
    // True means that required values are missing, so the result reads the other way round from
    // FileData. With foProcessProblemList set, the problem window opens as well.
    EXPECT_TRUE(filer->CheckRequired());
    ASSERT_EQ(filer->Problems.size(), 2u);
    EXPECT_EQ(filer->Problems[0].first, QStringLiteral("Name"));
    EXPECT_EQ(filer->Problems[1].first, QStringLiteral("<<none defined>>"));
    TfrmDataProblemList *window = filer->ProblemWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Data Problem List"));
    EXPECT_EQ(window->lstProblems->count(), 2);

    window->lstProblems->setCurrentRow(1);
    // Queued before the jump, because the message is shown from inside GoToSelectedProblem.
    prompts.answer(ui::IDOK, QStringLiteral("Cannot set focus to this field"));
    window->GoToSelectedProblem();
    EXPECT_TRUE(prompts.unused().isEmpty());

    window->lstProblems->setCurrentRow(0);
    window->GoToSelectedProblem();
    // Asks the form for its own focus child, which works even when the window isn't active.
    EXPECT_EQ(form.focusWidget(), name);

    // Once every required value is there the window goes.
    name->InternalValue = QStringLiteral("X");
    hidden->InternalValue = QStringLiteral("Y");
    EXPECT_FALSE(filer->CheckRequired());
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace zv::fmtest
