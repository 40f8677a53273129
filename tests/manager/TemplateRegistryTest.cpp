/*
 * Drives the template page of the manager's main window through its own widgets and checks each
 * action on several sides: the templates the server holds, the names the list shows, the boxes the
 * user saw and the calls that were sent. SetUp puts two templates on file, startOnPage signs on
 * and finds the page, and a test then selects a name and clicks. The answers to boxes and dialogs
 * are queued before the click that brings them up. Changes announced by a server event show only
 * once the fake clock has been moved on, while changes the page reads back itself are checked at
 * once. The failure tests run tables of rows and put the server's templates back to a known state
 * at the start of each round.
 */
#include "ManagerFixture.h"

#include "DropFiles.h"
#include "LostReplyFixture.h"

#include "common/session/SignOnOffer.h"
#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrmCopyRename.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace zvManager::test {
namespace {

using zv::ui::IDNO;
using zv::ui::IDOK;
using zv::ui::IDYES;

const QString kClinic = QStringLiteral("%CLINIC");
const QString kWard = QStringLiteral("%WARD 2");
// The uneven spaces and the single quotes are part of the test: a copy has to change the NAME and
// nothing else, so code that parsed the XML and wrote it out afresh would fail the comparison.
const QStringList kClinicLines{QStringLiteral("<?xml version=\"1.0\"?>"),
                               QStringLiteral("<Template NAME=\"%CLINIC\" VERSION=\"3\">"),
                               QStringLiteral("   <Page  Caption='Cover'>  spaced   </Page>"), QStringLiteral("</Template>")};

// Shared state of the tests: the clock and the folder are made anew for each test, before SetUp
// runs, while the page pointer is filled only by startOnPage.
class TemplateRegistryTest : public ManagerTest
{
protected:
    // Both templates are on file before the program starts, so the first load of the list already
    // finds them. An ASSERT that fails here keeps the test body from running.
    void SetUp() override
    {
        ManagerTest::SetUp();
        templates.setTemplate(kClinic, kClinicLines);
        templates.setTemplate(kWard, {QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
        ASSERT_TRUE(folder.isValid());
    }

    // May be called again in the same test after main->close(), as the tests with rounds do. Each
    // call looks the page up again, because the pointer from the round before belongs to the
    // earlier window. Templates and faults that the first load should meet have to be set before
    // it.
    void startOnPage()
    {
        start(hostArguments() << QStringLiteral("-tab=2"));
        ASSERT_TRUE(signedOn());
        frame = main->findChild<TfrTemplateRegistry *>();
        ASSERT_TRUE(frame && frame->isLoaded());
    }

    // Keeps the order of the rows, so a comparison with it checks the sorting as well as the
    // names: %AAA, %CLINIC, %WARD 2.
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < frame->lboxTemplates->count(); ++i)
            names << frame->lboxTemplates->item(i)->text();
        return names;
    }

    // The name has to be in the list exactly once, in the same case. Making the row current also
    // selects it, and that is what enables the buttons, so a test that clicks Delete, Rename or
    // Copy calls this first.
    void select(const QString &name)
    {
        const auto items = frame->lboxTemplates->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        frame->lboxTemplates->setCurrentItem(items.first());
    }

    // The copy or rename dialog: typed keys, then OK.
    void expectNameTyped(const QString &keys, const QString &expectShown = {})
    {
        // Only registers the handler, so it has to be called before the button is clicked. The
        // lambda copies both strings because it runs after this helper has returned. The text is
        // selected first so that the keys replace whatever name the dialog offers instead of being
        // added to it, and the optional second string checks what the field made of the keys.
        prompts.onForm(QStringLiteral("frmCopyRename"), [keys, expectShown](QDialog &form) {
            auto &dialog = static_cast<TfrmCopyRename &>(form);
            dialog.edtTemplate->selectAll();
            QTest::keyClicks(dialog.edtTemplate, keys);
            if (!expectShown.isEmpty())
                EXPECT_EQ(dialog.edtTemplate->text(), expectShown);
            dialog.btnOK->click();
        });
    }

    // The server's change event arrives with the broker's next poll, which the clock brings on.
    // The change event comes with the poller's next Query. One poll interval at a time, so
    // a Query already on its way is never timed out by the fake clock running ahead of it.
    bool waitForList(const QStringList &expected)
    {
        // Returns at the first match, so a list that is already right costs one round. A list that
        // never comes right costs five rounds, 5 x 3500 = 17500 on the fake clock, before the
        // answer is false.
        for (int round = 0; round < 5; ++round) {
            clock.advance(3500);
            if (zv::testkit::waitFor([&] { return listed() == expected; }, 2000))
                return true;
        }
        return false;
    }

    // The file is closed when the QFile goes out of scope, so its bytes are on disk by the time
    // the caller has the path. An existing file of the same name is overwritten, which lets a loop
    // use one name for several contents.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    zv::testkit::FakeClock clock;
    // Deleted with its contents when the test ends, so exported and imported files need no
    // clean-up.
    QTemporaryDir folder;
    // Not owned: it is found inside the main window, is null until startOnPage and is set again by
    // each start.
    TfrTemplateRegistry *frame = nullptr;
};

TEST_F(TemplateRegistryTest, ListsTheTemplatesAndFollowsTheChangeEvent)
{
    startOnPage();
    EXPECT_EQ(listed(), (QStringList{kClinic, kWard}));
    // Nothing is selected after loading, so the buttons that need a name start disabled.
    EXPECT_FALSE(frame->btnDelete->isEnabled());
    EXPECT_FALSE(frame->btnRename->isEnabled());
    select(kWard);
    EXPECT_TRUE(frame->btnRename->isEnabled());
    EXPECT_TRUE(main->mnuFileImport->isVisible());
    EXPECT_TRUE(main->mnuFileExport->isVisible());
    EXPECT_FALSE(main->mnuFileNew->isVisible());

    // Another session adds a template: the server's event brings it in, the selection stays.
    templates.setTemplate(QStringLiteral("%AAA"), {QStringLiteral("<Template NAME=\"%AAA\"/>")});
    ASSERT_EQ(server.postEvent(QStringLiteral("REGISTRY.TEMPLATE"), QString()), 1);
    EXPECT_TRUE(waitForList({QStringLiteral("%AAA"), kClinic, kWard}));
    // The new name sorts first, so %WARD 2 moves from row 1 to row 2. The selection has to be
    // restored by name; restored by row number it would land on %CLINIC.
    EXPECT_EQ(frame->SelectedName(), kWard);
}

// Focus chooses no name; a click on one, or the first Down, chooses it and the buttons follow.
TEST_F(TemplateRegistryTest, FocusChoosesNoNameAndAClickOrTheFirstDownDoes)
{
    startOnPage();
    main->activateWindow();
    // A widget gets its focus event only in an active window, so without this wait the focus check
    // below could pass without testing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frame->lboxTemplates->setFocus(Qt::TabFocusReason);
    // A Qt item view normally makes its first row current when it gains focus with no current row.
    // The page has to prevent that, or tabbing through would look like a choice. With no current
    // row, the first Down then lands on row 0, %CLINIC.
    EXPECT_EQ(frame->lboxTemplates->currentRow(), -1);
    EXPECT_FALSE(frame->btnDelete->isEnabled());
    QTest::keyClick(frame->lboxTemplates, Qt::Key_Down);
    EXPECT_EQ(frame->SelectedName(), kClinic);
    EXPECT_TRUE(frame->btnDelete->isEnabled());
    // Ctrl+click takes the selection away again, and the buttons with it; a click chooses.
    const QRect first = frame->lboxTemplates->visualItemRect(frame->lboxTemplates->item(0));
    // Ctrl+click deselects the row but can leave it current, so SelectedName has to go by the
    // selection and not by the current row. The clicks go to the viewport because visualItemRect
    // gives viewport coordinates.
    QTest::mouseClick(frame->lboxTemplates->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    EXPECT_TRUE(frame->SelectedName().isEmpty());
    EXPECT_FALSE(frame->btnRename->isEnabled());
    QTest::mouseClick(frame->lboxTemplates->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(frame->SelectedName(), kClinic);
    for (QPushButton *button : {frame->btnDelete, frame->btnRename, frame->btnCopy})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

// Every button has its own access key, none of them the menu bar's.
TEST_F(TemplateRegistryTest, EveryButtonHasItsOwnAccessKey)
{
    startOnPage();
    // Collects the keys met so far, so each button is compared with those before it. The letters
    // F, T and H are ruled out apart from that, and duplicateMnemonics then looks at the window as
    // a whole.
    QString keys;
    for (QPushButton *button : {frame->btnDelete, frame->btnRename, frame->btnCopy, frame->btnRefresh, frame->btnDefaults,
                                frame->btnAssoc}) {
        const QChar key = zv::testkit::mnemonicOf(button->text());
        ASSERT_FALSE(key.isNull()) << button->text().toStdString();
        EXPECT_FALSE(keys.contains(key)) << button->text().toStdString();
        EXPECT_FALSE(QStringLiteral("FTH").contains(key)) << button->text().toStdString();
        keys += key;
    }
    EXPECT_TRUE(zv::testkit::duplicateMnemonics(*main).isEmpty()) << zv::testkit::duplicateMnemonics(*main).join(u'\n').toStdString();
    // The key presses the button: Alt+E reads the list again.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Starting the page has already read the list, so the log is emptied to make the one GETIDX
    // counted below the one the key caused.
    server.clearLog();
    QTest::keyClick(main.get(), Qt::Key_E, Qt::AltModifier);
    // A button's access key presses it as a click seen on the screen: a moment later.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return callCount(server, QStringLiteral("XANQMRPC GETIDX")) == 1; }));
}

TEST_F(TemplateRegistryTest, ExportIsOfferedOnlyWithATemplateSelected)
{
    startOnPage();
    QMenu *file = main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    ASSERT_TRUE(file);
    // The menu is not opened: sending its signal is enough, because the page sets the state of
    // Export when the menu is about to show. It has to be sent again after each change of
    // selection or page, or the item keeps its earlier state.
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(main->mnuFileExport->isEnabled());
    select(kClinic);
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(main->mnuFileExport->isEnabled());
    // Another page binds its own items: this page's handler no longer answers.
    main->pgMain->setCurrentIndex(0);
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(main->mnuFileExport->isVisible());
}

TEST_F(TemplateRegistryTest, CopySavesUnderTheNewNameInUpperCase)
{
    startOnPage();
    select(kClinic);
    // The field drops the hyphen and raises the letters, so %new-copy becomes %NEWCOPY before OK
    // is clicked.
    expectNameTyped(QStringLiteral("%new-copy"), QStringLiteral("%NEWCOPY"));
    frame->btnCopy->click();
    ASSERT_TRUE(waitForList({kClinic, QStringLiteral("%NEWCOPY"), kWard}));
    QStringList expected = kClinicLines;
    expected[1] = QStringLiteral("<Template NAME=\"%NEWCOPY\" VERSION=\"3\">");
    EXPECT_EQ(templates.templateLines(QStringLiteral("%NEWCOPY")), expected);
    EXPECT_EQ(templates.templateLines(kClinic), kClinicLines);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TemplateRegistryTest, PastedNamesAreFilteredAsTypedOnesAre)
{
    // The dialog is tested by itself, without a page or a sign-on. Text that arrives by insert()
    // raises no key events, so a filter that watched only the keyboard would let it through.
    TfrmCopyRename dialog;
    // Caret, carriage return, line feed and hyphen are dropped, underscore and space are kept and
    // the letters are raised: %a^b, a line break and c-d_1 2 become %ABCD_1 2.
    dialog.edtTemplate->insert(QStringLiteral("%a^b\r\nc-d_1 2"));
    EXPECT_EQ(dialog.edtTemplate->text(), QStringLiteral("%ABCD_1 2"));
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    dialog.edtTemplate->clear();
    // The field is not empty here, so OK has to look at more than the length of the text: spaces
    // alone are no name.
    dialog.edtTemplate->insert(QStringLiteral("   "));
    EXPECT_FALSE(dialog.btnOK->isEnabled());
}

TEST_F(TemplateRegistryTest, CopyingToANameThatExistsInAnyCaseIsRefused)
{
    startOnPage();
    select(kWard);
    // The name is set in one go and in lower case, while the template on file is %CLINIC, so the
    // test for an existing name must not depend on case.
    prompts.onForm(QStringLiteral("frmCopyRename"), [](QDialog &form) {
        auto &dialog = static_cast<TfrmCopyRename &>(form);
        dialog.edtTemplate->setText(QStringLiteral("%clinic"));
        dialog.btnOK->click();
    });
    prompts.answer(IDOK, QStringLiteral("A template by that name already exists."));
    // Emptied just before the click, so the loop below sees only what the copy sent. No SETTEMPL
    // may be among it: the refusal comes before anything is written, and %CLINIC keeps its lines.
    server.clearLog();
    frame->btnCopy->click();
    for (const auto &logged : server.requests())
        EXPECT_NE(logged.request.rpcName(), QStringLiteral("XANQMCFG SETTEMPL"));
    EXPECT_EQ(templates.templateLines(kClinic), kClinicLines);
}

TEST_F(TemplateRegistryTest, RenameSavesTheNewAndThenDeletesTheOld)
{
    startOnPage();
    select(kWard);
    expectNameTyped(QStringLiteral("%ward 3"));
    frame->btnRename->click();
    ASSERT_TRUE(waitForList({kClinic, QStringLiteral("%WARD 3")}));
    // The name inside the text changes together with the name it is filed under. Were only the
    // second changed, a later export and import would bring the old name back.
    EXPECT_EQ(templates.templateLines(QStringLiteral("%WARD 3")), QStringList{QStringLiteral("<Template NAME=\"%WARD 3\"/>")});
    EXPECT_TRUE(templates.templateLines(kWard).isEmpty());
}

// The defaults that named the template (the system's and a division's) go with it; one that
// cannot be moved keeps the old template on file and is named, whatever the calls answered:
// what the server holds afterwards decides.
TEST_F(TemplateRegistryTest, RenameMovesTheDefaultsThatNamedTheTemplate)
{
    const QString kParameter = QStringLiteral("XANQM DEFAULT TEMPLATE");
    const QString kWard3 = QStringLiteral("%WARD 3");
    const QString north = templates.addItem(QStringLiteral("4"), QStringLiteral("NORTH CLINIC"));
    // A default is held per entity. This builds the division's entity from the number the new
    // entry was given; the system's is plain SYS.
    const QString division = QStringLiteral("DIV.`") + north;
    const QString kMoves = QStringLiteral("XANQMRPC SETPAR");
    const QString kAssociations = QStringLiteral("XANQMCFG TMPLPARX");
    // Each row says which call fails and what must be true afterwards. With the division's move
    // refused, the system's default names %WARD 3, the division's still names %WARD 2, and so
    // %WARD 2 stays on file. With the reply to that same move lost, the read-back finds both
    // moved, no box comes and %WARD 2 is deleted. With the read-back itself refused both have
    // moved, but the page cannot know it and keeps the old template.
    const struct
    {
        const char *name;
        const QString *rpc; // the call that fails, the nth of it: the division's move is the
        int nth;            // first SETPAR (entities sort "DIV" first); TMPLPARX 1 reads the
        std::optional<StepFailure> how; // defaults, 2 reads them back
        bool systemMoved;
        bool divisionMoved;
        const char *told; // a part of the one box; none when both moved
        const char *named; // what the box names as not known to be moved
    } rows[] = {
        {"both moved", &kMoves, 1, std::nullopt, true, true, nullptr, nullptr},
        {"the division's refused", &kMoves, 1, StepFailure::ErrorReply, true, false, "still name %WARD 2",
         "NORTH CLINIC (Division) (The test refuses this call.)"},
        {"the division's refused without a word", &kMoves, 1, StepFailure::WordlessErrorReply, true, false,
         "still name %WARD 2", "NORTH CLINIC (Division) (The server refused to set %WARD 3 as the default template of "
                               "NORTH CLINIC (Division) (XANQMRPC SETPAR, error -1) and gave no reason.)"},
        {"the division's ran, its reply lost", &kMoves, 1, StepFailure::RanReplyLost, true, true, nullptr, nullptr},
        {"the division's never read", &kMoves, 1, StepFailure::NeverRead, true, false, "still name %WARD 2",
         "NORTH CLINIC (Division)"},
        {"the defaults could not be read", &kAssociations, 1, StepFailure::ErrorReply, false, false,
         "the default templates could not be read", "The test refuses this call."},
        {"their read-back refused", &kAssociations, 2, StepFailure::ErrorReply, true, true,
         "cannot be told now whether these default templates were moved", "NORTH CLINIC (Division) and the system"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the round before: %WARD 3 goes, %WARD 2 is on file again and both defaults name
        // it. This is done before the start, so the page loads a list that contains %WARD 2.
        templates.removeTemplate(kWard3);
        templates.setTemplate(kWard, {QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
        site.setValue(kParameter, QStringLiteral("SYS"), kWard);
        site.setValue(kParameter, division, kWard);
        startOnPage();
        select(kWard);
        expectNameTyped(QStringLiteral("%ward 3"));
        // Both handlers are kept here and put back at the end of the round, so that a failure
        // arranged for one row cannot reach the next.
        const zv::testkit::RpcHandler moves = server.handler(kMoves);
        const zv::testkit::RpcHandler associations = server.handler(kAssociations);
        if (row.how)
            failNthCall(server, prompts, *row.rpc, row.nth, *row.how, [this] { expectSignonDialog(); });
        if (row.told)
            prompts.answer(IDOK, QString::fromLatin1(row.told));
        prompts.clearShown();
        frame->btnRename->click();
        EXPECT_EQ(site.value(kParameter, QStringLiteral("SYS")), row.systemMoved ? kWard3 : kWard);
        EXPECT_EQ(site.value(kParameter, division), row.divisionMoved ? kWard3 : kWard);
        // Sorted because the order in which the server hands out names is not what is tested. A
        // row with a box expects three names, one without expects %WARD 2 to be gone.
        QStringList held = templates.templateNames();
        held.sort();
        EXPECT_EQ(held, row.told ? (QStringList{kClinic, kWard, kWard3}) : (QStringList{kClinic, kWard3}))
            << "the old template goes only once nothing is known to name it";
        const QStringList told = prompts.messages().filter(QStringLiteral("default templates"));
        if (!row.told) {
            EXPECT_TRUE(told.isEmpty()) << qPrintable(told.join(u'|'));
        } else {
            ASSERT_EQ(told.size(), 1) << qPrintable(prompts.messages().join(u'|'));
            EXPECT_TRUE(told.first().contains(QString::fromLatin1(row.named))) << qPrintable(told.first());
            EXPECT_TRUE(told.first().contains(QLatin1String("%WARD 2 was kept"))) << qPrintable(told.first());
            // Where only the division's move failed, the box must not blame the system's default
            // too, since that one has moved.
            if (row.systemMoved && !row.divisionMoved)
                EXPECT_FALSE(told.first().contains(QLatin1String("the system"))) << qPrintable(told.first());
        }
        // Nothing was sent twice: one move a default, and none again after the reconnection.
        EXPECT_LE(callCount(server, kMoves), 2);
        // The count of moves is per row, so the log has to be empty before the next round begins.
        server.clearLog();
        main->close();
        server.setHandler(kMoves, moves);
        server.setHandler(kAssociations, associations);
    }
}

TEST_F(TemplateRegistryTest, ARenamedTemplateStaysSelectedUnderItsNewName)
{
    startOnPage();
    select(kWard);
    expectNameTyped(QStringLiteral("%ward 3"));
    // The button is pressed from the keyboard, as a user who tabbed to it would do. The reload
    // disables it for a moment, and Qt moves the focus away from a disabled widget, so the page
    // has to give the focus back.
    frame->btnRename->setFocus(Qt::TabFocusReason);
    QTest::keyClick(frame->btnRename, Qt::Key_Space);
    ASSERT_TRUE(waitForList({kClinic, QStringLiteral("%WARD 3")}));
    EXPECT_EQ(frame->SelectedName(), QStringLiteral("%WARD 3"));
    EXPECT_TRUE(frame->btnRename->isEnabled());
    // The window's focus stays on the button the user pressed (the reload disabled it a moment).
    EXPECT_EQ(main->focusWidget(), frame->btnRename);
    // The server's change event loads the list again: the selection stays.
    const auto loads = [&] {
        int n = 0;
        for (const auto &logged : server.requests())
            n += logged.request.rpcName() == QStringLiteral("XANQMRPC GETIDX");
        return n;
    };
    // The second load brings the same names, so waitForList would succeed before it had happened.
    // Waiting for the count of loads to rise shows that a reload really took place.
    const int before = loads();
    ASSERT_GE(server.postEvent(QStringLiteral("REGISTRY.TEMPLATE"), QString()), 1);
    for (int round = 0; round < 5 && loads() == before; ++round) {
        clock.advance(3500);
        zv::testkit::waitFor([&] { return loads() > before; }, 2000);
    }
    ASSERT_GT(loads(), before);
    EXPECT_EQ(frame->SelectedName(), QStringLiteral("%WARD 3"));
}

TEST_F(TemplateRegistryTest, DeleteAsksAndReportsAFailure)
{
    startOnPage();
    select(kWard);
    // No comes first and the template must still be on file; only the Yes further down deletes it.
    prompts.answer(IDNO, QStringLiteral("Are you sure you want to delete the \r\n\t%WARD 2\r\ntemplate?"));
    frame->btnDelete->click();
    EXPECT_FALSE(templates.templateLines(kWard).isEmpty());

    prompts.answer(IDYES, QStringLiteral("delete the"));
    frame->btnDelete->click();
    ASSERT_TRUE(waitForList({kClinic}));

    // Refused while it is on file: the user is told.
    select(kClinic);
    const zv::testkit::RpcHandler setTemplate = server.handler(QStringLiteral("XANQMCFG SETTEMPL"));
    // Answers 0 and changes nothing, so the page learns only by looking whether the template is
    // still there. The handler stays in place for both cases below: with %CLINIC on file the user
    // is told of the failure, with %CLINIC already gone the same answer counts as a delete.
    server.setHandler(QStringLiteral("XANQMCFG SETTEMPL"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::text(QStringLiteral("0"));
    });
    prompts.answer(IDYES, QStringLiteral("delete the"));
    prompts.answer(IDOK, QStringLiteral("Unable to delete template."));
    frame->btnDelete->click();
    EXPECT_EQ(listed(), QStringList{kClinic});

    // Gone on the server before the list heard of it: that counts as deleted, and the list
    // follows at once.
    ASSERT_TRUE(templates.removeTemplate(kClinic));
    prompts.answer(IDYES, QStringLiteral("delete the"));
    prompts.clearShown();
    frame->btnDelete->click();
    // The one message is the question itself; no failure box may follow it. The list is compared
    // without moving the clock, so the page has to reload it by itself and not wait for the
    // server's event.
    EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(listed().isEmpty());
    server.setHandler(QStringLiteral("XANQMCFG SETTEMPL"), setTemplate);
}

// A delete or a copy whose reply went with the connection (No to reconnecting): signed on from
// its box, the list is read at once and the words say what the server holds.
TEST_F(TemplateRegistryTest, SignOnAgainFromALostStoresBoxSaysWhatTheServerHolds)
{
    const QString kWard3 = QStringLiteral("%WARD 3");
    for (const bool copy : {false, true}) {
        for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
            // Closing after the read means the call was carried out and only its reply was lost;
            // closing before it means the server never saw the call. To the page both look the
            // same, so it has to ask the server which it was.
            const bool ran = drop == Drop::CloseAfterRead;
            SCOPED_TRACE(std::string(copy ? "copy" : "delete") + (ran ? ", done" : ", never read"));
            templates.removeTemplate(kWard3);
            // The round in which the delete was carried out leaves %WARD 2 missing, so it is put
            // back for the next one. A %WARD 3 left by a copy is removed just above.
            if (templates.templateLines(kWard).isEmpty())
                templates.setTemplate(kWard, {QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
            startOnPage();
            select(kWard);
            prompts.clearShown();
            const QString what = copy ? QStringLiteral("the template %WARD 3") : QStringLiteral("the template %WARD 2");
            // The sentence expected after signing on again: stored or not stored for a copy,
            // deleted or not deleted for a delete, depending on whether the call ran.
            QString told;
            if (copy)
                told = ran ? zv::LostReplyStored(what) : zv::LostReplyNotStored(what);
            else
                told = ran ? zv::LostReplyDeleted(what) : zv::LostReplyNotDeleted(what);
            if (copy)
                expectNameTyped(QStringLiteral("%ward 3"));
            else
                prompts.answer(IDYES, QStringLiteral("delete the"));
            server.injectFault({'R', QStringLiteral("XANQMCFG SETTEMPL")}, zv::testkit::Fault::dropping(drop));
            declineReconnecting(prompts, QStringLiteral("cannot be told now whether ") + what, told,
                                [this] { expectSignonDialog(); });
            server.clearLog();
            (copy ? frame->btnCopy : frame->btnDelete)->click();
            ASSERT_TRUE(signedOn());
            EXPECT_EQ(prompts.messages().filter(told).size(), 1) << qPrintable(prompts.messages().join(u'|'));
            if (copy) {
                EXPECT_EQ(templates.templateLines(kWard3).isEmpty(), !ran);
                EXPECT_EQ(listed().contains(kWard3), ran);
            } else {
                EXPECT_EQ(templates.templateLines(kWard).isEmpty(), ran);
                EXPECT_EQ(listed().contains(kWard), !ran);
            }
            EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETTEMPL")), ran ? 1 : 0) << "sent once, never again by itself";
            main->close();
        }
    }
}

// Each store and delete of the page, its call failing in each of three ways: what the server
// holds afterwards, and what the user is told. Nothing is stored twice and a rename never
// deletes the old template before the new one stands.
TEST_F(TemplateRegistryTest, EachStoreAndDeleteFailingIsReadBackAndTold)
{
    const QString kWard3 = QStringLiteral("%WARD 3");
    const QString kFresh = QStringLiteral("%FRESH");
    enum class Action { Delete, Copy, Rename, Import };
    const struct
    {
        const char *name;
        Action action;
        // Counted from 1. A rename makes two such calls, 1 to save the new name and 2 to delete
        // the old one; the other actions make a single one.
        int step; // which SETTEMPL call of the action fails
        StepFailure how;
        const char *told;
        // Sorted before it is compared, so the order in a row does not matter.
        QStringList held; // the names on file afterwards
    } rows[] = {
        {"delete", Action::Delete, 1, StepFailure::RanReplyLost,
         "The server did not answer, but the template %WARD 2 was deleted.", {kClinic}},
        {"delete", Action::Delete, 1, StepFailure::NeverRead,
         "the template %WARD 2 is still on file: it was not deleted. You can delete it again.", {kClinic, kWard}},
        {"delete", Action::Delete, 1, StepFailure::ErrorReply, "The test refuses this call.", {kClinic, kWard}},
        {"copy", Action::Copy, 1, StepFailure::RanReplyLost, "The server did not answer, but the template %WARD 3 is on file.",
         {kClinic, kWard, kWard3}},
        {"copy", Action::Copy, 1, StepFailure::NeverRead,
         "the template %WARD 3 is not on file: nothing was stored. You can save it again.", {kClinic, kWard}},
        {"copy", Action::Copy, 1, StepFailure::ErrorReply, "The test refuses this call.", {kClinic, kWard}},
        {"rename, the save", Action::Rename, 1, StepFailure::RanReplyLost,
         "The server did not answer, but the template %WARD 3 is on file.", {kClinic, kWard3}},
        {"rename, the save", Action::Rename, 1, StepFailure::NeverRead,
         "the template %WARD 3 is not on file: nothing was stored.", {kClinic, kWard}},
        {"rename, the save", Action::Rename, 1, StepFailure::ErrorReply, "The test refuses this call.", {kClinic, kWard}},
        {"rename, the delete", Action::Rename, 2, StepFailure::RanReplyLost,
         "The server did not answer, but the template %WARD 2 was deleted.", {kClinic, kWard3}},
        {"rename, the delete", Action::Rename, 2, StepFailure::NeverRead,
         "the template %WARD 2 is still on file: it was not deleted.", {kClinic, kWard, kWard3}},
        {"rename, the delete", Action::Rename, 2, StepFailure::ErrorReply,
         "The template is on file as %WARD 3, but %WARD 2 could not be deleted:", {kClinic, kWard, kWard3}},
        {"import", Action::Import, 1, StepFailure::RanReplyLost, "The server did not answer, but the template %FRESH is on file.",
         {kClinic, kFresh, kWard}},
        {"import", Action::Import, 1, StepFailure::NeverRead,
         "the template %FRESH is not on file: nothing was stored.", {kClinic, kWard}},
        {"import", Action::Import, 1, StepFailure::ErrorReply, "The test refuses this call.", {kClinic, kWard}},
        // A refusal without a word names the template and the call.
        {"delete", Action::Delete, 1, StepFailure::WordlessErrorReply,
         "The server refused to delete the template %WARD 2 (XANQMCFG SETTEMPL, error -1) and gave no reason.", {kClinic, kWard}},
        {"copy", Action::Copy, 1, StepFailure::WordlessErrorReply,
         "The server refused to save the template %WARD 3 (XANQMCFG SETTEMPL, error -1) and gave no reason.", {kClinic, kWard}},
        {"rename, the delete", Action::Rename, 2, StepFailure::WordlessErrorReply,
         "could not be deleted:\r\n\r\nThe server refused to delete the template %WARD 2 (XANQMCFG SETTEMPL, error -1) and "
         "gave no reason.",
         {kClinic, kWard, kWard3}},
        {"import", Action::Import, 1, StepFailure::WordlessErrorReply,
         "The server refused to save the template %FRESH (XANQMCFG SETTEMPL, error -1) and gave no reason.", {kClinic, kWard}},
    };
    const QString fresh = writeFile(QStringLiteral("fresh.ztr"), "<Template NAME=\"%FRESH\"/>");
    // The program is started once for all the rows, so each round also shows that the page still
    // works after the failure and the reconnection before it.
    startOnPage();
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + ", " + failureName(row.how));
        for (const QString &name : templates.templateNames())
            templates.removeTemplate(name);
        templates.setTemplate(kClinic, kClinicLines);
        templates.setTemplate(kWard, {QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
        // The store was changed behind the page's back, so the list is read again. Without it, the
        // round after a completed rename would still show %WARD 3 and select(kWard) would find no
        // row.
        frame->RefreshClicked();

        failNthCall(server, prompts, QStringLiteral("XANQMCFG SETTEMPL"), row.step, row.how, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QString::fromLatin1(row.told));
        server.clearLog();
        switch (row.action) {
        case Action::Delete:
            select(kWard);
            prompts.answer(IDYES, QStringLiteral("delete the"));
            frame->btnDelete->click();
            break;
        case Action::Copy:
        // Copy and Rename use the same dialog and the same new name; only the button differs.
        case Action::Rename:
            select(kWard);
            expectNameTyped(QStringLiteral("%ward 3"));
            (row.action == Action::Copy ? frame->btnCopy : frame->btnRename)->click();
            break;
        case Action::Import:
            prompts.answer(IDYES, QStringLiteral("Are you sure you want to import it"));
            zv::ui::guard([&] { frame->ImportTemplate(fresh); });
            break;
        }
        ASSERT_TRUE(signedOn());
        QStringList held = templates.templateNames();
        held.sort();
        QStringList expected = row.held;
        expected.sort();
        EXPECT_EQ(held, expected);
        // Sent once: a lost reply is never followed by the same call again.
        const int sent = callCount(server, QStringLiteral("XANQMCFG SETTEMPL"));
        const bool stoppedAfterSave = row.action == Action::Rename && row.step == 1;
        // A rename counts 2 calls, the others 1. One is taken off when the server never read the
        // call, and one more when the save failed, since the delete is then not sent. A refused
        // save gives 2 - 0 - 1 = 1, a save never read 2 - 1 - 1 = 0. A save whose reply was lost
        // gives 2: the read-back finds %WARD 3 on file and the rename goes on to its delete.
        EXPECT_EQ(sent, (row.action == Action::Rename ? 2 : 1) - (row.how == StepFailure::NeverRead ? 1 : 0)
                            - (stoppedAfterSave && row.how != StepFailure::RanReplyLost ? 1 : 0))
            << sent;
        // The list shows what is on file, without waiting for the server's notice.
        if (!isRefusal(row.how)) {
            QStringList shown = listed();
            shown.sort();
            EXPECT_EQ(shown, expected);
        }
    }
}

// A rename whose save cannot be told now (no reconnection, or the read-back's reply lost
// too): the old template is not deleted, and the box names that delete and says how to
// finish the rename.
TEST_F(TemplateRegistryTest, ARenameWhoseSaveCannotBeToldNamesTheDeleteNotSent)
{
    const QString kWard3 = QStringLiteral("%WARD 3");
    const QString notSent = QStringLiteral("Not sent until that is known: the delete of the template %WARD 2. Once the list "
                                           "shows %WARD 3, delete %WARD 2 to finish the rename.");
    // Both cases leave the page not knowing whether the save ran: either the user declines to
    // reconnect, or the connection is lost again while the page reads the template back.
    for (const bool declined : {true, false}) {
        SCOPED_TRACE(declined ? "no reconnection" : "two replies lost in a row");
        templates.removeTemplate(kWard3);
        templates.setTemplate(kWard, {QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
        startOnPage();
        select(kWard);
        expectNameTyped(QStringLiteral("%ward 3"));
        server.injectFault({'R', QStringLiteral("XANQMCFG SETTEMPL")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
        // Taken before the click, so the wait below ends at a new sign-on and not at the one made
        // by startOnPage.
        const int auths = signon.authCount();
        if (declined) {
            prompts.answer(IDNO, QStringLiteral("Do you wish to reconnect"));
            prompts.answer(IDOK, notSent, kLostTitle);
            prompts.answer(IDOK, QStringLiteral("you chose not to reconnect"));
            expectSignonDialog();
        } else {
            prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog([this] {
                // Armed only when the sign-on dialog comes up, so that it hits the GETTEMPL of the
                // read-back and not one the rename may have sent before its save.
                server.injectFault({'R', QStringLiteral("XANQMCFG GETTEMPL")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
            });
            prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog();
            prompts.answer(IDOK, QStringLiteral("cannot be told whether the template %WARD 3 was stored."), kLostTitle);
        }
        prompts.clearShown();
        frame->btnRename->click();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        const QStringList told = prompts.messages().filter(QStringLiteral("The server did not answer"));
        ASSERT_EQ(told.size(), 1) << prompts.messages().join(u'|').toStdString();
        // Without a connection the box offers the sign-on there and then.
        EXPECT_TRUE(told.first().endsWith(declined ? notSent + QStringLiteral("\r\n\r\n") + zv::SignOnNowLine() : notSent))
            << told.first().toStdString();
        QStringList held = templates.templateNames();
        held.sort();
        // The save was carried out in both cases, so %WARD 3 is on file beside %WARD 2, whose
        // delete was held back. Two templates with the same content can be sorted out by hand;
        // deleting the old one on a guess could lose it.
        EXPECT_EQ(held, (QStringList{kClinic, kWard, kWard3})) << "the old template stays";
        main->close();
    }
}

TEST_F(TemplateRegistryTest, ExportWritesTheServersTemplateUnderAnOfferedName)
{
    startOnPage();
    select(kClinic);
    // The chosen name differs from the offered one and holds a space and a percent sign, which
    // have to reach the file system unchanged.
    const QString target = folder.filePath(QStringLiteral("clinic 100%.ztr"));
    prompts.onFile({target});
    main->mnuFileExport->trigger();
    // The file dialog has to be the last thing shown, so a successful export puts up no message
    // box after it.
    EXPECT_EQ(prompts.shown().last().kind, QStringLiteral("file"));
    EXPECT_EQ(prompts.shown().last().caption, QStringLiteral("Export a Template"));
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("%CLINIC.ztr"));
    QFile file(target);
    // Opened without text mode, so line ends are compared as they are on disk: CR LF after each of
    // the four lines, the last one included.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), kClinicLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(TemplateRegistryTest, ImportAsksThenSavesANewOrReplacesAKnownTemplate)
{
    startOnPage();
    // Bare line feeds and a final one: the import has to split on them and store three lines, with
    // no empty fourth.
    const QString fresh = writeFile(QStringLiteral("fresh.ztr"),
                                    "<Template NAME=\"%FRESH\">\n  <Page/>\n</Template>\n");
    prompts.answer(IDYES, QStringLiteral("This file contains a template called\r\n\t%FRESH\r\nAre you sure you want to import it?"));
    prompts.onFile({fresh});
    main->mnuFileImport->trigger();
    ASSERT_TRUE(waitForList({kClinic, QStringLiteral("%FRESH"), kWard}));
    EXPECT_EQ(templates.templateLines(QStringLiteral("%FRESH")),
              (QStringList{QStringLiteral("<Template NAME=\"%FRESH\">"), QStringLiteral("  <Page/>"), QStringLiteral("</Template>")}));

    const QString replacement = writeFile(QStringLiteral("ward.ztr"), "<Template NAME=\"%WARD 2\"><New/></Template>");
    // The file is imported twice with different answers. After No the old single line must still
    // be there; after Yes the new one replaces it. Both checks come without a wait, so the store
    // has to be finished when ImportTemplate returns.
    prompts.answer(IDNO, QStringLiteral("already exists.  Do you want to replace it?"));
    frame->ImportTemplate(replacement);
    EXPECT_EQ(templates.templateLines(kWard), QStringList{QStringLiteral("<Template NAME=\"%WARD 2\"/>")});
    prompts.answer(IDYES, QStringLiteral("A template called\r\n\t%WARD 2\r\nalready exists."));
    frame->ImportTemplate(replacement);
    EXPECT_EQ(templates.templateLines(kWard), QStringList{QStringLiteral("<Template NAME=\"%WARD 2\"><New/></Template>")});
}

TEST_F(TemplateRegistryTest, ADroppedFileIsImportedAsOneChosenFromTheMenu)
{
    startOnPage();
    const QString file = writeFile(QStringLiteral("drop.ztr"), "<Template NAME=\"%DROPPED\"/>");
    prompts.answer(IDYES, QStringLiteral("This file contains a template called\r\n\t%DROPPED"));
    // Sent to the viewport, where an item view receives its drops. The question that follows is
    // the one a file chosen from the menu brings.
    dropFiles(frame->lboxTemplates->viewport(), {file});
    ASSERT_TRUE(waitForList({kClinic, QStringLiteral("%DROPPED"), kWard}));
}

TEST_F(TemplateRegistryTest, FilesWithoutAUsableNameAreNoTemplateFiles)
{
    startOnPage();
    // The rows run from text that is no XML at all to a well-formed file with an unusable name. In
    // the last one the bytes hold only the reference &#9;, which the parser turns into a tab, so
    // the name has to be checked after parsing and not in the raw text.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"not XML", "this is not xml"},
        {"not closed", "<Template NAME=\"%X\">"},
        {"another root", "<Other NAME=\"%X\"/>"},
        {"no name", "<Template VERSION=\"1\"/>"},
        {"a caret in the name", "<Template NAME=\"%A^B\"/>"},
        {"a control character in the name", "<Template NAME=\"%A&#9;B\"/>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.answer(IDOK, QStringLiteral("This does not appear to be a valid Template Registration file."));
        frame->ImportTemplate(writeFile(QStringLiteral("bad.ztr"), row.bytes));
    }
    // Still the two templates from SetUp: none of the refused files left anything on the server.
    EXPECT_EQ(templates.templateNames().size(), 2);
}

} // namespace
} // namespace zvManager::test
