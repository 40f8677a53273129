/*
 * Runs the category dialog modally against scripted server replies and checks what it sends, what
 * it shows and which category it hands back. The scripts are registered with prompts before
 * runModal, because that call returns only once the dialog is closed; they click the buttons and
 * check the dialog while it is open. Saving a new category goes through SETCAT, whose reply is the
 * category's number, and then SETMGR, which makes the signed-on user its manager. The earlier
 * tests give fixed replies to single calls, while those about lost replies use CategoryServer,
 * which keeps state so that a read shows what a store really did.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <utility>

using namespace zv;
using modShared::frmAddCategory;
using testkit::FakeReply;

// Signs on user 42, whose number goes out as the fifth piece of the SETCAT arguments and the
// second piece of the SETMGR sent for a new category.
class CategoryDialog : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
    }

    // An existing category 5 owned by user 7, with three managers.
    void editing(frmAddCategory &form)
    {
        // The routine must be set before the dialog runs, since the names of its calls are built
        // on it: TAVEDTPR here gives TAVEDTPR GETMGRS, while other tests use TAVCPTPR or TAVICDPR.
        form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
        // The number is given twice, as m_lCat and again with the name below. The owner, 7, is
        // another user than the one signed on and is listed among the managers, so that tests can
        // try to remove the owner.
        form.m_lCat = 5;
        form.m_lOwner = 7;
        form.setCategory(QStringLiteral("Diabetes"), QStringLiteral("5"));
        // The records come out of name order on purpose: a list found sorted was sorted by the
        // dialog and not by the server. Each record is the name, then the user number.
        reply("TAVEDTPR GETMGRS", QStringLiteral("5"),
              {QStringLiteral("SMITH,ANN^9"), QStringLiteral("OWNER,OLA^7"), QStringLiteral("BROWN,BEN^12")});
    }
    // Gives each list entry as its text and the user number kept under UserRole, such as
    // BROWN,BEN=12, so one comparison covers the order, the names and the numbers.
    static QStringList managers(const frmAddCategory &form)
    {
        QStringList out;
        for (int i = 0; i < form.lstManagers->count(); ++i)
            out << form.lstManagers->item(i)->text() + QLatin1Char('=') + form.lstManagers->item(i)->data(Qt::UserRole).toString();
        return out;
    }
};

TEST_F(CategoryDialog, ANewCategoryIsSavedInCapitalsAndItsCreatorBecomesAManager)
{
    // The pieces are name, location 3, clinic 40, provider 9, user 42, category number, an empty
    // piece and discipline 6. The sixth piece is empty because the category is new.
    replyText("TAVEDTPR SETCAT", QStringLiteral("DIABETES X^3^40^9^42^^^6"), QStringLiteral("55"));
    // 55 is the number SETCAT has just returned, 42 the creator, and the closing 1 adds the
    // manager; a 0 there removes one.
    replyText("TAVEDTPR SETMGR", QStringLiteral("55^42^1"), QStringLiteral("1"));
    frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    // An import proposes its file name, which may carry a caret.
    form.setCategory(QStringLiteral("diabetes^x"), QString());
    form.setHospLoc(QStringLiteral("Main"), QStringLiteral("3"));
    // The name and number of each choice are set together; the numbers alone go into the argument.
    form.setClinic(QStringLiteral("Diabetes Clinic"), QStringLiteral("40"));
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    form.setDiscipline(QStringLiteral("Nursing"), QStringLiteral("6"));
    // No category number was given, so the title says Add and the whole managers' part is
    // disabled: a manager could not be stored before SETCAT has returned a number.
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Category"));
        EXPECT_FALSE(form.lstManagers->isEnabled());
        EXPECT_FALSE(form.cmdManagers[0]->isEnabled());
        EXPECT_FALSE(form.cmdManagers[1]->isEnabled());
        EXPECT_FALSE(form.lblManagers->isEnabled());
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.m_lCat, 55);
    // The caret of the proposed name went out as a blank. Left in, it would have split the name in
    // two and moved the numbers behind it by one piece.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT"), QStringList{QStringLiteral("DIABETES X^3^40^9^42^^^6")});
    EXPECT_EQ(argumentsOf("TAVEDTPR SETMGR"), QStringList{QStringLiteral("55^42^1")});
    // A new category has no managers to read, so the list is not asked for.
    EXPECT_TRUE(argumentsOf("TAVEDTPR GETMGRS").isEmpty());
}

TEST_F(CategoryDialog, TypedCaretsNeverReachTheName)
{
    // With nothing chosen but the name, the other pieces stay empty but are still sent, so the
    // user keeps the fifth place.
    replyText("TAVCPTPR SETCAT", QStringLiteral("WOUND CARE^^^^42^^^"), QStringLiteral("8"));
    replyText("TAVCPTPR SETMGR", QStringLiteral("8^42^1"), QStringLiteral("1"));
    frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVCPTPR");
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        // Typing differs from a proposed name: the caret is dropped as it is typed and leaves no
        // blank, so "wound^ care" becomes "wound care".
        QTest::keyClicks(form.txtCat, QStringLiteral("wound^ care"));
        EXPECT_EQ(form.txtCat->text(), QStringLiteral("wound care"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.m_lCat, 8);
}

// One dialog goes through five OKs. The first four fail, each at a different point, and the fifth
// succeeds; after each failure the dialog must still be open, ready for another try.
TEST_F(CategoryDialog, EveryFailedStepKeepsTheDialogOpenWithItsEntries)
{
    frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    form.setCategory(QStringLiteral("Asthma"), QString());
    form.setClinic(QStringLiteral("Chest"), QStringLiteral("40"));
    const QString newArgument = QStringLiteral("ASTHMA^^40^^42^^^");
    // The replies to SETCAT are set anew before each later click, so the same argument meets a
    // failed call, an error reply, a reply that is no number and then 61.
    session().reply(QStringLiteral("TAVEDTPR SETCAT"), com::Variant(newArgument), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Name in use"), QStringLiteral("Error"));
    // The third failure is the reply "OK". It has no -1 in front and so is no error reply, yet it
    // cannot serve as a category number, and the dialog reports it as an error of its own.
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmAddCategory at cmdOK_Click"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Not a manager"), QStringLiteral("Error"));
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        click(dialog, "cmdOK"); // the call fails
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVEDTPR SETCAT", newArgument, QStringLiteral("-1^Name in use"));
        click(dialog, "cmdOK"); // an error reply
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVEDTPR SETCAT", newArgument, QStringLiteral("OK"));
        click(dialog, "cmdOK"); // a reply that is no number
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVEDTPR SETCAT", newArgument, QStringLiteral("61"));
        replyText("TAVEDTPR SETMGR", QStringLiteral("61^42^1"), QStringLiteral("-1^Not a manager"));
        click(dialog, "cmdOK"); // saved, but its creator is no manager yet
        EXPECT_TRUE(dialog.isVisible());
        // The box keeps the name as it was entered; the capitals are made for the argument only.
        EXPECT_EQ(form.txtCat->text(), QStringLiteral("Asthma"));
        EXPECT_EQ(form.clinicIen(), QStringLiteral("40"));
        // Another try updates the category just made instead of making a second one.
        replyText("TAVEDTPR SETCAT", QStringLiteral("ASTHMA^^40^^42^61^^"), QStringLiteral("61"));
        // The manager step goes out again as well, since the first one was refused; without it the
        // category would be left without its creator as a manager.
        replyText("TAVEDTPR SETMGR", QStringLiteral("61^42^1"), QStringLiteral("1"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.m_lCat, 61);
    // Four sends of the new category's argument, then one update carrying 61 in the sixth piece.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT").size(), 5);
}

// SETCAT succeeds and SETMGR does not, once through an error reply and once through a failed call.
// Both leave a category on the server that the caller has to learn of.
TEST_F(CategoryDialog, ACategoryMadeWhoseManagerWasNotSetIsKeptAndSaidSo)
{
    const struct
    {
        const char *name;
        FakeReply manager;
        QString systemError; // the failed call's own box
        QString why;         // what the dialog says besides
    } cases[] = {
        {"error reply", FakeReply::text(QStringLiteral("-1^Not a manager")), QString(), QStringLiteral(":\r\n\r\nNot a manager")},
        {"failed call", FakeReply::failure(QStringLiteral("link down")), QStringLiteral("link down"), QStringLiteral(".")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by the cases, so the calls are cleared here to let the count of
        // SETCAT at the end stand for one case.
        session().clearCalls();
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
        form.setCategory(QStringLiteral("Asthma"), QString());
        replyText("TAVEDTPR SETCAT", QStringLiteral("ASTHMA^^^^42^^^"), QStringLiteral("61"));
        session().reply(QStringLiteral("TAVEDTPR SETMGR"), com::Variant(QStringLiteral("61^42^1")), c.manager);
        // A failed call raises a box of its own besides the dialog's. An error reply has its text
        // joined to the dialog's message instead, which is why the two cases differ in their
        // endings.
        if (!c.systemError.isEmpty())
            prompts.answer(ui::IDOK, c.systemError, QStringLiteral("System Error"));
        prompts.answer(ui::IDOK,
                       QStringLiteral("The category ASTHMA was saved, but you could not be made its manager") + c.why,
                       QStringLiteral("Error"));
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            click(dialog, "cmdOK");
            EXPECT_TRUE(dialog.isVisible());
            click(dialog, "cmdCancel");
        });
        // Cancel hands back the category the server now holds: its caller uses it, not a second one.
        EXPECT_EQ(ui::runModal(form), QDialog::Rejected);
        EXPECT_EQ(form.m_lCat, 61);
        // The number is held in two places, and both must have moved from none to 61 although the
        // dialog was cancelled.
        EXPECT_EQ(form.categoryIen(), QStringLiteral("61"));
        EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT").size(), 1);
    }
}

// An edit is begun and left by the window's close button, which must count as Cancel: the typed
// text is not saved, and m_lCat is still the 5 it was opened with.
TEST_F(CategoryDialog, CancelSendsNothingAndKeepsTheCategoryItCameWith)
{
    frmAddCategory form;
    editing(form);
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Category"));
        // The category has a number already, so its managers can be changed at once, unlike those
        // of a new one.
        EXPECT_TRUE(form.lstManagers->isEnabled());
        QTest::keyClicks(form.txtCat, QStringLiteral(" Type 2"));
        dialog.close(); // the title bar's close
    });
    EXPECT_EQ(ui::runModal(form), QDialog::Rejected);
    EXPECT_EQ(form.m_lCat, 5);
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETCAT").isEmpty());
}

// Delete is clicked four times: with nothing selected, on the owner, then twice on another
// manager, with No and with Yes. Only the last click may send anything.
TEST_F(CategoryDialog, ManagersAreListedByNameAndTheOwnerCannotBeRemoved)
{
    frmAddCategory form;
    editing(form);
    // The removal of user 12 from category 5, told from an addition by the closing 0.
    replyText("TAVEDTPR SETMGR", QStringLiteral("5^12^0"), QStringLiteral("1"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the manager entry that you wish to delete."),
                   QStringLiteral("Select Manager"));
    prompts.answer(ui::IDOK, QStringLiteral("You cannot delete the owner of the category."), QStringLiteral("Cannot Delete"));
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete this manager?"), QStringLiteral("Delete Manager?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this manager?"), QStringLiteral("Delete Manager?"));
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        EXPECT_EQ(managers(form), (QStringList{QStringLiteral("BROWN,BEN=12"), QStringLiteral("OWNER,OLA=7"),
                                               QStringLiteral("SMITH,ANN=9")}));
        click(dialog, "cmdManagers(1)"); // nothing selected
        // Sorted by name the rows are BROWN 12, OWNER 7 and SMITH 9, so row 1 is the user set as
        // m_lOwner and row 0 one who may be removed.
        form.lstManagers->setCurrentRow(1);
        click(dialog, "cmdManagers(1)"); // the owner
        form.lstManagers->setCurrentRow(0);
        click(dialog, "cmdManagers(1)"); // No
        EXPECT_TRUE(argumentsOf("TAVEDTPR SETMGR").isEmpty());
        // The next GETMGRS leaves out user 12. It is set before the Yes click because the dialog
        // reads the managers again after a removal, and the check below sees that reading.
        reply("TAVEDTPR GETMGRS", QStringLiteral("5"), {QStringLiteral("SMITH,ANN^9"), QStringLiteral("OWNER,OLA^7")});
        click(dialog, "cmdManagers(1)"); // Yes
        EXPECT_EQ(managers(form), (QStringList{QStringLiteral("OWNER,OLA=7"), QStringLiteral("SMITH,ANN=9")}));
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
    // One send after four clicks: neither the two refused clicks nor the No reached the server.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETMGR"), QStringList{QStringLiteral("5^12^0")});
}

// Three windows open one from another: the category dialog, the provider picker and the lookup
// form. Each has its own script, registered before the dialog is run, since the inner ones open
// while the outer click is still being handled.
TEST_F(CategoryDialog, AManagerChosenInTheManagerPickerIsAdded)
{
    frmAddCategory form;
    editing(form);
    // The typed "lee" goes out in capitals as the second piece. The reply gives the number 15
    // first and the name in its third piece.
    reply("TAVUTL DICLKUP", QStringLiteral("200^LEE^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("15^^LEE,LIN")});
    replyText("TAVEDTPR SETMGR", QStringLiteral("5^15^1"), QStringLiteral("1"));
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        // Set inside the script, so the list the dialog opened with still came from editing(). The
        // check after the click can then pass only if the managers were read again after SETMGR.
        reply("TAVEDTPR GETMGRS", QStringLiteral("5"), {QStringLiteral("LEE,LIN^15"), QStringLiteral("OWNER,OLA^7")});
        click(dialog, "cmdManagers(0)");
        EXPECT_EQ(managers(form), (QStringList{QStringLiteral("LEE,LIN=15"), QStringLiteral("OWNER,OLA=7")}));
        click(dialog, "cmdCancel");
    });
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &picker) {
        QTest::keyClicks(child<QLineEdit>(picker, "txtPrv"), QStringLiteral("lee"));
        click(picker, "cmdPrv");
    });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
    ui::runModal(form);
    EXPECT_EQ(argumentsOf("TAVEDTPR SETMGR"), QStringList{QStringLiteral("5^15^1")});
}

// The two searches differ by what stands in the box. Text typed and not yet matched is what is
// searched for; a location already chosen is not, so that the user can pick another one.
TEST_F(CategoryDialog, LookupsSearchTheirBoxAndAChosenLocationOrProviderSearchesAfresh)
{
    // The name comes back in capitals and is shown in the clinic box as "Cardiac Clinic".
    reply("TAVUTL DICLKUP", QStringLiteral("40.7^CARD^^^250^^^^.01"), {QStringLiteral("40^^CARDIAC CLINIC")});
    // The second piece is empty although the box will hold OLD: that is the fresh search. The
    // location's name is shown as it comes, as MAIN.
    reply("TAVUTL DICLKUP", QStringLiteral("44^^^^250^^I $$ACTHLOC(Y)^^.01"), {QStringLiteral("3^MAIN")});
    frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    // The number 2 makes OLD a chosen location and not mere typed text.
    form.setHospLoc(QStringLiteral("OLD"), QStringLiteral("2"));
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        QTest::keyClicks(form.txtClinic, QStringLiteral("card"));
        // While the box holds unmatched text, Enter should search and not save, so its lookup
        // button becomes the default; once a choice is made, OK is the default again.
        EXPECT_TRUE(form.cmdClinic->isDefault());
        click(dialog, "cmdClinic");
        EXPECT_EQ(form.txtClinic->text(), QStringLiteral("Cardiac Clinic"));
        EXPECT_EQ(form.clinicIen(), QStringLiteral("40"));
        QTest::keyClicks(form.txtClinic, QStringLiteral("x")); // typing drops the choice
        // Were the number kept, 40 would be saved for a text that no longer names that clinic.
        EXPECT_TRUE(form.clinicIen().isEmpty());
        click(dialog, "cmdHospLoc"); // chosen before: an empty search
        EXPECT_EQ(form.txtHospLoc->text(), QStringLiteral("MAIN"));
        EXPECT_EQ(form.hospLocIen(), QStringLiteral("3"));
        EXPECT_TRUE(form.cmdOK->isDefault());
        click(dialog, "cmdCancel");
    });
    // One script for each lookup, the clinic's and then the location's.
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
    ui::runModal(form);
}

TEST_F(CategoryDialog, LeavingABoxWithUnmatchedTextLooksItUpUnlessCancelTakesTheFocus)
{
    reply("TAVUTL DICLKUP", QStringLiteral("7^NURS^^^250^^^^.01"), {QStringLiteral("6^^NURSING")});
    frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        // Focus changes reach the boxes only in an active window, and the lookup under test is
        // started by such a change.
        QApplication::setActiveWindow(&dialog);
        form.txtDisc->setFocus();
        QTest::keyClicks(form.txtDisc, QStringLiteral("nurs"));
        form.cmdCancel->setFocus(); // on the way to Cancel: no lookup
        // Gives a lookup that was merely posted the chance to run, so that the unchanged text
        // below really means none was started.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.txtDisc->text(), QStringLiteral("nurs"));
        // Back in the box and out again, this time to the name box: the same unmatched text now
        // has to be looked up.
        form.txtDisc->setFocus();
        form.txtCat->setFocus();
        // The lookup need not have run by the time setFocus returns, so the test waits for the
        // discipline's number.
        EXPECT_TRUE(testkit::waitFor([&] { return !form.disciplineIen().isEmpty(); }));
        EXPECT_EQ(form.txtDisc->text(), QStringLiteral("NURSING"));
        click(dialog, "cmdCancel");
    });
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
    ui::runModal(form);
    // The box was left twice but searched once; the way to Cancel added no call.
    EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
}

// OK is pressed while the discipline is typed but not matched. The lookup has to come first, and
// its outcome decides: a choice lets the save go on with number 6, a cancelled lookup stops it.
TEST_F(CategoryDialog, OkClickedWithTheMouseLooksUpTheTypedDisciplineFirst)
{
    reply("TAVUTL DICLKUP", QStringLiteral("7^NURS^^^250^^^^.01"), {QStringLiteral("6^^NURSING")});
    // The chosen discipline's 6 stands in the eighth and last piece; without the lookup that piece
    // would be empty.
    replyText("TAVEDTPR SETCAT", QStringLiteral("DIABETES^^^^42^^^6"), QStringLiteral("55"));
    replyText("TAVEDTPR SETMGR", QStringLiteral("55^42^1"), QStringLiteral("1"));
    struct Row
    {
        const char *name;
        const char *button; // of the lookup form
        // The SETCAT arguments expected. An empty list also means that the dialog must stay open.
        QStringList saves;
    };
    const Row rows[] = {{"chosen", "cmdSelect", {"DIABETES^^^^42^^^6"}}, {"cancelled", "cmdCancel", {}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
        form.setCategory(QStringLiteral("Diabetes"), QString());
        // Set inside the script and checked after runModal, when the dialog is closed in both
        // cases and its visibility no longer tells them apart.
        bool stayedOpen = false;
        prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, row.button); });
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            testkit::typeInto(form.txtDisc, QStringLiteral("nurs"));
            // The click arrives while the focus is still in the discipline box, as with a real
            // user, so the lookup started there and the save started by OK meet.
            testkit::clickWithMouse(form.cmdOK);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                // After a cancelled lookup the user is put back into the box that still needs a
                // match.
                EXPECT_EQ(form.focusWidget(), form.txtDisc);
                click(dialog, "cmdCancel");
            }
        });
        ui::runModal(form);
        // The dialog stays open exactly when nothing was saved.
        EXPECT_EQ(stayedOpen, row.saves.isEmpty());
        EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT"), row.saves);
    }
}

namespace {

// The categories and managers of one family as the server holds them; a store it takes and
// ignores (Ignored...) changes nothing, a read may fail.
struct CategoryServer
{
    // Holds one category at most, always numbered 61.
    QStringList categories; // GETCATS records
    QStringList managers;   // GETMGRS records of category 61
    // How many of the next stores are ignored. Each SETCAT counts it down, so 1 spoils the first
    // save and lets the second take effect; at zero or below, stores work.
    int ignoredSaves = 0;
    int ignoredManagers = 0;
    // Shared by GETCATS and GETMGRS: whichever read comes first uses up a failure.
    int failedReads = 0;

    // Registers the four calls through the serve it is given, so that a test can put something of
    // its own around one of them. The handlers hold a pointer to this object, which must therefore
    // outlive the run of the dialog.
    void install(const std::function<void(const char *, std::function<FakeReply(const testkit::FakeCall &)>)> &serve)
    {
        serve("TAVICDPR SETCAT", [this](const testkit::FakeCall &call) {
            const QStringList p = call.params.toString().split(QLatin1Char('^'));
            // An ignored save still answers 61, as one that worked would. Only a later GETCATS
            // shows that nothing was stored.
            if (ignoredSaves-- > 0)
                return FakeReply::text(QStringLiteral("61"));
            // An empty sixth piece asks for a new category, a number there for a change.
            // "ASTHMA^^^^42^^^" is new; "ASTHMA ADULT^^^^42^61^^" would change category 61.
            if (p.value(5).isEmpty()) {
                // The server keeps the name without the blanks around it.
                const QString name = p.value(0).trimmed();
                // Refuses a second new category whatever its name, so a dialog that sent one would
                // get an error reply instead of going unnoticed.
                if (!categories.isEmpty())
                    return FakeReply::text(QStringLiteral("-1^A pick list named ") + name + QStringLiteral(" exists already."));
                // For ASTHMA sent by user 42 the record is "ASTHMA^61^^^^^^^ME,MYSELF^42^^": the
                // number is its second piece, the creator's name and number come near its end.
                categories << name + QStringLiteral("^61^^^^^^^ME,MYSELF^") + p.value(4) + QStringLiteral("^^");
            } else if (!categories.isEmpty()) {
                // Replaces what stands before the first caret and keeps the rest, so a renamed
                // category keeps its number 61.
                categories[0] = p.value(0).trimmed() + categories[0].mid(categories[0].indexOf(u'^'));
            }
            return FakeReply::text(QStringLiteral("61"));
        });
        serve("TAVICDPR GETCATS", [this](const testkit::FakeCall &) {
            if (failedReads-- > 0)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(categories);
        });
        serve("TAVICDPR SETMGR", [this](const testkit::FakeCall &call) {
            const QStringList p = call.params.toString().split(QLatin1Char('^'));
            // As with SETCAT, an ignored store answers like one that worked, and GETMGRS alone
            // tells the difference.
            if (ignoredManagers-- > 0)
                return FakeReply::text(QStringLiteral("1"));
            // Knows two people: user 42 becomes "ME,MYSELF^42", and any other number goes with
            // LEE,LIN, as in "LEE,LIN^15".
            const QString record = (p.value(1) == QLatin1String("42") ? QStringLiteral("ME,MYSELF^") : QStringLiteral("LEE,LIN^")) + p.value(1);
            // Adding a manager twice leaves one record, and removing one that is not there changes
            // nothing, so a step sent again does no harm to the list itself.
            if (p.value(2) == QLatin1String("1") && !managers.contains(record))
                managers << record;
            else if (p.value(2) == QLatin1String("0"))
                managers.removeAll(record);
            return FakeReply::text(QStringLiteral("1"));
        });
        serve("TAVICDPR GETMGRS", [this](const testkit::FakeCall &call) {
            // Asking for the managers of a category other than the one made is a failure of the
            // test, even if the dialog would go on.
            EXPECT_EQ(call.params.toString(), QStringLiteral("61"));
            if (failedReads-- > 0)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(managers);
        });
    }
};

} // namespace

// The server ran the save, or made its creator a manager, and the reply was lost: what it
// lists says what stands, the command carries on from there, and no second OK makes the
// category twice; Cancel hands back the category the server holds.
TEST_F(CategoryDialog, ASaveWhoseReplyIsLostCarriesOnFromWhatTheServerHolds)
{
    // Each case loses the reply of one step and says what the server did with it. In "category not
    // made" the first SETCAT is ignored, GETCATS lists nothing, the box says so, and the second OK
    // sends SETCAT again: two saves, one category.
    const struct
    {
        const char *name;
        const char *lost; // the step whose reply is lost
        int ignoredSaves;
        int ignoredManagers;
        // Lets the read that follows the lost reply fail too, so the dialog cannot learn what
        // became of the step.
        int failedReads;
        QStringList told;
        // Null when the dialog is expected to close by itself. That includes the manager step that
        // could not be read back: it is told, and the dialog is accepted all the same.
        const char *then; // pressed when the dialog stays open
        int result;
        // What m_lCat must hold afterwards; 61 even where the dialog is cancelled, since the
        // category exists by then.
        int handedBack;
        int saves;
        int managers; // the server holds afterwards
        // The last case types " Asthma  ". The server keeps the trimmed name, so the dialog finds
        // its category only if it compares without the blanks.
        const char *typed = "Asthma";
    } cases[] = {
        {"category made", "TAVICDPR SETCAT", 0, 0, 0,
         {QStringLiteral("The server did not answer, but the category ASTHMA is on file.")}, nullptr, QDialog::Accepted, 61, 1, 1},
        {"category not made", "TAVICDPR SETCAT", 1, 0, 0,
         {QStringLiteral("the category ASTHMA is not on file: nothing was stored. You can save it again.")}, "cmdOK",
         QDialog::Accepted, 61, 2, 1},
        // The entries stay, the manager step waits, and OK looks for the category before
        // sending anything: found, only the manager step goes.
        {"category cannot be read", "TAVICDPR SETCAT", 0, 0, 1,
         {QStringLiteral("it cannot be told whether the category ASTHMA was stored. Not sent until that is known: your entry "
                         "as a manager of ASTHMA."),
          QStringLiteral("The server did not answer, but the category ASTHMA is on file.")},
         "cmdOK", QDialog::Accepted, 61, 1, 1},
        {"manager made", "TAVICDPR SETMGR", 0, 0, 0,
         {QStringLiteral("The server did not answer, but your entry as a manager of ASTHMA is on file.")}, nullptr,
         QDialog::Accepted, 61, 1, 1},
        {"manager not made", "TAVICDPR SETMGR", 0, 1, 0,
         {QStringLiteral("your entry as a manager of ASTHMA is not on file: nothing was stored.")}, "cmdCancel",
         QDialog::Rejected, 61, 1, 0},
        {"manager cannot be read", "TAVICDPR SETMGR", 0, 0, 1,
         {QStringLiteral("it cannot be told whether your entry as a manager of ASTHMA was stored")}, nullptr,
         QDialog::Accepted, 61, 1, 1},
        // Found by the name the server keeps (once told "not on file", and then "exists already").
        {"category made, typed with blanks around its name", "TAVICDPR SETCAT", 0, 0, 0,
         {QStringLiteral("The server did not answer, but the category ASTHMA is on file.")}, nullptr, QDialog::Accepted, 61, 1,
         1, " Asthma  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        // A new server for each case, so that it starts with no category and no managers.
        CategoryServer server;
        server.install([this](const char *name, auto handler) { serve(name, std::move(handler)); });
        server.ignoredSaves = c.ignoredSaves;
        server.ignoredManagers = c.ignoredManagers;
        for (const QString &text : c.told)
            prompts.answer(ui::IDOK, text, modShared::LostReplyTitle());
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
        form.setCategory(QString::fromUtf8(c.typed), QString());
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            // Set only once the dialog is open and just before OK, so that the failure falls on
            // the read after the lost reply and not on an earlier one.
            server.failedReads = c.failedReads;
            // The server still runs the call and its handler changes the lists; the dialog just
            // never gets the answer.
            session().loseReplies(QString::fromUtf8(c.lost));
            click(dialog, "cmdOK");
            // Open exactly in the cases that name a button to press next.
            EXPECT_EQ(dialog.isVisible(), c.then != nullptr);
            if (c.then && dialog.isVisible())
                click(dialog, c.then);
        });
        EXPECT_EQ(ui::runModal(form), c.result);
        EXPECT_EQ(form.m_lCat, c.handedBack);
        EXPECT_EQ(argumentsOf("TAVICDPR SETCAT").size(), c.saves);
        // One category whatever happened, and its creator at most once among its managers.
        EXPECT_EQ(server.categories.size(), 1);
        // Zero only where the store was ignored and the dialog then cancelled; otherwise the
        // creator is listed once.
        EXPECT_EQ(server.managers.size(), c.managers);
    }
}

// A new category whose save cannot be told: its reply lost and the read-back lost too (two
// replies lost in a row), or the session gone. The box names the manager step as not sent, the
// dialog keeps the entries, and the next OK (signed on again) looks for the category first:
// found, only the manager step goes; not there, the save goes once more, then the manager step.
TEST_F(CategoryDialog, ASaveThatCannotBeToldNamesTheManagerStepAndTheNextOkSendsOnlyWhatIsMissing)
{
    // What the second OK sends depends on whether the first save took. If it did, GETCATS finds
    // the category and no save is needed, unless the name was typed again; if it did not, the save
    // goes out a second time.
    const struct
    {
        const char *name;
        bool gone; // the session is gone after the lost reply, else the read-back is lost too
        int ignoredSaves;
        int saves; // SETCAT sent in all
        const char *retyped = nullptr; // the name typed again before the second OK
    } rows[] = {
        {"two replies lost, it took", false, 0, 1},
        {"two replies lost, it did not", false, 1, 2},
        {"the session gone, it took", true, 0, 1},
        // What was sent is looked for, and the new name goes as a change of the category found.
        {"two replies lost, it took, the name typed again", false, 0, 2, "Asthma Adult"},
        {"two replies lost, it did not, the name typed again", false, 1, 2, "Asthma Adult"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        // State 1 is a live session and 0 one that is gone; each row starts with a live one.
        session().setConnectionState(1);
        CategoryServer server;
        // Passes three calls on unchanged and wraps SETCAT, so that the session can be ended at
        // the moment the save has been handled.
        server.install([&](const char *name, std::function<FakeReply(const testkit::FakeCall &)> handler) {
            if (QByteArray(name) != "TAVICDPR SETCAT") {
                serve(name, std::move(handler));
                return;
            }
            serve(name, [&, handler](const testkit::FakeCall &call) {
                // The store is done before the session ends. The other way round would test a save
                // that never arrived, not one whose reply was lost.
                const FakeReply reply = handler(call);
                if (row.gone)
                    session().setConnectionState(0);
                return reply;
            });
        });
        server.ignoredSaves = row.ignoredSaves;
        prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: your entry as a manager of ASTHMA."),
                       modShared::LostReplyTitle());
        // This second box comes from the second OK, when the lookup finds the first save. After an
        // ignored save there is nothing to find, and the dialog simply saves. The box names
        // ASTHMA, what was sent, even when another name has been typed since.
        if (row.ignoredSaves == 0)
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the category ASTHMA is on file."),
                           modShared::LostReplyTitle());
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
        form.setCategory(QStringLiteral("Asthma"), QString());
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            session().loseReplies(QStringLiteral("TAVICDPR SETCAT"));
            // A session that is gone already prevents the read-back; otherwise the reply of
            // GETCATS has to be lost as well.
            if (!row.gone)
                session().loseReplies(QStringLiteral("TAVICDPR GETCATS"));
            click(dialog, "cmdOK");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(form.txtCat->text(), QStringLiteral("Asthma"));
            EXPECT_EQ(argumentsOf("TAVICDPR SETCAT").size(), 1);
            // The manager step needs a category number known to be good, so it must not go out
            // while the save is in doubt.
            EXPECT_TRUE(argumentsOf("TAVICDPR SETMGR").isEmpty());
            // Stands for signing on again; it changes nothing in the rows where the session was
            // not lost.
            session().setConnectionState(1);
            if (row.retyped)
                form.txtCat->setText(QString::fromLatin1(row.retyped));
            click(dialog, "cmdOK");
        });
        EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
        // Both retyped rows end with the new name, by different ways: where the first save took,
        // 61 is renamed by a change; where it did not, the second save makes the category under
        // the new name.
        if (row.retyped)
            EXPECT_TRUE(server.categories.value(0).startsWith(QStringLiteral("ASTHMA ADULT^")))
                << server.categories.join(u'|').toStdString();
        // An unused answer would mean that an expected box never appeared.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(form.m_lCat, 61);
        EXPECT_EQ(argumentsOf("TAVICDPR SETCAT").size(), row.saves);
        // Sent once in all: held back at the first OK and sent after the second.
        EXPECT_EQ(argumentsOf("TAVICDPR SETMGR").size(), 1);
        EXPECT_EQ(server.categories.size(), 1);
        EXPECT_EQ(server.managers.size(), 1);
    }
}

// A manager added or removed whose reply was lost: the managers the server lists say what
// stands, and the list shows them.
TEST_F(CategoryDialog, AManagerStepWhoseReplyIsLostListsWhatTheServerHolds)
{
    // Each case pairs a button with what the server did. The box tells the outcome, and the list
    // must agree with the server, not with what the user asked for.
    const struct
    {
        const char *name;
        const char *button;
        // With 1 the server answers but leaves its managers alone, so the read-back shows the step
        // did not take.
        int ignored;
        QString told;
        QStringList listed;
        int failedReads = 0; // the reads after the step that fail
        QStringList held = {QStringLiteral("ME,MYSELF^42")}; // the managers before
    } cases[] = {
        {"added", "cmdManagers(0)", 0, QStringLiteral("The server did not answer, but LEE,LIN as a manager is on file."),
         {QStringLiteral("LEE,LIN=15"), QStringLiteral("ME,MYSELF=42")}},
        {"not added", "cmdManagers(0)", 1, QStringLiteral("LEE,LIN as a manager is not on file: nothing was stored."),
         {QStringLiteral("ME,MYSELF=42")}},
        {"removed", "cmdManagers(1)", 0, QStringLiteral("The server did not answer, but ME,MYSELF as a manager was deleted."),
         {}},
        {"not removed", "cmdManagers(1)", 1,
         QStringLiteral("ME,MYSELF as a manager is still on file: it was not deleted. You can delete it again."),
         {QStringLiteral("ME,MYSELF=42")}},
        // The list is loaded again once the server answers.
        {"added, the read-back failing", "cmdManagers(0)", 0,
         QStringLiteral("it cannot be told whether LEE,LIN as a manager was stored"),
         {QStringLiteral("LEE,LIN=15"), QStringLiteral("ME,MYSELF=42")}, 1},
        // (An empty reload leaves the list as it was: the owner is always listed.)
        {"removed, the read-back failing", "cmdManagers(1)", 0,
         QStringLiteral("it cannot be told whether ME,MYSELF as a manager was deleted"), {QStringLiteral("OWNER,OLA=7")}, 1,
         {QStringLiteral("ME,MYSELF^42"), QStringLiteral("OWNER,OLA^7")}},
    };
    // Registered once for all the cases, as clearing the calls leaves the scripted replies in
    // place.
    reply("TAVUTL DICLKUP", QStringLiteral("200^LEE^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("15^LEE,LIN^LEE,LIN")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CategoryServer server;
        server.install([this](const char *name, auto handler) { serve(name, std::move(handler)); });
        server.managers = c.held;
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
        form.m_lCat = 61;
        // The owner is user 7, so ME,MYSELF, number 42, may be removed.
        form.m_lOwner = 7;
        form.setCategory(QStringLiteral("Asthma"), QStringLiteral("61"));
        // Compared as text: an == on the two plain pointers would compare addresses.
        const bool adding = QByteArrayView(c.button) == "cmdManagers(0)";
        if (adding) {
            prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &picker) {
                QTest::keyClicks(child<QLineEdit>(picker, "txtPrv"), QStringLiteral("lee"));
                click(picker, "cmdPrv");
            });
            prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
        } else {
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this manager?"));
        }
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            // The faults are set after the dialog has opened. Set earlier, the failing read would
            // be used up by the first loading of the managers, and there would be no list to start
            // from.
            server.ignoredManagers = c.ignored;
            // Row 0 is ME,MYSELF in each case, ahead of OWNER,OLA by name; it is the one removed,
            // while adding pays no heed to the selection.
            form.lstManagers->setCurrentRow(0);
            server.failedReads = c.failedReads;
            session().loseReplies(QStringLiteral("TAVICDPR SETMGR"));
            click(dialog, c.button);
            // With the read-back failing, one read is lost and the next succeeds, so "added" still
            // ends with LEE,LIN in the list.
            EXPECT_EQ(managers(form), c.listed);
            click(dialog, "cmdCancel");
        });
        ui::runModal(form);
        // Even when the step did not take, it is left to the user to ask for it again.
        EXPECT_EQ(argumentsOf("TAVICDPR SETMGR").size(), 1);
        session().clearCalls();
    }
}

// A manager's add or removal the server refused, or that never reached it, changed nothing:
// it is told, the list shows the managers as they were, and nothing is sent again by itself.
TEST_F(CategoryDialog, AManagerStepRefusedOrNeverSentChangesNothing)
{
    // The two ways of failing differ in their box: a -1 reply shows its text under "Error", a
    // failed call its own under "System Error".
    const struct
    {
        const char *name;
        const char *button;
        FakeReply reply;
        QString told;
        const char *title;
    } cases[] = {
        {"add refused", "cmdManagers(0)", FakeReply::text(QStringLiteral("-1^Not a provider")), QStringLiteral("Not a provider"),
         "Error"},
        {"add never sent", "cmdManagers(0)", FakeReply::failure(QStringLiteral("link down")), QStringLiteral("link down"),
         "System Error"},
        {"removal refused", "cmdManagers(1)", FakeReply::text(QStringLiteral("-1^Still in use")), QStringLiteral("Still in use"),
         "Error"},
        {"removal never sent", "cmdManagers(1)", FakeReply::failure(QStringLiteral("link down")), QStringLiteral("link down"),
         "System Error"},
    };
    reply("TAVUTL DICLKUP", QStringLiteral("200^LEE^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("15^LEE,LIN^LEE,LIN")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        CategoryServer server;
        server.install([this](const char *name, auto handler) { serve(name, std::move(handler)); });
        server.managers = {QStringLiteral("ME,MYSELF^42")};
        // These fixed replies are set after install and answer for their exact arguments in place
        // of the server's handler, so server.managers is not touched. One is for adding user 15,
        // the other for removing user 42.
        session().reply(QStringLiteral("TAVICDPR SETMGR"), com::Variant(QStringLiteral("61^15^1")), c.reply);
        session().reply(QStringLiteral("TAVICDPR SETMGR"), com::Variant(QStringLiteral("61^42^0")), c.reply);
        prompts.answer(ui::IDOK, c.told, QString::fromUtf8(c.title));
        frmAddCategory form;
        form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
        form.m_lCat = 61;
        form.m_lOwner = 7;
        form.setCategory(QStringLiteral("Asthma"), QStringLiteral("61"));
        if (QByteArrayView(c.button) == "cmdManagers(0)") {
            prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &picker) {
                QTest::keyClicks(child<QLineEdit>(picker, "txtPrv"), QStringLiteral("lee"));
                click(picker, "cmdPrv");
            });
            prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, "cmdSelect"); });
        } else {
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this manager?"));
        }
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            form.lstManagers->setCurrentRow(0);
            click(dialog, c.button);
            // The list must neither show LEE,LIN before the server has accepted the entry nor drop
            // ME,MYSELF before the removal is confirmed.
            EXPECT_EQ(managers(form), QStringList{QStringLiteral("ME,MYSELF=42")});
            click(dialog, "cmdCancel");
        });
        ui::runModal(form);
        EXPECT_EQ(argumentsOf("TAVICDPR SETMGR").size(), 1);
        // Confirms that the server's side is unchanged too, so the list above shows the true
        // state.
        EXPECT_EQ(server.managers, QStringList{QStringLiteral("ME,MYSELF^42")});
    }
}

// Each access key reaches one control, so the managers' Add and Delete have keys of their own
// (Alt+A and Alt+D once moved the focus to the name and discipline boxes).
TEST_F(CategoryDialog, EachAccessKeyReachesOneControl)
{
    frmAddCategory form;
    editing(form);
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        // Run on an existing category, where the managers' buttons are enabled and their keys
        // count.
        EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
        EXPECT_EQ(form.cmdManagers[0]->text(), QStringLiteral("&Add"));
        EXPECT_EQ(form.cmdManagers[1]->text(), QStringLiteral("&Delete"));
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
}

// The keys press what they name: Alt+A and Alt+D the managers' Add and Delete, Alt+T and Alt+S
// move to the name and discipline boxes (whose labels once took A and D).
TEST_F(CategoryDialog, TheManagersAddAndDeleteArePressedByTheirKeys)
{
    frmAddCategory form;
    editing(form);
    // Set by the picker's script: the sign that Alt+A pressed Add and did not just move the focus.
    bool picked = false;
    prompts.onForm(QStringLiteral("frmAddProvider"), [&](QDialog &picker) {
        picked = true;
        click(picker, "cmdCancel");
    });
    // No manager is selected, so pressing Delete leads to this box and no further. That shows the
    // key worked without removing anyone.
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the manager entry that you wish to delete."),
                   QStringLiteral("Select Manager"));
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        ASSERT_TRUE(testkit::activate(&dialog));
        // Starts from a box that none of the four keys leads to, so the focus found later was
        // moved by the key.
        form.txtPrv->setFocus();
        QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return picked; }));
        ASSERT_TRUE(testkit::activate(&dialog)); // back from the picker
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        // The box being shown is the proof that Alt+D reached Delete; the test waits for it, as it
        // may come after keyClick returns.
        EXPECT_TRUE(testkit::waitFor([&] { return !prompts.messages().isEmpty(); }));
        ASSERT_TRUE(testkit::activate(&dialog));
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.txtCat);
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.txtDisc);
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
    // Both buttons were pressed, but the picker was cancelled and nothing was selected to delete,
    // so no manager was changed.
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETMGR").isEmpty());
}
