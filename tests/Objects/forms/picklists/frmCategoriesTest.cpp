/*
 * Drives the category list dialog and the add/edit dialog it opens, against canned or scripted
 * server replies, and checks the grid, the message boxes, the requests sent and the category id
 * handed back in m_lCat. Each test first queues its replies, box answers and form handlers,
 * because ui::runModal returns only once the dialog has closed; the handler then does the clicking
 * while the dialog is open. A reply is matched on the routine with its tag and on the exact
 * caret-delimited parameter, so a wrong piece in a request shows up as a failed test. The
 * fixture's two categories and user 42 are the shared starting point, and tests that need other
 * data replace the list reply.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmCategories.h"
#include "testkit/Mnemonics.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

using namespace zv;
using modShared::frmAddCategory;
using modShared::frmCategories;
using testkit::FakeReply;

// The list holds one category owned by user 42 and one owned by user 7, so ownership rules can be
// tested from the same two rows.
class ManageCategories : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // The handle comes back as the fourth piece of the list request, ^^^42^0, and is compared
        // with a category's owner id when deleting.
        host.user()->setHandle(42);
        reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), categories);
    }

    // Each entry is six name^id pairs in the order category, hospital location, clinic, provider,
    // owner, discipline. ASTHMA stops after its tenth piece, the owner id 42, so the discipline
    // pair is absent and its cells must come out blank. WOUND CARE is listed first on purpose: the
    // grid has to sort it below Asthma.
    const QStringList categories = {
        QStringLiteral("WOUND CARE^8^MAIN HOSPITAL^3^SURGERY CLINIC^40^SMITH,ANN^9^OWNER,OLA^7^NURSING^6"),
        QStringLiteral("ASTHMA^5^^^^^^^ME,MYSELF^42"), // fewer than twelve pieces
    };
};

TEST_F(ManageCategories, ListsTheUsersCategoriesByName)
{
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    // The handler must be queued before runModal, which blocks until cmdExit is clicked inside it.
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage Categories"));
        grid::Grid &grid = *form.fgCat;
        ASSERT_EQ(grid.rows(), 3);
        // Names fill columns 0 to 5 and ids columns 6 to 11. The order differs from the reply: the
        // discipline name goes before the owner name, while the owner id goes before the
        // discipline id.
        EXPECT_EQ(rowTexts(grid, 0),
                  (QStringList{"Category", "Hosp. Location", "Clinic", "Provider", "Discipline", "Owner", "Cat ien",
                               "HL ien", "CL ien", "prv ien", "own ien", "disc ien"}));
        EXPECT_EQ(rowTexts(grid, 1), (QStringList{"Asthma", "", "", "", "", "ME,MYSELF", "5", "", "", "", "42", ""}));
        // The upper-case category, location and clinic names are shown in mixed case, but the
        // provider, owner and discipline keep the server's capitals.
        EXPECT_EQ(rowTexts(grid, 2), (QStringList{"Wound Care", "Main Hospital", "Surgery Clinic", "SMITH,ANN",
                                                  "NURSING", "OWNER,OLA", "8", "3", "40", "9", "7", "6"}));
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_EQ(grid.colHidden(c), c >= frmCategories::ColCatIen) << c;
        // With no category set by the caller, the first data row is current; row 0 is the header.
        EXPECT_EQ(grid.row(), 1);
        EXPECT_TRUE(form.cmdEdit->isDefault());
        click(dialog, "cmdExit");
    });
    ui::runModal(form);

    // The caller's category stays current.
    form.m_lCat = 8;
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        // Id 8 is Wound Care, which sorts to row 2, so the row is found by id and not by its place
        // in the reply.
        EXPECT_EQ(form.fgCat->row(), 2);
        click(dialog, "cmdExit");
    });
    ui::runModal(form);
    EXPECT_EQ(form.m_lCat, 8);
}

TEST_F(ManageCategories, NoCategoriesOrAnErrorReplyLeaveOnlyTheHeader)
{
    // Holding the key changes the last piece of the list request from 0 to -1, so the reply below
    // is queued for ^^^42^-1.
    modShared::HasCACKey = true;
    replyText("TAVICDPR GETCATS", QStringLiteral("^^^42^-1"), QString());
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgCat->rows(), 1);
        // With no data rows the default button is Add; with rows present it is Edit.
        EXPECT_TRUE(form.cmdAdd->isDefault());
        // A negative first piece marks an error, and the text after the caret is what the box
        // shows. The reply is swapped while the dialog is open, so the first load is the empty
        // case and the LoadCat call is the error case.
        replyText("TAVICDPR GETCATS", QStringLiteral("^^^42^-1"), QStringLiteral("-1^No pick lists"));
        form.LoadCat();
        EXPECT_EQ(form.fgCat->rows(), 1);
        click(dialog, "cmdExit");
    });
    prompts.answer(ui::IDOK, QStringLiteral("No pick lists"), QStringLiteral("Error"));
    ui::runModal(form);
}

TEST_F(ManageCategories, OnlyTheOwnerOrAKeyHolderMayDelete)
{
    // In a delete request the sixth piece is the category id and the seventh is 1, so ^^^^^5^1
    // deletes category 5.
    replyText("TAVEDTPR SETCAT", QStringLiteral("^^^^^5^1"), QStringLiteral("5"));
    replyText("TAVEDTPR SETCAT", QStringLiteral("^^^^^8^1"), QStringLiteral("8"));
    prompts.answer(ui::IDOK, QStringLiteral("You must be the owner to delete a category."), QStringLiteral("Cannot Delete"));
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete this category?"), QStringLiteral("Delete Category?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"), QStringLiteral("Delete Category?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"), QStringLiteral("Delete Category?"));
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    form.m_lCat = 5;
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        // Row 2 is Wound Care with owner id 7, not 42, so the refusal comes before the
        // confirmation question and nothing is sent.
        form.fgCat->setRow(2); // owned by someone else
        click(dialog, "cmdDelete");
        EXPECT_TRUE(argumentsOf("TAVEDTPR SETCAT").isEmpty());
        form.fgCat->setRow(1); // the user's own: No, then Yes
        click(dialog, "cmdDelete");
        EXPECT_TRUE(argumentsOf("TAVEDTPR SETCAT").isEmpty());
        click(dialog, "cmdDelete");
        // A delete that succeeds clears the category to hand back, so the caller is not left with
        // the id of a deleted record.
        EXPECT_EQ(form.m_lCat, 0);
        // The pick-list manager key allows deleting any listed category.
        modShared::HasCACKey = true;
        // The list request now ends in -1 because the key is held. Only Wound Care is returned, so
        // it moves up to row 1.
        reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^-1"), {categories[0]});
        form.LoadCat();
        form.fgCat->setRow(1);
        click(dialog, "cmdDelete");
        click(dialog, "cmdExit");
    });
    ui::runModal(form);
    EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT"), (QStringList{"^^^^^5^1", "^^^^^8^1"}));
    // The four reads are the first showing, the reload after deleting 5, the direct LoadCat call
    // and the reload after deleting 8. The refused and declined deletes read nothing.
    EXPECT_EQ(argumentsOf("TAVEDTPR GETCATS").size(), 4); // shown, after each delete, and by hand
}

// Two kinds of failure are covered: a call that fails outright, shown under System Error, and a
// call that answers with a negative code, shown under Error. Neither may remove a row or clear
// m_lCat.
TEST_F(ManageCategories, AFailedDeleteKeepsTheListAndTheCategory)
{
    session().reply(QStringLiteral("TAVEDTPR SETCAT"), com::Variant(QStringLiteral("^^^^^5^1")),
                    FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"));
    prompts.answer(ui::IDOK, QStringLiteral("In use"), QStringLiteral("Error"));
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    form.m_lCat = 5;
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        click(dialog, "cmdDelete");
        replyText("TAVEDTPR SETCAT", QStringLiteral("^^^^^5^1"), QStringLiteral("-2^In use"));
        click(dialog, "cmdDelete");
        EXPECT_EQ(form.fgCat->rows(), 3);
        click(dialog, "cmdExit");
    });
    ui::runModal(form);
    EXPECT_EQ(form.m_lCat, 5);
}

// The server ran the delete and its reply was lost: the categories it lists say what stands,
// the grid shows them, and a category that is gone is handed back to nobody.
TEST_F(ManageCategories, ADeleteWhoseReplyIsLostShowsWhatTheServerHolds)
{
    const struct
    {
        const char *name;
        bool deletes;
        // In the last case the one failing read makes the box say the outcome is unknown, yet a
        // later read succeeds, which is why the grid still drops to 2 rows and 0 is handed back.
        int failedReads; // the quiet reads after the delete that fail
        QString told;
        int rows;
        int handedBack;
    } cases[] = {
        {"deleted", true, 0, QStringLiteral("The server did not answer, but the category Asthma was deleted."), 2, 0},
        {"still on file", false, 0,
         QStringLiteral("the category Asthma is still on file: it was not deleted. You can delete it again."), 3, 5},
        {"read back fails", true, 1, QStringLiteral("it cannot be told whether the category Asthma was deleted"), 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The call log is shared by the three cases, so it is emptied for the count of one SETCAT
        // at the end to hold in each.
        session().clearCalls();
        // Both server handlers share this list, so a delete made by SETCAT is seen by the next
        // GETCATS.
        auto held = std::make_shared<QStringList>(categories);
        auto failedReads = std::make_shared<int>(0);
        serve("TAVICDPR GETCATS", [held, failedReads](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("^^^42^0"));
            // With a count of 1 the first read fails and later ones succeed. At 0 or below nothing
            // fails, so the counter may go on falling.
            if ((*failedReads)-- > 0)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(*held);
        });
        const bool deletes = c.deletes;
        serve("TAVICDPR SETCAT", [held, deletes](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("^^^^^5^1"));
            // Asthma is the last entry of the list, so removeLast takes out the category with id
            // 5.
            if (deletes)
                held->removeLast();
            return FakeReply::text(QStringLiteral("1"));
        });
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this category?"));
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        frmCategories form;
        form.m_sRpcRoutine = QStringLiteral("TAVICDPR");
        form.m_lCat = 5;
        prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
            ASSERT_EQ(form.fgCat->textMatrix(1, frmCategories::ColCategory), QStringLiteral("Asthma"));
            // The failure count is set only now, after the dialog has loaded; set earlier, it
            // would be used up by the first read.
            form.fgCat->setRow(1);
            *failedReads = c.failedReads;
            session().loseReplies(QStringLiteral("TAVICDPR SETCAT"));
            click(dialog, "cmdDelete");
            EXPECT_EQ(form.fgCat->rows(), c.rows);
            click(dialog, "cmdExit");
        });
        ui::runModal(form);
        EXPECT_EQ(form.m_lCat, c.handedBack);
        // A lost reply must not make the form send the delete again by itself.
        EXPECT_EQ(argumentsOf("TAVICDPR SETCAT").size(), 1);
    }
}

TEST_F(ManageCategories, EditHandsTheRowToTheCategoryDialogAndClosesAfterIt)
{
    // The caller's own dialog, still open under the list.
    QDialog caller;
    caller.show();
    // A QPointer turns null when its object is destroyed, so this shows whether closing the list
    // took its parent down with it.
    QPointer<QDialog> callerAlive(&caller);
    frmCategories form(&caller);
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        form.fgCat->setRow(2);
        // No Exit click follows: the list has to close by itself once the category dialog is done,
        // or runModal would not return.
        click(dialog, "cmdEdit");
    });
    reply("TAVEDTPR GETMGRS", QStringLiteral("8"), {QStringLiteral("OWNER,OLA^7")});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        auto &edit = static_cast<frmAddCategory &>(dialog);
        EXPECT_EQ(edit.m_sRpcRoutine, QStringLiteral("TAVEDTPR"));
        EXPECT_EQ(edit.m_lCat, 8);
        EXPECT_EQ(edit.m_lOwner, 7);
        EXPECT_EQ(edit.txtCat->text(), QStringLiteral("Wound Care"));
        EXPECT_EQ(edit.categoryIen(), QStringLiteral("8"));
        // The name and its id are joined into one string so that a failure shows which of the two
        // was lost on the way from the grid row.
        EXPECT_EQ(edit.txtHospLoc->text() + '=' + edit.hospLocIen(), QStringLiteral("Main Hospital=3"));
        EXPECT_EQ(edit.txtClinic->text() + '=' + edit.clinicIen(), QStringLiteral("Surgery Clinic=40"));
        EXPECT_EQ(edit.txtPrv->text() + '=' + edit.providerIen(), QStringLiteral("SMITH,ANN=9"));
        EXPECT_EQ(edit.txtDisc->text() + '=' + edit.disciplineIen(), QStringLiteral("NURSING=6"));
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.m_lCat, 8); // Cancel still hands back the edited category
    ASSERT_TRUE(callerAlive);
    EXPECT_TRUE(caller.isVisible());
}

TEST_F(ManageCategories, EditAndDeleteNeedARow)
{
    // An empty reply leaves only the header, so there is no category row to act on.
    replyText("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), QString());
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the category that you wish to edit."),
                   QStringLiteral("Select Category"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the category that you wish to delete."),
                   QStringLiteral("Select Category"));
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        click(dialog, "cmdEdit");
        click(dialog, "cmdDelete");
        // Being refused must leave the list open, unlike an edit that goes through.
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdExit");
    });
    ui::runModal(form);
}

TEST_F(ManageCategories, AnAddedCategoryIsReloadedAndHandedBack)
{
    // The typed Diet is sent as DIET, with user 42 as owner in the fifth piece and the id piece
    // empty, since the record is new. The reply 70 is the new id, which the manager request
    // 70^42^1 then uses.
    replyText("TAVEDTPR SETCAT", QStringLiteral("DIET^^^^42^^^"), QStringLiteral("70"));
    replyText("TAVEDTPR SETMGR", QStringLiteral("70^42^1"), QStringLiteral("1"));
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        // The longer list is queued after the first load, so only the reload that follows the add
        // can show DIET: the header plus three categories makes 4 rows.
        reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), categories + QStringList{QStringLiteral("DIET^70")});
        click(dialog, "cmdAdd");
        EXPECT_EQ(form.m_lCat, 70);
        EXPECT_EQ(form.fgCat->rows(), 4);
        EXPECT_EQ(form.fgCat->textMatrix(form.fgCat->row(), frmCategories::ColCatIen), QStringLiteral("70"));
        click(dialog, "cmdAdd"); // cancelled
        // Cancelling an add hands back 0, even though 70 was current just before.
        EXPECT_EQ(form.m_lCat, 0);
        click(dialog, "cmdExit");
    });
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        static_cast<frmAddCategory &>(dialog).txtCat->setText(QStringLiteral("Diet"));
        click(dialog, "cmdOK");
    });
    // Handlers for the same form are used in the order queued, so this one takes the second click
    // on Add.
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) { click(dialog, "cmdCancel"); });
    ui::runModal(form);
}

// A new category whose save lost its reply as the session went, the dialog then left with
// Cancel: nothing is read while the session is gone, so no box, and the list keeps what it showed.
TEST_F(ManageCategories, ACategoryLeftWhileTheSessionIsGoneLeavesTheListAsItWas)
{
    // The connection is dropped while the save is being served, so by the time the form finds its
    // reply missing it can no longer ask the server what was stored.
    serve("TAVEDTPR SETCAT", [this](const testkit::FakeCall &) {
        session().setConnectionState(0);
        return FakeReply::text(QStringLiteral("70"));
    });
    session().loseReplies(QStringLiteral("TAVEDTPR SETCAT"));
    prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: your entry as a manager of DIET."),
                   modShared::LostReplyTitle());
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        const QStringList before = rowTexts(*form.fgCat, 1) + rowTexts(*form.fgCat, 2);
        // The read made when the list opened is cleared from the log, so the check below sees only
        // reads caused by the add.
        session().clearCalls();
        click(dialog, "cmdAdd");
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVEDTPR GETCATS")).isEmpty());
        EXPECT_EQ(form.fgCat->rows(), 3);
        EXPECT_EQ(rowTexts(*form.fgCat, 1) + rowTexts(*form.fgCat, 2), before);
        session().setConnectionState(1);
        click(dialog, "cmdExit");
    });
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
        static_cast<frmAddCategory &>(dialog).txtCat->setText(QStringLiteral("Diet"));
        click(dialog, "cmdOK");
        // The category dialog stays open after the lost save, so the user's entry is still there
        // and Cancel is a separate step.
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    // The manager entry needs the new category's id, which never arrived, so that request must not
    // go out.
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETMGR").isEmpty());
}

// The category forms' access keys each reach one control: the list, and the category dialog
// as it adds, edits, and takes an import's name.
TEST_F(ManageCategories, EachAccessKeyReachesOneControl)
{
    frmCategories form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &dialog) {
        // The expected empty list means no access key is claimed twice in the dialog.
        EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
        click(dialog, "cmdExit");
    });
    ui::runModal(form);
    const struct
    {
        const char *name;
        int cat;
        bool importing;
    } rows[] = {{"adding", 0, false}, {"editing", 5, false}, {"an import's name", 0, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        reply("TAVEDTPR GETMGRS", QStringLiteral("5"), {QStringLiteral("ME,MYSELF^42")});
        // The category dialog is run directly here, without the list, so its mode comes only from
        // m_lCat and ShowCategoryFieldsOnly, both set before it is shown.
        frmAddCategory category;
        category.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
        category.m_lCat = row.cat;
        if (row.importing)
            category.ShowCategoryFieldsOnly();
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &dialog) {
            EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
            click(dialog, "cmdCancel");
        });
        ui::runModal(category);
    }
}
