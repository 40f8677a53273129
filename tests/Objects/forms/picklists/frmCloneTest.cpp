/*
 * Drives the dialog that copies one pick list into another against a scripted server session. A
 * typical test registers server replies by routine and argument, queues the message box answers in
 * the order the boxes will appear, and queues a script that works the controls once frmClone is
 * up. All of this has to be in place before Execute, which runs the dialog modally and returns
 * only when the script has closed it. Execute gives the target list's number when the form ends
 * after a copy was sent, and 0 when it is cancelled or has no target lists to offer.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/frmClone.h"
#include "testkit/Mnemonics.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include <memory>
#include <utility>

using namespace zv;
using modShared::frmClone;
using testkit::FakeReply;

// The form asks for target and source lists in two separate GETCATS requests, and lists() scripts
// both for one routine. Tests that need one of them empty or refused script the requests
// themselves.
class CopyPickLists : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // This handle is the fourth piece of the target request, as in "^^^42^0^2". Change it here
        // and the scripted arguments no longer match what the form sends.
        host.user()->setHandle(42);
    }

    // Target lists and source lists of a kind.
    void lists(const char *routine, const QStringList &targets, const QStringList &sources)
    {
        const QString r = QString::fromUtf8(routine);
        // Both requests go to the same routine, so only the argument tells them apart: the target
        // request carries the user's handle and 0 in the fifth piece, the source request no handle
        // and 1.
        session().reply(r + QStringLiteral(" GETCATS"), com::Variant(QStringLiteral("^^^42^0^2")), FakeReply::list(targets));
        session().reply(r + QStringLiteral(" GETCATS"), com::Variant(QStringLiteral("^^^^1^2")), FakeReply::list(sources));
    }
    // An unknown text makes findText return -1, which clears the box, so a misspelt name shows up
    // as no choice made and not as an error here.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
};

TEST_F(CopyPickLists, EachKindSetsItsCaptionNoteAndSources)
{
    struct Row
    {
        int kind;
        const char *routine;
        const char *caption;
        // Whether the choice between two kinds of source is shown. Kind 0 has none, so the caption
        // of its second option is expected to be empty.
        bool source;
        const char *option2;
    } rows[] = {{0, "TAVEDTPR", "Copy Patient Ed Pick List", false, ""},
                {1, "TAVCPTPR", "Copy CPT Pick List", true, "CPT Categories"},
                {2, "TAVICDPR", "Copy ICD Pick List", true, "TKC+"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        lists(row.routine, {QStringLiteral("Mine^5")}, {QStringLiteral("Other^6")});
        frmClone form;
        // The script captures form by reference and reads its controls directly. That is sound
        // because the form lives until the end of the loop body, after Execute has returned.
        prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(row.caption));
            EXPECT_TRUE(form.lblInfo->text().startsWith(QStringLiteral("NOTE: This utility will copy")));
            // isVisible is true only while the parents are shown too, so this has to be checked
            // from inside the running dialog.
            EXPECT_EQ(form.fraSource->isVisible(), row.source);
            EXPECT_EQ(form.optSource2->text(), QString::fromUtf8(row.option2));
            EXPECT_EQ(form.cboTo->currentText(), QStringLiteral("Mine")); // the default list
            // The target starts on the list numbered 5, passed to Execute, but no source is
            // preselected: the user has to pick one.
            EXPECT_EQ(form.cboFrom->currentIndex(), -1);
            // A reply line is split at the caret: "Other^6" gives the text Other and the item data
            // 6, the number later sent to the server.
            EXPECT_EQ(form.cboFrom->itemData(0).toInt(), 6);
            click(dialog, "cmdCancel");
        });
        EXPECT_EQ(form.Execute(row.kind, 5), 0);
    }
}

TEST_F(CopyPickLists, ACopyTheServerAcceptsReturnsTheTarget)
{
    // Two targets, so that the result can show which one counts: Execute is given 5 (Mine), the
    // script changes to Clinic, and 8 must come back.
    lists("TAVCPTPR", {QStringLiteral("Mine^5"), QStringLiteral("Clinic^8")}, {QStringLiteral("Other^6")});
    // The argument is source^target, here 6^8 for Other into Clinic. A reply of 1 means the server
    // accepted the copy.
    session().reply(QStringLiteral("TAVCPTPR CLONE"), com::Variant(QStringLiteral("6^8")), FakeReply::text(QStringLiteral("1")));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to copy items from Other to Clinic?"),
                   QStringLiteral("Confirm"));
    frmClone form;
    prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
        choose(form.cboFrom, QStringLiteral("Other"));
        choose(form.cboTo, QStringLiteral("Clinic"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(form.Execute(1, 5), 8);
}

TEST_F(CopyPickLists, OkChecksItsChoicesBeforeAnyCall)
{
    // The same list stands on both sides, which makes it possible to pick Mine as source and
    // target and reach the refusal to copy onto itself.
    lists("TAVCPTPR", {QStringLiteral("Mine^5")}, {QStringLiteral("Mine^5")});
    // Cat has number 5, as Mine does, but comes from the second source kind. The check against
    // copying onto itself must therefore look at the source kind as well as the number, or this
    // valid copy, 5^5, would be refused.
    session().reply(QStringLiteral("TAVCPTPR OTHCATS"), com::Variant(QString()), FakeReply::list({QStringLiteral("Cat^5")}));
    session().reply(QStringLiteral("TAVCPTPR CLONEOTH"), com::Variant(QStringLiteral("5^5")), FakeReply::text(QStringLiteral("1")));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the category from which you wish to copy."),
                   QStringLiteral("Select Category"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the category to which you wish to copy."),
                   QStringLiteral("Select Category"));
    prompts.answer(ui::IDOK, QStringLiteral("You cannot copy a pick list category to itself."), QStringLiteral("Cannot Copy"));
    // The same question is answered No and then Yes, so the order of these two lines decides which
    // OK sends the copy.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to copy items from Cat to Mine?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to copy items from Cat to Mine?"));
    frmClone form;
    prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
        click(dialog, "cmdOK"); // no source
        choose(form.cboFrom, QStringLiteral("Mine"));
        // Clears the target outright, so the check for a missing target is reached whatever
        // Execute preselected.
        form.cboTo->setCurrentIndex(-1);
        click(dialog, "cmdOK"); // no target
        choose(form.cboTo, QStringLiteral("Mine"));
        click(dialog, "cmdOK"); // onto itself
        // An imported category may carry the target's number.
        form.optSource2->click();
        EXPECT_EQ(form.cboFrom->currentIndex(), -1); // the earlier choice is gone
        choose(form.cboFrom, QStringLiteral("Cat"));
        click(dialog, "cmdOK"); // No: stays open
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.cboFrom->currentText(), QStringLiteral("Cat"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(form.Execute(1, 0), 5);
    // The routine name is matched whole: the one CLONEOTH call counted below does not count as
    // CLONE.
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVCPTPR CLONE")).isEmpty());
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVCPTPR CLONEOTH")).size(), 1);
}

TEST_F(CopyPickLists, AFailedOrRefusedCopyKeepsTheFormOpen)
{
    lists("TAVEDTPR", {QStringLiteral("Mine^5")}, {QStringLiteral("Other^6")});
    session().reply(QStringLiteral("TAVEDTPR CLONE"), com::Variant(QStringLiteral("6^5")),
                    FakeReply::failure(QStringLiteral("link down")));
    // Part of a box's text is enough for a match, here the start of the confirmation question. It
    // is queued twice because each OK asks again.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure"));
    prompts.answer(ui::IDOK, QStringLiteral("List is locked"), QStringLiteral("Error"));
    frmClone form;
    prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
        choose(form.cboFrom, QStringLiteral("Other"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        // Replaces the failure registered for the same routine and argument while the form is
        // still open, so the second OK meets a server refusal instead. The negative first piece
        // marks the error, and the text after the caret is what the user sees.
        session().reply(QStringLiteral("TAVEDTPR CLONE"), com::Variant(QStringLiteral("6^5")),
                        FakeReply::text(QStringLiteral("-3^List is locked")));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        // Both choices must survive the two failed attempts, so the user can try again without
        // picking the lists anew.
        EXPECT_EQ(form.cboFrom->currentText(), QStringLiteral("Other"));
        EXPECT_EQ(form.cboTo->currentText(), QStringLiteral("Mine"));
        click(dialog, "cmdCancel");
    });
    EXPECT_EQ(form.Execute(0, 5), 0);
}

// The window takes its contents' size, and is as wide as its whole caption needs ("Copy
// Patient Ed Pick List" was cut to "Copy Pati...d Pick List").
TEST_F(CopyPickLists, EachKindsWindowIsWideEnoughForItsCaption)
{
    const struct
    {
        int kind;
        const char *routine;
    } rows[] = {{0, "TAVEDTPR"}, {1, "TAVCPTPR"}, {2, "TAVICDPR"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        lists(row.routine, {QStringLiteral("Mine^5")}, {QStringLiteral("Other^6")});
        frmClone form;
        prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
            QFont bold = dialog.font();
            bold.setBold(true);
            // The caption as a title bar draws it, beside the window's icon and three buttons,
            // each about as wide as the bar is high.
            const int caption = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle())
                + 4 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
            EXPECT_GE(dialog.width(), caption) << dialog.windowTitle().toStdString();
            EXPECT_EQ(dialog.minimumWidth(), dialog.maximumWidth()); // still of a fixed size
            click(dialog, "cmdCancel");
        });
        form.Execute(row.kind, 5);
    }
}

// The server ran the copy and its reply was lost: the target's items, read before and after,
// say what stands; a copy that went through is never sent again from the form.
TEST_F(CopyPickLists, ACopyWhoseReplyIsLostIsToldByTheTargetsItems)
{
    // The form compares the target's items before and after the copy. In the "copied" case it
    // reads one item and then two, so the list has changed; in "not copied" both reads give one
    // item, and the form stays open for a second OK. If either read fails there is nothing to
    // compare, and the form ends without offering another copy.
    const struct
    {
        const char *name;
        bool copies;     // the server copied before the reply was lost
        // Reads are counted from 1, so 0 means that none fails.
        int failedRead; // the read of the target's items that fails: 1 before the copy, 2 after
        QString told;
        // The target's number is returned even where the outcome cannot be told.
        int result;
        int copiesSent;
        int kind = 0;           // the family: 0 education, 2 ICD
        bool otherSource = false; // copied from the second source kind (the TKC+ lists)
    } cases[] = {
        {"copied", true, 0, QStringLiteral("The server did not answer, but the items of Other were copied to Mine: its list has changed."),
         5, 1},
        {"not copied", false, 0,
         QStringLiteral("The server did not answer, and the list of Mine is as it was: nothing was copied. You can copy it again."),
         5, 2},
        {"target cannot be read after", true, 2,
         QStringLiteral("it cannot be told whether the items of Other were copied to Mine"), 5, 1},
        {"target cannot be read before", true, 1,
         QStringLiteral("it cannot be told whether the items of Other were copied to Mine"), 5, 1},
        {"copied from a TKC+ list", true, 0,
         QStringLiteral("The server did not answer, but the items of Asthma Tkc were copied to Mine: its list has changed."), 5, 1,
         2, true},
        {"not copied from a TKC+ list", false, 0,
         QStringLiteral("The server did not answer, and the list of Mine is as it was: nothing was copied."), 5, 2, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases use the same routine, so calls left from an earlier one would spoil the
        // count of copies sent at the end.
        session().clearCalls();
        const QString routine = QString::fromLatin1(c.kind == 2 ? "TAVICDPR" : "TAVEDTPR");
        const QString rpc = routine + (c.otherSource ? QStringLiteral(" CLONEOTH") : QStringLiteral(" CLONE"));
        lists(qPrintable(routine), {QStringLiteral("Mine^5")}, {QStringLiteral("Other^6")});
        reply(qPrintable(routine + QStringLiteral(" OTHCATS")), QString(), {QStringLiteral("Asthma Tkc^80")});
        // Shared pointers, because the handlers capture by value: the copy handler's added item
        // must be seen by the GETITEMS handler and by the final check on the list.
        auto target = std::make_shared<QStringList>(QStringList{QStringLiteral("31^DIET^2^^^101^")});
        auto reads = std::make_shared<int>(0);
        const int failedRead = c.failedRead;
        serve(qPrintable(routine + QStringLiteral(" GETITEMS")), [target, reads, failedRead](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("5"));
            if (++*reads == failedRead)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(*target);
        });
        auto copiesLeft = std::make_shared<bool>(c.copies);
        const QString source = c.otherSource ? QStringLiteral("80^5") : QStringLiteral("6^5");
        serve(qPrintable(rpc), [target, copiesLeft, source](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), source);
            // The first copy does as the case says; another is answered and copies.
            if (std::exchange(*copiesLeft, true))
                *target << QStringLiteral("32^EXERCISE^0^^^102^");
            return FakeReply::text(QStringLiteral("1"));
        });
        const QString from = c.otherSource ? QStringLiteral("Asthma Tkc") : QStringLiteral("Other");
        const QString question = QStringLiteral("Are you sure you want to copy items from ") + from + QStringLiteral(" to Mine?");
        prompts.answer(ui::IDYES, question);
        // Some rows give only a fragment of the message, since the wording around it is not what
        // they test.
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        if (c.copiesSent > 1)
            prompts.answer(ui::IDYES, question);
        frmClone form;
        prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
            if (c.otherSource)
                form.optSource2->click();
            choose(form.cboFrom, from);
            // Set only after the lists are loaded and just before OK, so that the reply lost is
            // the copy's own.
            session().loseReplies(rpc);
            click(dialog, "cmdOK");
            // Still visible only where nothing was copied; the second OK then asks for
            // confirmation again and sends the copy that succeeds.
            if (dialog.isVisible())
                click(dialog, "cmdOK");
        });
        EXPECT_EQ(form.Execute(c.kind, 5), c.result);
        EXPECT_EQ(argumentsOf(qPrintable(rpc)).size(), c.copiesSent);
        // One item from the start plus one copied. A needless second copy would make it three.
        EXPECT_EQ(target->size(), 2); // copied once
    }
}

// Each kind's access keys reach one control each, with either source kind shown.
TEST_F(CopyPickLists, EachAccessKeyReachesOneControl)
{
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const char *routine = kind == 0 ? "TAVEDTPR" : kind == 1 ? "TAVCPTPR" : "TAVICDPR";
        lists(routine, {QStringLiteral("Mine^5")}, {QStringLiteral("Other^6")});
        frmClone form;
        prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
            EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
            click(dialog, "cmdCancel");
        });
        form.Execute(kind, 5);
    }
}

TEST_F(CopyPickLists, NoTargetListsEndsAtOnce)
{
    // An empty reply means no target lists. No script is queued for the form, because Execute must
    // return before showing it.
    session().reply(QStringLiteral("TAVICDPR GETCATS"), com::Variant(QStringLiteral("^^^42^0^2")), FakeReply::text(QString()));
    frmClone form;
    EXPECT_EQ(form.Execute(2, 5), 0);

    // With this flag set, the fifth piece of the target request changes from 0 to -1, so the reply
    // below is registered under a different argument.
    modShared::HasCACKey = true;
    session().reply(QStringLiteral("TAVICDPR GETCATS"), com::Variant(QStringLiteral("^^^42^-1^2")),
                    FakeReply::text(QStringLiteral("-1^No access")));
    prompts.answer(ui::IDOK, QStringLiteral("No access"), QStringLiteral("Error"));
    EXPECT_EQ(form.Execute(2, 5), 0);
}

TEST_F(CopyPickLists, AnErrorReplyForTheSourcesLeavesThemEmpty)
{
    session().reply(QStringLiteral("TAVICDPR GETCATS"), com::Variant(QStringLiteral("^^^42^0^2")),
                    FakeReply::list({QStringLiteral("Mine^5")}));
    // Only the source request fails. Its error is shown in a box, and the form still opens, with
    // an empty source list, because there is a target to offer.
    session().reply(QStringLiteral("TAVICDPR GETCATS"), com::Variant(QStringLiteral("^^^^1^2")),
                    FakeReply::text(QStringLiteral("-2^Sources unavailable")));
    prompts.answer(ui::IDOK, QStringLiteral("Sources unavailable"), QStringLiteral("Error"));
    frmClone form;
    prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &dialog) {
        EXPECT_EQ(form.cboFrom->count(), 0);
        // Closes the dialog without the Cancel button; the result must be 0 this way too.
        dialog.reject();
    });
    EXPECT_EQ(form.Execute(2, 5), 0);
}
