/*
 * Runs the form that adds, edits and deletes a health factor and files refusals, with the server,
 * the host and the message boxes played by the fixture. A test registers replies for exact
 * arguments and the boxes it expects, opens the form through run(), drives its widgets from the
 * script and then compares what was sent. Replies, patient, visit and prompts are shared state, so
 * the tests that loop over rows clear the recorded calls for each row. The later tests lose a
 * reply on purpose and check that the form reads the patient's records back before it says what
 * stands.
 */
#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "platform/com/OleDate.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/FakeClock.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

using namespace zv;
using modShared::frmAddHF;
using testkit::FakeReply;

// Sets up user 42, patient 77 and visit 789, the numbers that turn up in the saved arguments, and
// a server clock at 9:30 on 03/01/2024, which is the date a refusal starts with.
class HealthFactorEntry : public FormsFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, so its own set-up cannot replace the values given here.
        FormsFixture::SetUp();
        host.user()->setHandle(42);
        host.patient()->setDFN(77);
        host.encounter()->setVisitIEN(789);
        session().setServerNow(com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        // This answers the request for the whole list, "1". A form limited to learning factors
        // asks with "2", and a test of that has to register its own reply.
        reply("TAVVHF GETTYPES", QStringLiteral("1"), types);
    }

    // Hands the script to the prompts under the form's name and then runs the form modally.
    // Control comes back only when the form has closed, so a script has to leave it closed, by a
    // save, a delete or dialog.close().
    void run(frmAddHF &form, std::function<void(QDialog &)> script)
    {
        prompts.onForm(QStringLiteral("frmAddHF"), std::move(script));
        ui::runModal(form);
    }
    // Makes the type current and then ticks it, because the form treats the two apart: a type that
    // is selected but not ticked is refused at save. The text must match one entry exactly. A
    // failed ASSERT leaves only this helper, and the test itself goes on.
    static void check(frmAddHF &form, const char *type)
    {
        const auto found = form.lstRefusals->findItems(QString::fromLatin1(type), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type;
        form.lstRefusals->setCurrentItem(found.front());
        found.front()->setCheckState(Qt::Checked);
    }
    // The factor row of an IEN.
    static int rowOf(frmAddHF &form, const char *ien)
    {
        // Row numbers depend on how the form sorts the list, so the tests find a factor by its
        // number in the hidden Ien column.
        return form.fgHF->findRow(QString::fromLatin1(ien), frmAddHF::ColIen);
    }
    // The first date control made. It exists only after a form has created its date box, and only
    // in tests that keep the fake control.
    FakeDateControl &dateBox() { return *dates.made.front(); }

    // The fields are name, category, an empty one, kind and number: "SMOKER^TOBACCO^^F^21" is
    // factor 21 under TOBACCO, and kind C marks a category. The lines are out of order, so the
    // sorted rows checked in the first test are the form's own work.
    const QStringList types = {
        QStringLiteral("TOBACCO^^^C"),
        QStringLiteral("SMOKER^TOBACCO^^F^21"),
        QStringLiteral("DIABETES^^^C"),
        QStringLiteral("NON-SMOKER^TOBACCO^^F^22"),
        QStringLiteral("SKIPPED^TOBACCO^^^99"), // no kind: never a row
        QStringLiteral("DIET POOR^DIABETES^^F^11"),
        QStringLiteral("ORPHAN^ZEBRA^^F^31"), // its category line is missing
    };
    testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
    // Puts the fake date control in place of the built one. Tests that need the real check of
    // typed text call registerDateControl() themselves.
    FakeDateClass dates;
};

TEST_F(HealthFactorEntry, TheListIsAnOutlineOfCategoriesOverTheirFactors)
{
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
        EXPECT_EQ(form.SSTab1->tabText(0), QStringLiteral("Add &Health Factor"));
        EXPECT_EQ(form.SSTab1->tabText(1), QStringLiteral("Add &Refusal"));
        grid::Grid &grid = *form.fgHF;
        EXPECT_EQ(rowTexts(grid, 0), (QStringList{"Category", "Show", "", "Items", "Ien"}));
        // The seven rows are the header, two category rows and four factors. SKIPPED has no kind
        // and is left out, while ORPHAN is kept under ZEBRA although no category row exists for
        // it.
        ASSERT_EQ(grid.rows(), 7);
        EXPECT_EQ(rowTexts(grid, 1), (QStringList{"DIABETES", "", "", "", ""}));
        EXPECT_EQ(rowTexts(grid, 2), (QStringList{"DIABETES", "True", "DIABETES", "DIET POOR", "11"}));
        EXPECT_EQ(rowTexts(grid, 3), (QStringList{"TOBACCO", "", "", "", ""}));
        EXPECT_EQ(rowTexts(grid, 4), (QStringList{"TOBACCO", "True", "TOBACCO", "NON-SMOKER", "22"}));
        EXPECT_EQ(rowTexts(grid, 5), (QStringList{"TOBACCO", "True", "TOBACCO", "SMOKER", "21"}));
        EXPECT_EQ(rowTexts(grid, 6), (QStringList{"ZEBRA", "True", "ZEBRA", "ORPHAN", "31"}));
        // The hidden columns still carry data: rowOf() finds its rows through the Ien column.
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_EQ(grid.colHidden(c), c == frmAddHF::ColShow || c == frmAddHF::ColGroup || c == frmAddHF::ColIen) << c;
        EXPECT_TRUE(grid.isNode(1) && grid.isNode(3));
        EXPECT_TRUE(grid.cellBold(3, frmAddHF::ColCategory));
        EXPECT_FALSE(grid.isNode(4));
        for (int r : {2, 4, 5, 6})
            EXPECT_TRUE(grid.isRowHidden(r)) << r; // only the categories show
        // Space, Left and Right open and close a category; a double click does too.
        grid.setRow(3);
        // Space opens TOBACCO, so its first factor in row 4 shows, and Left closes it again.
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_FALSE(grid.isRowHidden(4));
        QTest::keyClick(&grid, Qt::Key_Left);
        EXPECT_TRUE(grid.isRowHidden(4));
        // The level choice is there, out of view.
        EXPECT_EQ(form.cboHF->count(), 3);
        EXPECT_EQ(form.cboHF->itemText(2), QStringLiteral("Heavy/Severe"));
        EXPECT_FALSE(form.cboHF->isVisible());
        // The date starts as the server's day, without anything being entered.
        EXPECT_EQ(form.datRefused->value(), QStringLiteral("03/01/2024"));
        dialog.close();
    });
    EXPECT_FALSE(form.m_bAdded);

    // Learning factors only are asked for with "2".
    reply("TAVVHF GETTYPES", QStringLiteral("2"), {QStringLiteral("LEARNING^^^C")});
    frmAddHF learning;
    // The flag picks the argument of the request, so it must be set before LoadHF.
    learning.m_bLearningHfOnly = true;
    learning.LoadHF();
    // The header and the LEARNING category. The list is loaded here without the form ever being
    // opened.
    EXPECT_EQ(learning.fgHF->rows(), 2);
    // The calls of both forms are recorded in one session: "1" from the first form and "2" from
    // this one.
    EXPECT_EQ(argumentsOf("TAVVHF GETTYPES"), (QStringList{"1", "2"}));
}

TEST_F(HealthFactorEntry, AFactorIsSavedOnTheActiveVisitWithTheExactArgument)
{
    // The fields are factor, entry, visit, level, user, an empty one and comment. The entry is
    // empty because this is a new factor. The reply is tied to this exact text, so a wrong field
    // would leave the save without its answer.
    replyText("TAVVHF SET", QStringLiteral("21^^789^MO^42^^Quit in 2020"), QStringLiteral("1"));
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        // A factor's row is hidden until its category is open.
        form.fgHF->expandTo(rowOf(form, "21"));
        form.fgHF->setRow(rowOf(form, "21"));
        // Index 1 is the level that is sent as "MO".
        form.cboHF->setCurrentIndex(1);
        form.txtComment->setPlainText(QStringLiteral("Quit in 2020"));
        click(dialog, "cmdOK");
    });
    EXPECT_TRUE(form.m_bAdded);
    EXPECT_EQ(form.m_sVisit, QStringLiteral("789"));
    EXPECT_EQ(form.m_sUser, QStringLiteral("42"));
    // The form was given no visit, so it asks the host once to make one ready and takes over 789.
    // When a test sets m_sVisit itself, the host is not asked.
    EXPECT_EQ(host.encounter()->prepareCalls(), QList<int>{44});
    EXPECT_EQ(argumentsOf("TAVVHF SET"), QStringList{QStringLiteral("21^^789^MO^42^^Quit in 2020")});
}

TEST_F(HealthFactorEntry, SavingNeedsAFactorAVisitAndAUser)
{
    // The boxes are listed in the order in which they must come up, and a part of the text is
    // enough to match one. The order also fixes the order of the form's checks: factor, then
    // visit, then user.
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the health factor that you wish to add for this patient."),
                   QStringLiteral("Health Factor not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the health factor"), QStringLiteral("Health Factor not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("A user must be specified."), QStringLiteral("No User"));
    // The host refuses to make a visit ready, and a user handle of 0 counts as no user, so the
    // last two checks have something to stop.
    host.encounter()->setPrepareResult(44, false);
    host.user()->setHandle(0);
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdOK"); // no row
        form.fgHF->setRow(3);   // a category row names no factor
        click(dialog, "cmdOK");
        form.fgHF->setRow(rowOf(form, "22"));
        click(dialog, "cmdOK"); // no active visit
        // Giving the form a visit directly lets the next Add pass the visit check and reach the
        // one for the user.
        form.m_sVisit = QStringLiteral("789");
        click(dialog, "cmdOK"); // no user
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
    });
    EXPECT_TRUE(argumentsOf("TAVVHF SET").isEmpty());
}

TEST_F(HealthFactorEntry, AFailedSaveKeepsTheFormOpenWithTheEntries)
{
    // The 55 in the second field is m_sVHFien, the entry being edited. The fourth field is empty
    // because no level was chosen.
    const QString argument = QStringLiteral("22^55^789^^42^^Now and then");
    // First the call itself fails, which the form reports under "System Error". Later the server
    // answers but refuses, which it reports under "Error".
    session().reply(QStringLiteral("TAVVHF SET"), com::Variant(argument), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"), QStringLiteral("Error"));
    frmAddHF form;
    form.m_sVisit = QStringLiteral("789");
    form.m_sUser = QStringLiteral("42");
    form.m_sVHFien = QStringLiteral("55");
    run(form, [&](QDialog &dialog) {
        form.fgHF->setRow(rowOf(form, "22"));
        form.txtComment->setPlainText(QStringLiteral("Now and then"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        // Replaces the failure registered for the same argument. A reply that starts with -1 is a
        // refusal, and the text after the caret is what the user is shown.
        replyText("TAVVHF SET", argument, QStringLiteral("-1^Visit is locked"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("Now and then"));
        EXPECT_EQ(form.fgHF->row(), rowOf(form, "22"));
        dialog.close();
    });
    EXPECT_FALSE(form.m_bAdded);
    // The visit was already known, so even two tries never asked the host for one.
    EXPECT_TRUE(host.encounter()->prepareCalls().isEmpty());
}

TEST_F(HealthFactorEntry, CommentLimitsHoldAtSaveAndCaretsOrLineBreaksNeverGetIn)
{
    struct Row
    {
        int page;
        int length;
        const char *title; // "" when the save goes ahead
        const char *text;
    };
    // Each limit is tried on both sides: 245 characters pass and 246 do not for a factor, 200 and
    // 201 for a refusal. A single character is too short on both pages.
    const Row rows[] = {
        {0, 245, "", ""},
        {0, 246, "Comment Too Long", "Comment cannot be longer than 245 characters."},
        {0, 1, "Comment Too Short", "Comment must be longer than 1 character."},
        {1, 200, "", ""},
        {1, 201, "Comment Too Long", "Comment cannot be longer than 200 characters."},
        {1, 1, "Comment Too Short", "Comment must be longer than 1 character."},
    };
    // Accepts whatever save is sent, so the long comments need not be spelled out as arguments.
    // The prefix "TAVVHF SET" also covers "TAVVHF SETREF". Another call without a registered reply
    // fails and names itself.
    session().setFallback([](const testkit::FakeCall &call) {
        if (call.name.startsWith(QStringLiteral("TAVVHF SET")))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    // With a fixed item for EKG, the refusal rows need no lookup and only the comment can stop
    // them.
    replyText("TAVVHF REFLIST", QStringLiteral("EKG"), QStringLiteral("600"));
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.page) + "/" + std::to_string(row.length));
        session().clearCalls();
        if (*row.title)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.text), QString::fromLatin1(row.title));
        frmAddHF form;
        form.m_sVisit = QStringLiteral("789");
        run(form, [&](QDialog &dialog) {
            form.SSTab1->setCurrentIndex(row.page);
            QPlainTextEdit *box = row.page == 0 ? form.txtComment : form.txtRefComment;
            if (row.page == 0)
                form.fgHF->setRow(rowOf(form, "21"));
            else
                check(form, "EKG");
            box->setPlainText(QString(row.length, QLatin1Char('x')));
            click(dialog, "cmdOK");
            // A form still open must belong to a row that expects a box, and it must show the page
            // where the comment is. It is closed here so that run() can return.
            if (dialog.isVisible()) {
                EXPECT_TRUE(*row.title);
                EXPECT_EQ(form.SSTab1->currentIndex(), row.page);
                dialog.close();
            }
        });
        EXPECT_EQ(form.m_bAdded, !*row.title);
    }

    // Pasted carets and line breaks are gone before anything is sent.
    session().clearCalls();
    frmAddHF form;
    form.m_sVisit = QStringLiteral("789");
    run(form, [&](QDialog &dialog) {
        form.fgHF->setRow(rowOf(form, "21"));
        // The caret and the line break each become one blank. The control character at the end
        // goes without leaving one, so the text is "one two three".
        form.txtComment->insertPlainText(QStringLiteral("one^two\r\nthree\x01"));
        EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("one two three"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVVHF SET"), QStringList{QStringLiteral("21^^789^^42^^one two three")});
}

TEST_F(HealthFactorEntry, LeavingATooShortCommentKeepsTheFocusInIt)
{
    prompts.answer(ui::IDOK, QStringLiteral("Comment must be longer than 1 character."), QStringLiteral("Comment Too Short"));
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        // Without an active window the offscreen widgets get no real focus changes, and the rule
        // that runs on leaving the comment would not be tried.
        QApplication::setActiveWindow(&dialog);
        form.txtComment->setFocus();
        QTest::keyClicks(form.txtComment, QStringLiteral("x"));
        form.fgHF->setFocus();
        // Pending events run first, so that the focus is checked where it finally comes to rest.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.txtComment);
        dialog.close();
    });
}

TEST_F(HealthFactorEntry, TheMammogramItemTheServerKeepsIsFixedAndSent)
{
    // The type is sent in capitals although the list shows "Mammogram". A number in the reply
    // fixes the item and locks its box and button. An empty reply, as for EKG, leaves the item to
    // the user and only puts a search hint in the box.
    replyText("TAVVHF REFLIST", QStringLiteral("MAMMOGRAM"), QStringLiteral("555"));
    replyText("TAVVHF REFLIST", QStringLiteral("EKG"), QString());
    // The fields are type, item, patient, date and comment. Unlike a factor's save, it names the
    // patient and no visit.
    replyText("TAVVHF SETREF", QStringLiteral("MAMMOGRAM^555^77^03/01/2024^Declined today"), QStringLiteral("1"));
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        form.SSTab1->setCurrentIndex(1);
        check(form, "EKG"); // no fixed item: a search hint
        EXPECT_EQ(form.txtItem->text(), QStringLiteral("Diag. Procedure"));
        EXPECT_TRUE(form.txtItem->isEnabled());
        EXPECT_EQ(form.lblItem->text(), QStringLiteral("&EKG"));
        check(form, "Mammogram"); // the second type unchecks the first
        EXPECT_EQ(form.lstRefusals->findItems(QStringLiteral("EKG"), Qt::MatchExactly).front()->checkState(), Qt::Unchecked);
        EXPECT_EQ(form.lblItem->text(), QStringLiteral("&Mammogram"));
        EXPECT_EQ(form.txtItem->text(), QStringLiteral("MAMMOGRAM"));
        EXPECT_EQ(form.itemIen(), QStringLiteral("555"));
        EXPECT_FALSE(form.txtItem->isEnabled());
        EXPECT_FALSE(form.cmdItem->isEnabled());
        form.txtRefComment->setPlainText(QStringLiteral("Declined today"));
        click(dialog, "cmdOK");
    });
    EXPECT_TRUE(form.m_bAdded);
    // The server is asked once for each type as it is ticked. Saving does not ask again.
    EXPECT_EQ(argumentsOf("TAVVHF REFLIST"), (QStringList{"EKG", "MAMMOGRAM"}));
    EXPECT_EQ(argumentsOf("TAVVHF SETREF"), QStringList{QStringLiteral("MAMMOGRAM^555^77^03/01/2024^Declined today")});
}

TEST_F(HealthFactorEntry, AFailedRefusalKeepsTheFormOpenWithTheEntries)
{
    const QString argument = QStringLiteral("MAMMOGRAM^555^77^03/01/2024^Declined today");
    replyText("TAVVHF REFLIST", QStringLiteral("MAMMOGRAM"), QStringLiteral("555"));
    session().reply(QStringLiteral("TAVVHF SETREF"), com::Variant(argument), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Patient is locked"), QStringLiteral("Error"));
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        form.SSTab1->setCurrentIndex(1);
        check(form, "Mammogram");
        form.txtRefComment->setPlainText(QStringLiteral("Declined today"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        // The same argument now gets a refusal in place of the failed call. Both ways leave the
        // item 555 and the comment in the form, so Add can simply be pressed again.
        replyText("TAVVHF SETREF", argument, QStringLiteral("-1^Patient is locked"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.SSTab1->currentIndex(), 1);
        EXPECT_EQ(form.itemIen(), QStringLiteral("555"));
        EXPECT_EQ(form.txtRefComment->toPlainText(), QStringLiteral("Declined today"));
        dialog.close();
    });
    EXPECT_FALSE(form.m_bAdded);
    EXPECT_EQ(argumentsOf("TAVVHF SETREF").size(), 2);
}

TEST_F(HealthFactorEntry, ARefusalNeedsACheckedTypeAndAnItemFromItsLookup)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.07^BP^^^250^^^^.01;.02"), {QStringLiteral("5^^BP^BLOOD PRESSURE")});
    // The list shows "Measurement" but the save sends "MEASUREMENTS", so the caption alone does
    // not tell what goes to the server.
    replyText("TAVVHF SETREF", QStringLiteral("MEASUREMENTS^5^77^03/01/2024^"), QStringLiteral("1"));
    // Four boxes are expected in this order: Add with no type, typing an item with no type, Add
    // with a type selected but not ticked, and Add with a ticked type but no item.
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the refusal type that you wish to add for this patient."),
                   QStringLiteral("Refusal Type not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select a refusal type from the above list."), QStringLiteral("Type Not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first click the checkbox for the refusal type"), QStringLiteral("Refusal Type not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the specific refusal item"), QStringLiteral("Item Not Selected"));
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) {
        EXPECT_EQ(lookup.windowTitle(), QStringLiteral("Lookup Measurement"));
        click(lookup, "cmdSelect");
    });
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        form.SSTab1->setCurrentIndex(1);
        click(dialog, "cmdOK"); // no type
        QTest::keyClicks(form.txtItem, QStringLiteral("b")); // typing before a type is chosen
        EXPECT_TRUE(form.txtItem->text().isEmpty());
        form.lstRefusals->setCurrentRow(5); // selected, not checked
        click(dialog, "cmdOK");
        check(form, "Measurement");
        click(dialog, "cmdOK"); // no item
        // The typed text goes to the lookup in capitals, as BP. The choice then replaces it with
        // the full name and sets the item's number, 5.
        QTest::keyClicks(form.txtItem, QStringLiteral("bp"));
        click(dialog, "cmdItem");
        EXPECT_EQ(form.txtItem->text(), QStringLiteral("BLOOD PRESSURE"));
        EXPECT_EQ(form.itemIen(), QStringLiteral("5"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVVHF SETREF"), QStringList{QStringLiteral("MEASUREMENTS^5^77^03/01/2024^")});
}

TEST_F(HealthFactorEntry, TheRefusalDateIsCheckedAtSaveThoughItsBoxWasNeverLeft)
{
    // Replaces the fake that the fixture set up.
    testkit::registerDateControl(); // the built control: its own check of what was typed
    replyText("TAVVHF REFLIST", QStringLiteral("MAMMOGRAM"), QStringLiteral("555"));
    replyText("TAVVHF SETREF", QStringLiteral("MAMMOGRAM^555^77^02/28/2024^"), QStringLiteral("1"));
    struct Row
    {
        const char *name;
        const char *pasted; // into the date box, which keeps the focus
        const char *refusal; // the date control's box, "" for none
        QStringList saves;
    };
    const Row rows[] = {
        {"carets pasted", "03/01/2024^X^Y", "Date entered is invalid", {}},
        {"no such day", "13/45/2024", "Date entered is invalid", {}},
        {"a date", "02/28/2024", "", {"MAMMOGRAM^555^77^02/28/2024^"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The wait below ends as soon as a message has been shown, so boxes left from the row
        // before would end it too early.
        host.session()->clearCalls();
        prompts.clearShown();
        if (*row.refusal)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.refusal), QStringLiteral("Invalid Date"));
        frmAddHF form;
        bool stayedOpen = false;
        QString dateAfter;
        run(form, [&](QDialog &dialog) {
            form.SSTab1->setCurrentIndex(1);
            check(form, "Mammogram");
            auto *box = form.datRefused->findChild<QLineEdit *>(QStringLiteral("txtDate"));
            ASSERT_NE(box, nullptr);
            testkit::activate(box);
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            box->insert(QString::fromLatin1(row.pasted));
            // A click with the mouse would take the focus away and let the date box check itself.
            // The shortcut does not, so the save has to ask for that check.
            QTest::keyClick(box, Qt::Key_A, Qt::AltModifier); // "&Add", the focus staying in the box
            // Either outcome ends the wait: the form closes after a save, or a box reports the
            // date.
            EXPECT_TRUE(testkit::waitFor([&] { return !dialog.isVisible() || !prompts.messages().isEmpty(); }));
            stayedOpen = dialog.isVisible();
            dateAfter = form.datRefused->value();
            if (stayedOpen)
                dialog.close();
        });
        // A refused date means two things together: the form stays open and nothing is sent.
        EXPECT_EQ(stayedOpen, row.saves.isEmpty());
        EXPECT_EQ(argumentsOf("TAVVHF SETREF"), row.saves);
        if (stayedOpen)
            EXPECT_EQ(dateAfter, QStringLiteral("03/01/2024")); // the last date the box took
    }
}

TEST_F(HealthFactorEntry, ARefusedDateAfterTheServersDayGoesBackToToday)
{
    prompts.answer(ui::IDOK, QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Historical Date"));
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        form.SSTab1->setCurrentIndex(1);
        dateBox().enter(QStringLiteral("02/28/2024"));
        EXPECT_EQ(form.datRefused->value(), QStringLiteral("02/28/2024"));
        // The value goes back to the server's day, 03/01/2024, and not to the 02/28/2024 that was
        // accepted just before.
        dateBox().enter(QStringLiteral("03/02/2024")); // a day after the server's
        EXPECT_EQ(form.datRefused->value(), QStringLiteral("03/01/2024"));
        dialog.close();
    });
    EXPECT_FALSE(dateBox().PastOnly()); // the control itself allows the future
    EXPECT_TRUE(dateBox().DateOnly());
}

TEST_F(HealthFactorEntry, DeleteAsksAndClosesWithoutMarkingAnAddition)
{
    session().reply(QStringLiteral("TAVVHF DEL"), com::Variant(QStringLiteral("55")), FakeReply::failure(QStringLiteral("link down")));
    // The four questions go with the four clicks below: No sends nothing, then one call fails, one
    // is refused with -1 and one succeeds. That makes three calls in all.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    prompts.answer(ui::IDOK, QStringLiteral("Entry is locked"), QStringLiteral("Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
    frmAddHF form;
    form.m_sVHFien = QStringLiteral("55");
    // An edit begins with the caller loading the list. The form then neither loads it a second
    // time when it opens, as the single GETTYPES call at the end shows, nor presets the refusal
    // date.
    form.LoadHF();
    // The changes of caption, page and button that turn the add form into an edit form are made
    // from outside, here by the test in the caller's place.
    form.SSTab1->setTabText(0, QStringLiteral("Edit &Health Factor"));
    form.SSTab1->setTabVisible(1, false);
    form.cmdOK->setText(QStringLiteral("&Save"));
    form.cmdDelete->show();
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.datRefused->value().isEmpty()); // the caller loaded the list: no date set
        click(dialog, "cmdDelete"); // No
        click(dialog, "cmdDelete"); // the call fails
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVVHF DEL", QStringLiteral("55"), QStringLiteral("-1^Entry is locked"));
        click(dialog, "cmdDelete"); // refused
        EXPECT_TRUE(dialog.isVisible());
        replyText("TAVVHF DEL", QStringLiteral("55"), QStringLiteral("1"));
        click(dialog, "cmdDelete");
    });
    EXPECT_FALSE(form.isVisible());
    // A deletion does not set m_bAdded, so that flag alone does not tell a caller that the record
    // is gone.
    EXPECT_FALSE(form.m_bAdded);
    EXPECT_EQ(argumentsOf("TAVVHF DEL").size(), 3);
    EXPECT_EQ(argumentsOf("TAVVHF GETTYPES").size(), 1);
}

TEST_F(HealthFactorEntry, LearningFactorsOfferEducationTopicsToRefuse)
{
    // The learning list is requested with "2", which the fixture's own set-up does not answer.
    reply("TAVVHF GETTYPES", QStringLiteral("2"), types);
    replyText("TAVVHF REFLIST", QStringLiteral("EKG"), QString());
    reply("TAVVPED GETTYPES", QStringLiteral("0"), {QStringLiteral("DIET^DIET^^^^C"), QStringLiteral("DT-SALT^DIET^^^88^")});
    replyText("TAVVHF SETREF", QStringLiteral("EDUCATION TOPICS^88^77^03/01/2024^"), QStringLiteral("1"));
    prompts.onForm(QStringLiteral("frmLookupEd2"), [&](QDialog &selector) {
        auto &topic = static_cast<modShared::frmLookupEd2 &>(selector);
        // The form passes its own setting on to the topic selector.
        EXPECT_TRUE(topic.m_bRequireCACKey);
        // Row 1 is the category DIET, which starts closed. Opening it brings up DT-SALT in row 2,
        // whose number, 88, becomes the refused item.
        topic.fgEd->toggleNode(1);
        topic.fgEd->setRow(2);
        click(selector, "cmdOK");
    });
    frmAddHF form;
    form.m_bLearningHfOnly = true;
    form.m_bRequireCACKey = true;
    run(form, [&](QDialog &dialog) {
        form.SSTab1->setCurrentIndex(1); // entering the page checks the first type
        // This happens for a form of learning factors. On an ordinary form the page opens with no
        // type ticked, and Add then says that one must be selected.
        EXPECT_EQ(form.lstRefusals->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(form.lstRefusals->item(form.lstRefusals->count() - 1)->text(), QStringLiteral("Education Topic"));
        check(form, "Education Topic");
        click(dialog, "cmdItem");
        EXPECT_EQ(form.itemIen(), QStringLiteral("88"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVVHF SETREF"), QStringList{QStringLiteral("EDUCATION TOPICS^88^77^03/01/2024^")});
}

TEST_F(HealthFactorEntry, WithoutAConnectedSessionNothingIsAskedOrSaved)
{
    // State 0 means not connected. The list stays empty without a box, and only Add tells the
    // user.
    session().setConnectionState(0);
    frmAddHF form;
    prompts.answer(ui::IDOK, QStringLiteral("The connection to the server is gone, so nothing was stored."),
                   QStringLiteral("Not Connected"));
    run(form, [&](QDialog &dialog) {
        EXPECT_LE(form.fgHF->rows(), 1); // no factors
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
    });
    EXPECT_TRUE(session().calls().isEmpty());
}

// A save whose reply goes with the connection (No to reconnecting) cannot be looked for: the
// form stays open with its entries, its box offering the sign-on. Signed on from it, the save is
// looked for at once; left signed off, the next Add says so again and sends nothing, and once
// connected it looks first. Found on file, the form closes as added: never stored twice.
TEST_F(HealthFactorEntry, ASaveLostWithTheConnectionKeepsTheFormAndIsLookedForBeforeAnythingIsSent)
{
    const QString argument = QStringLiteral("21^^789^^42^^Quit");
    // The line as it is read back: category, factor, date, level, an empty field, visit, entry,
    // factor number and comment. The form recognises its own save by comparing such a line with
    // what it sent.
    const QString stored = QStringLiteral("TOBACCO^SMOKER^03/01/2024^^^789^5001^21^Quit^");
    const QString untold = QStringLiteral("it cannot be told now whether the SMOKER health factor was stored. The form stays open "
                                          "with your entries: once you have signed on again, Add looks for it");
    host.encounter()->setPrepareResult(44, true);
    // Losing the reply now also ends the connection, so the form cannot read back right away.
    session().setConnectionGoesWithLostReply(true);
    for (const bool signOn : {false, true}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        // Lets the box's sign-on succeed in this session and counts how often it was used. It
        // lives for one row, so each count starts at zero.
        const testkit::LentSignOn lent(session());
        session().setConnectionState(1);
        session().clearCalls();
        prompts.clearShown();
        replyText("TAVVHF SET", argument, QStringLiteral("5001"));
        // The server carries out the save, but its answer never reaches the form.
        session().loseReplies(QStringLiteral("TAVVHF SET"));
        reply("TAVVHF GET", QStringLiteral("77"), {stored});
        // Retry in this box signs on again and Cancel leaves the user signed off.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL, untold, modShared::LostReplyTitle());
        if (!signOn)
            prompts.answer(ui::IDCANCEL, untold, modShared::LostReplyTitle());
        prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the SMOKER health factor is on file."));
        frmAddHF form;
        run(form, [&](QDialog &dialog) {
            form.fgHF->expandTo(rowOf(form, "21"));
            form.fgHF->setRow(rowOf(form, "21"));
            form.txtComment->setPlainText(QStringLiteral("Quit"));
            click(dialog, "cmdOK");
            if (!signOn) {
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("Quit"));
                click(dialog, "cmdOK"); // still signed off: told again, nothing sent
                EXPECT_TRUE(dialog.isVisible());
                // Once connected, the next Add reads the factors first, finds the entry and closes
                // the form. Three presses of Add have then led to a single save.
                session().setConnectionState(1);
                click(dialog, "cmdOK");
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        // Each box that was expected must also have come up. A leftover one is named in the
        // failure.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_TRUE(form.m_bAdded);
        EXPECT_EQ(lent.signs(), signOn ? 1 : 0);
        EXPECT_EQ(argumentsOf("TAVVHF SET").size(), 1);
        EXPECT_EQ(argumentsOf("TAVVHF GET").size(), 1) << "read only once connected";
    }
    session().setConnectionGoesWithLostReply(false);
}

TEST_F(HealthFactorEntry, TabRunsThroughEachPageThenTheButtonsAndTheTabs)
{
    testkit::registerDateControl(); // the built control, for its own two widgets
    frmAddHF form;
    run(form, [&](QDialog &dialog) {
        QApplication::setActiveWindow(&dialog);
        // Collects the names of the widgets that get the focus as Tab is pressed. The tab bar is
        // recognised by its parent and noted as "tabs". If the focus is lost, the list ends early
        // and the comparison fails.
        const auto tabsFrom = [&](QWidget *start, int count) {
            start->setFocus();
            QStringList order;
            for (int i = 0; i < count; ++i) {
                QWidget *focus = QApplication::focusWidget();
                if (!focus)
                    break;
                order << (focus->parentWidget() == form.SSTab1 ? QStringLiteral("tabs") : focus->objectName());
                QTest::keyClick(focus, Qt::Key_Tab);
            }
            return order;
        };
        // One stop more than the page has, so the last entry shows that Tab comes round to where
        // it began.
        EXPECT_EQ(tabsFrom(form.fgHF, 6), (QStringList{"fgHF", "txtComment", "cmdOK", "cmdCancel", "tabs", "fgHF"}));
        form.SSTab1->setCurrentIndex(1);
        EXPECT_EQ(tabsFrom(form.lstRefusals, 9), (QStringList{"lstRefusals", "txtItem", "cmdItem", "txtDate", "txtRefComment",
                                                               "cmdOK", "cmdCancel", "tabs", "lstRefusals"}));
        dialog.close();
    });
}

TEST_F(HealthFactorEntry, AddClickedWithTheMouseLooksUpTheTypedRefusalItemFirst)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.07^BP^^^250^^^^.01;.02"), {QStringLiteral("5^^BP^BLOOD PRESSURE")});
    replyText("TAVVHF SETREF", QStringLiteral("MEASUREMENTS^5^77^03/01/2024^"), QStringLiteral("1"));
    // Choosing an entry in the lookup lets the save go on by itself. Cancelling it stops the save,
    // and the form stays open with the focus in the item box.
    struct Row
    {
        const char *name;
        const char *button; // of the lookup form
        int stores;
    };
    const Row rows[] = {{"chosen", "cmdSelect", 1}, {"cancelled", "cmdCancel", 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) { click(lookup, row.button); });
        bool stayedOpen = false;
        frmAddHF form;
        run(form, [&](QDialog &dialog) {
            form.SSTab1->setCurrentIndex(1);
            check(form, "Measurement");
            testkit::typeInto(form.txtItem, QStringLiteral("bp"));
            // A real mouse click takes the focus from the item box before it reaches the button.
            // The typed "bp" still has to be looked up at that moment, and the save must wait for
            // the choice.
            testkit::clickWithMouse(form.cmdOK);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(form.focusWidget(), form.txtItem);
                dialog.close();
            }
        });
        EXPECT_EQ(stayedOpen, row.stores == 0);
        EXPECT_EQ(argumentsOf("TAVVHF SETREF").size(), row.stores);
        // One lookup per row: the click must not open it once on leaving the box and again at
        // save.
        EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
    }
}

// The form keeps the patient and visit it was opened for: another one committed while it is
// open stops a refusal's save, and behind the delete question the deletion, with a word, and
// the form closes; with no change both go as usual.
TEST_F(HealthFactorEntry, ARefusalOrADeleteGoesOnlyToThePatientAndVisitTheFormWasOpenedFor)
{
    replyText("TAVVHF REFLIST", QStringLiteral("MAMMOGRAM"), QStringLiteral("555"));
    replyText("TAVVHF SETREF", QStringLiteral("MAMMOGRAM^555^77^03/01/2024^"), QStringLiteral("1"));
    replyText("TAVVHF DEL", QStringLiteral("55"), QStringLiteral("1"));
    const struct
    {
        const char *name;
        std::function<void()> commit;
        QString told; // "" for no change
    } rows[] = {
        {"no change", [] {}, {}},
        {"another patient", [this] { host.changePatient(78, QStringLiteral("OTHER,PATIENT")); },
         QStringLiteral("The patient changed to OTHER,PATIENT while %1; %2.")},
        {"another visit", [this] { host.changeVisit(790); }, QStringLiteral("The visit changed while %1; %2.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        // The commits change the host for good, so patient and visit are put back before each half
        // of a row. Without this the delete form would open for the patient that the first half
        // left behind.
        const auto opened = [this] {
            host.patient()->setDFN(77);
            host.encounter()->setVisitIEN(789);
        };
        opened();
        if (!row.told.isEmpty())
            prompts.answer(ui::IDOK, row.told.arg(QStringLiteral("this form was open"), QStringLiteral("nothing was saved")));
        {
            frmAddHF form;
            run(form, [&](QDialog &dialog) {
                form.SSTab1->setCurrentIndex(1);
                check(form, "Mammogram");
                // The change comes after the form has opened and before Add, so it is the save
                // that has to notice it.
                row.commit();
                click(dialog, "cmdOK");
                EXPECT_FALSE(dialog.isVisible());
            });
        }
        opened();
        // The commit runs while the question is showing. The form must therefore compare patient
        // and visit after the answer, since a check before the question would see no change.
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?")).during(row.commit);
        if (!row.told.isEmpty())
            prompts.answer(ui::IDOK, row.told.arg(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
        {
            frmAddHF form;
            form.m_sVHFien = QStringLiteral("55");
            form.cmdDelete->show();
            run(form, [&](QDialog &dialog) {
                click(dialog, "cmdDelete");
                EXPECT_FALSE(dialog.isVisible());
            });
        }
        // One call in the unchanged row and none in the other two, although the form closes in all
        // three.
        EXPECT_EQ(argumentsOf("TAVVHF SETREF").size(), row.told.isEmpty() ? 1 : 0);
        EXPECT_EQ(argumentsOf("TAVVHF DEL").size(), row.told.isEmpty() ? 1 : 0);
    }
}

// A short comment left by clicking "&Add" is refused once: the leave rule's box keeps the
// focus in the comment and the click does not land, so the save's own check does not ask
// again; quick or slow, nothing is saved. The refusal page's comment does the same.
TEST_F(HealthFactorEntry, AShortCommentLeftByClickingAddIsRefusedWithOneBox)
{
    const struct
    {
        const char *name;
        const testkit::ClickWay &way;
        bool refusal;
    } rows[] = {{"quick", testkit::clickWays[0], false}, {"slow", testkit::clickWays[1], false},
                {"refusal page, quick", testkit::clickWays[0], true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        prompts.answer(ui::IDOK, QStringLiteral("Comment must be longer than 1 character."), QStringLiteral("Comment Too Short"));
        frmAddHF form;
        run(form, [&](QDialog &dialog) {
            QPlainTextEdit *comment = form.txtComment;
            if (row.refusal) {
                form.SSTab1->setCurrentIndex(1);
                comment = form.txtRefComment;
            } else {
                // With a factor chosen, the short comment is the only thing left for a save to
                // refuse, so a click that did land would ask a second time.
                const int factor = rowOf(form, "22");
                form.fgHF->expandTo(factor);
                form.fgHF->setRow(factor);
            }
            ASSERT_TRUE(testkit::activate(&form));
            comment->setFocus();
            QTest::keyClicks(comment, QStringLiteral("x"));
            row.way.click(form.cmdOK);
            // What the click left posted (a deferred check of its own) runs before counting.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(testkit::waitFor([&] { return comment->hasFocus(); }));
            EXPECT_TRUE(dialog.isVisible());
            // Counts this one text, so a second box from the save's own check would make it 2.
            EXPECT_EQ(prompts.messages().count(QStringLiteral("Comment must be longer than 1 character.")), 1);
            dialog.close();
        });
        // Each row counts its boxes from zero.
        prompts.clearShown();
        EXPECT_TRUE(argumentsOf("TAVVHF SET").isEmpty());
        EXPECT_TRUE(argumentsOf("TAVVHF SETREF").isEmpty());
    }
}

// Each step of a factor's save fails in turn: the visit's Prepare, then "TAVVHF SET" with no
// reply, with an error reply (with and without its message), and run with its reply lost, the
// patient's factors then read back. The user is told what stands; a form left open stores on
// the second Add, a form that closed has none, so the factor is never stored twice.
TEST_F(HealthFactorEntry, EachStepOfAFactorsSaveFailingSaysWhatStandsAndNeverStoresItTwice)
{
    // The argument has no level and no entry number: a new factor 21 on visit 789 for user 42.
    const QString argument = QStringLiteral("21^^789^^42^^Quit");
    const QString stored = QStringLiteral("TOBACCO^SMOKER^03/01/2024^^^789^5001^21^Quit^");
    // An entry for another factor is on file in both readable cases, so finding some entry on the
    // same day and visit is not enough to count as stored.
    const QString other = QStringLiteral("TOBACCO^NON-SMOKER^03/01/2024^^^789^5002^22^^");
    // Says what the read-back finds: the entry, only others, or a failed call. NoRead marks the
    // rows where the form must not read back at all, which the count of GET calls confirms.
    enum Read { Holds, HoldsNot, Fails, NoRead };
    const struct
    {
        const char *name;
        bool prepared;       // the host makes the visit ready
        FakeReply save;      // the first SET's answer
        bool lost;           // run, then its reply lost
        Read read;           // what the read-back finds
        QStringList told;    // the boxes, in order, by a part of their texts
        bool stays;          // the form stays open for another Add
        bool added;
    } rows[] = {
        {"no visit ready", false, FakeReply::text("1"), false, NoRead, {"An active visit has not been selected."}, true, false},
        {"no reply", true, FakeReply::failure("link down"), false, NoRead, {"link down"}, true, false},
        {"an error reply", true, FakeReply::text("-1^The visit is locked"), false, NoRead, {"The visit is locked"}, true, false},
        {"an error reply without a message", true, FakeReply::text("-1"), false, NoRead,
         {"The health factor was refused by the server (error 1), which gave no reason."}, true, false},
        {"lost, and stored", true, FakeReply::text("5001"), true, Holds,
         {"The server did not answer, but the SMOKER health factor is on file."}, false, true},
        {"lost, and not stored", true, FakeReply::text("5001"), true, HoldsNot,
         {"the SMOKER health factor is not on file: nothing was stored."}, true, false},
        {"lost, and the read-back fails too", true, FakeReply::text("5001"), true, Fails,
         {"cannot be told whether the SMOKER health factor was stored"}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.clearShown();
        host.encounter()->setPrepareResult(44, row.prepared);
        session().reply(QStringLiteral("TAVVHF SET"), com::Variant(argument), row.save);
        // The reply registered above is still given by the server, but it is lost on its way to
        // the form.
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVHF SET"));
        if (row.read == Fails)
            session().reply(QStringLiteral("TAVVHF GET"), com::Variant(QStringLiteral("77")), FakeReply::failure("down"));
        else
            reply("TAVVHF GET", QStringLiteral("77"), row.read == Holds ? QStringList{other, stored} : QStringList{other});
        for (const QString &text : row.told)
            prompts.answer(ui::IDOK, text);
        frmAddHF form;
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            form.fgHF->expandTo(rowOf(form, "21"));
            form.fgHF->setRow(rowOf(form, "21"));
            form.txtComment->setPlainText(QStringLiteral("Quit"));
            click(dialog, "cmdOK");
            stayed = dialog.isVisible();
            EXPECT_EQ(prompts.messages().size(), row.told.size());
            // The script ends here for a form that has closed, because it has no second Add to
            // press.
            if (!stayed)
                return;
            // The server and the visit back: the second Add stores it once.
            host.encounter()->setPrepareResult(44, true);
            replyText("TAVVHF SET", argument, QStringLiteral("5001"));
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(stayed, row.stays);
        // A form that stayed open has stored the factor with the second Add. One that closed
        // counts as added only if the read-back found the entry, so the unreadable row leaves the
        // flag false.
        EXPECT_EQ(form.m_bAdded, row.added || row.stays);
        // Sent once, or once more after a failure the server did nothing with.
        const bool sentFirst = row.prepared;
        // With no visit ready, the first Add sends nothing and the second one sends, 0 + 1 = 1.
        // After a failed call it is 1 + 1 = 2, and for a save that was lost but stored 1 + 0 = 1.
        EXPECT_EQ(argumentsOf("TAVVHF SET").size(), (sentFirst ? 1 : 0) + (row.stays ? 1 : 0));
        // Only a lost reply leads to a read-back. A failed call or an error reply already says
        // that nothing was stored.
        EXPECT_EQ(argumentsOf("TAVVHF GET").size(), row.lost ? 1 : 0);
    }
}

// A change of the level alone whose reply was lost: the factor read back must hold the level
// sent (listed by its name or its code), or the change is not on file and goes once more.
TEST_F(HealthFactorEntry, ALevelChangeWhoseReplyIsLostIsReadBackByItsLevel)
{
    // An edit of entry 55. The entry already exists, so finding it on file proves nothing by
    // itself and its content has to be compared.
    const QString argument = QStringLiteral("21^55^789^MO^42^^Quit");
    const struct
    {
        const char *name;
        // The level sent is "MO". The read-back may show it as "MODERATE" or as "mo", so the
        // comparison has to know both forms and ignore case.
        const char *listed; // the level the read-back lists
        bool stored;
    } rows[] = {
        {"stored, listed by name", "MODERATE", true},
        {"stored, listed by code", "mo", true},
        {"not stored", "MINIMAL", false},
        {"not stored, no level before", "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.clearShown();
        replyText("TAVVHF SET", argument, QStringLiteral("55"));
        session().loseReplies(QStringLiteral("TAVVHF SET"));
        reply("TAVVHF GET", QStringLiteral("77"),
              {QStringLiteral("TOBACCO^SMOKER^03/01/2024^%1^^789^55^21^Quit^").arg(QString::fromLatin1(row.listed))});
        prompts.answer(ui::IDOK, row.stored ? QStringLiteral("The server did not answer, but the SMOKER health factor is on file.")
                                            : QStringLiteral("the SMOKER health factor is not on file: nothing was stored."));
        frmAddHF form;
        form.m_sVisit = QStringLiteral("789");
        form.m_sUser = QStringLiteral("42");
        form.m_sVHFien = QStringLiteral("55");
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            form.fgHF->expandTo(rowOf(form, "21"));
            form.fgHF->setRow(rowOf(form, "21"));
            // Must be the level that the argument above spells out as "MO".
            form.cboHF->setCurrentIndex(1);
            form.txtComment->setPlainText(QStringLiteral("Quit"));
            click(dialog, "cmdOK");
            stayed = dialog.isVisible();
            if (!stayed)
                return;
            replyText("TAVVHF SET", argument, QStringLiteral("55"));
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(stayed, !row.stored);
        // True in all rows: either the read-back found the change, or the second Add stored it.
        EXPECT_TRUE(form.m_bAdded);
        EXPECT_EQ(argumentsOf("TAVVHF SET").size(), row.stored ? 1 : 2);
        // The second Add succeeds without a word, so the box about the lost reply stays the only
        // one.
        EXPECT_EQ(prompts.messages().size(), 1);
    }
}

// A refusal's "TAVVHF SETREF" fails in each way in turn; the read-back looks among the
// patient's refusals for its type and item on its day.
TEST_F(HealthFactorEntry, ARefusalWhoseReplyIsLostIsLookedForAndNeverStoredTwice)
{
    const QString argument = QStringLiteral("MAMMOGRAM^555^77^03/01/2024^Declined today");
    replyText("TAVVHF REFLIST", QStringLiteral("MAMMOGRAM"), QStringLiteral("555"));
    const QString refusal = QStringLiteral("^81^^MAMMOGRAM^555^MAMMOGRAM BILATERAL^^^03/01/2024^0^^Declined today");
    // The same type, item and comment as the refusal sent, but on 02/01/2023. Only the day tells
    // the two apart, so a search without it would take this old refusal for the new one.
    const QString earlier = QStringLiteral("^80^^MAMMOGRAM^555^MAMMOGRAM BILATERAL^^^02/01/2023^0^^Declined today");
    enum Read { Holds, HoldsNot, Fails, NoRead };
    const struct
    {
        const char *name;
        FakeReply save;
        bool lost;
        Read read;
        QStringList told;
        bool stays;
    } rows[] = {
        {"no reply", FakeReply::failure("link down"), false, NoRead, {"link down"}, true},
        {"an error reply", FakeReply::text("-1^No refusal may be filed today"), false, NoRead, {"No refusal may be filed today"}, true},
        {"an error reply without a message", FakeReply::text("-1"), false, NoRead, {"The refusal was refused by the server (error 1)"}, true},
        {"lost, and stored", FakeReply::text("81"), true, Holds, {"but the refusal of MAMMOGRAM is on file."}, false},
        {"lost, another day's only", FakeReply::text("81"), true, HoldsNot, {"the refusal of MAMMOGRAM is not on file"}, true},
        {"lost, unreadable", FakeReply::text("81"), true, Fails, {"cannot be told whether the refusal of MAMMOGRAM was stored"}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.clearShown();
        session().reply(QStringLiteral("TAVVHF SETREF"), com::Variant(argument), row.save);
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVHF SETREF"));
        // The refusals are read with a call of their own, not with the one for factors, and again
        // by patient 77.
        if (row.read == Fails)
            session().reply(QStringLiteral("TAVREF GET"), com::Variant(QStringLiteral("77")), FakeReply::failure("down"));
        else
            reply("TAVREF GET", QStringLiteral("77"), row.read == Holds ? QStringList{earlier, refusal} : QStringList{earlier});
        for (const QString &text : row.told)
            prompts.answer(ui::IDOK, text);
        frmAddHF form;
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            form.SSTab1->setCurrentIndex(1);
            check(form, "Mammogram");
            form.txtRefComment->setPlainText(QStringLiteral("Declined today"));
            click(dialog, "cmdOK");
            stayed = dialog.isVisible();
            EXPECT_EQ(prompts.messages().size(), row.told.size());
            if (!stayed)
                return;
            replyText("TAVVHF SETREF", argument, QStringLiteral("81"));
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(stayed, row.stays);
        // Added either by the second Add or because the read-back found the refusal. Only the
        // unreadable row ends with neither.
        EXPECT_EQ(form.m_bAdded, row.stays || row.read == Holds);
        EXPECT_EQ(argumentsOf("TAVVHF SETREF").size(), row.stays ? 2 : 1);
    }
}

// A delete whose reply is lost: the factor still listed keeps the form for another Delete;
// gone, the form closes as after a delete; unreadable, it closes and its caller reads again.
TEST_F(HealthFactorEntry, ADeleteWhoseReplyIsLostSaysWhatStands)
{
    const QString listed = QStringLiteral("TOBACCO^SMOKER^03/01/2024^^^789^55^21^^");
    // Here finding the entry is the bad case: "Holds" means that the delete did not happen.
    enum Read { Holds, HoldsNot, Fails };
    const struct
    {
        const char *name;
        Read read;
        const char *told;
        bool stays;
        int result;
    } rows[] = {
        {"still listed", Holds, "the health factor is still on file: it was not deleted.", true, QDialog::Rejected},
        {"gone", HoldsNot, "The server did not answer, but the health factor was deleted.", false, QDialog::Accepted},
        {"unreadable", Fails, "cannot be told whether the health factor was deleted", false, QDialog::Rejected},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.clearShown();
        replyText("TAVVHF DEL", QStringLiteral("55"), QStringLiteral("1"));
        // The server does answer the delete, but the form never sees the answer and has to judge
        // by the list.
        session().loseReplies(QStringLiteral("TAVVHF DEL"));
        if (row.read == Fails)
            session().reply(QStringLiteral("TAVVHF GET"), com::Variant(QStringLiteral("77")), FakeReply::failure("down"));
        else
            reply("TAVVHF GET", QStringLiteral("77"), row.read == Holds ? QStringList{listed} : QStringList{});
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmAddHF form;
        form.m_sVHFien = QStringLiteral("55");
        form.cmdDelete->show();
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            click(dialog, "cmdDelete");
            stayed = dialog.isVisible();
            if (stayed)
                dialog.close();
        });
        EXPECT_EQ(stayed, row.stays);
        // A form that stayed open was closed by the script, so its result says nothing about the
        // delete.
        if (!row.stays)
            EXPECT_EQ(form.result(), row.result);
        EXPECT_EQ(prompts.messages().size(), 2);
        // The form does not repeat a delete by itself. In the row that stays open, another one
        // would need a new press of the button.
        EXPECT_EQ(argumentsOf("TAVVHF DEL").size(), 1);
    }
}

// An edit of one field alone whose request reached the server and was never run: the factor
// read back is the one before, so that edit is not on file, the form stays, and the next Add
// sends it once more.
TEST_F(HealthFactorEntry, AnEditOfOneFieldNeverRunIsNotOnFile)
{
    // The entry as it was before the edit. Each row below changes one field of it, level, comment
    // or factor, and keeps the other two, so a comparison that skipped one field would take the
    // old entry for the edited one in that row.
    const QString before = QStringLiteral("TOBACCO^SMOKER^03/01/2024^MINIMAL^^789^55^21^Quit^");
    const struct
    {
        const char *name;
        const char *type;  // the factor chosen
        int level;         // the level's index
        const char *comment;
        const char *argument;
        const char *told;
    } rows[] = {
        {"the level", "21", 1, "Quit", "21^55^789^MO^42^^Quit", "the SMOKER health factor is not on file"},
        {"the comment", "21", 0, "Quit in 2020", "21^55^789^M^42^^Quit in 2020", "the SMOKER health factor is not on file"},
        {"the factor", "22", 0, "Quit", "22^55^789^M^42^^Quit", "the NON-SMOKER health factor is not on file"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.clearShown();
        const QString argument = QString::fromLatin1(row.argument);
        replyText("TAVVHF SET", argument, QStringLiteral("55"));
        // Unlike a lost reply, the server has not carried out this call, so the list read back is
        // still the old one.
        session().neverRun(QStringLiteral("TAVVHF SET"));
        reply("TAVVHF GET", QStringLiteral("77"), {before});
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmAddHF form;
        form.m_sVisit = QStringLiteral("789");
        form.m_sUser = QStringLiteral("42");
        form.m_sVHFien = QStringLiteral("55");
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            form.fgHF->expandTo(rowOf(form, row.type));
            form.fgHF->setRow(rowOf(form, row.type));
            form.cboHF->setCurrentIndex(row.level);
            form.txtComment->setPlainText(QString::fromLatin1(row.comment));
            click(dialog, "cmdOK");
            stayed = dialog.isVisible();
            // Pressed without asking whether the form stayed open, as it must in all rows. The
            // second call gets the registered reply and closes the form.
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_TRUE(stayed);
        // The second Add sends exactly the same text, so the entries in the form were not changed
        // by the failure.
        EXPECT_EQ(argumentsOf("TAVVHF SET"), (QStringList{argument, argument}));
        EXPECT_EQ(prompts.messages().size(), 1);
    }
}

// The host commits another patient while a lost store or delete asks (behind the reconnect
// question, here while the call runs) or behind the box that tells what the read-back found:
// the words name what the server holds for the patient the form was opened for, and no box
// says afterwards that nothing was saved.
TEST_F(HealthFactorEntry, APatientChangeBehindALostStoreOrDeleteNamesWhatTheServerHolds)
{
    // The boxes name the patient the form was opened for, so the name has to be set as well as the
    // number.
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    const QString stored = QStringLiteral("TOBACCO^SMOKER^03/01/2024^^^789^5001^21^Quit^");
    const struct
    {
        const char *name;
        bool deletes;
        // The moment decides the words. A change during the call is known when the box is written,
        // so the box names both patients. A change behind the box comes too late for its text, and
        // no further box may follow.
        bool duringCall; // the patient changes while the call runs, else behind the box
        const char *told;
    } rows[] = {
        {"a store, changed behind the call", false, true,
         "The server did not answer, but the SMOKER health factor is on file for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a store, changed behind the box", false, false, "The server did not answer, but the SMOKER health factor is on file."},
        {"a delete, changed behind the call", true, true,
         "The server did not answer, but the health factor was deleted for FIRST,PATIENT; the patient is now SECOND,PATIENT."},
        {"a delete, changed behind the box", true, false, "The server did not answer, but the health factor was deleted."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.changePatient(77, QStringLiteral("FIRST,PATIENT"), true);
        host.encounter()->setVisitIEN(789);
        session().clearCalls();
        prompts.clearShown();
        const char *rpc = row.deletes ? "TAVVHF DEL" : "TAVVHF SET";
        // A handler takes the place of a fixed reply, so that the host can change the patient
        // while the server is still working on the call.
        serve(rpc, [&](const testkit::FakeCall &) {
            if (row.duringCall)
                host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
            return FakeReply::text(QStringLiteral("1"));
        });
        session().loseReplies(QString::fromLatin1(rpc));
        // Registered for patient 77 alone, so a read-back for the new patient, 43, would not get
        // this list.
        reply("TAVVHF GET", QStringLiteral("77"), row.deletes ? QStringList{} : QStringList{stored});
        if (row.deletes)
            prompts.answer(ui::IDYES, QStringLiteral("Are you sure you wish to delete the health factor?"));
        // Kept by reference, because the patient change is attached to this same answer below.
        auto &told = prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        if (!row.duringCall)
            told.during([&] { host.changePatient(43, QStringLiteral("SECOND,PATIENT")); });
        frmAddHF form;
        form.m_sVisit = QStringLiteral("789");
        if (row.deletes) {
            form.m_sVHFien = QStringLiteral("55");
            form.cmdDelete->show();
        }
        run(form, [&](QDialog &dialog) {
            if (row.deletes) {
                click(dialog, "cmdDelete");
            } else {
                form.fgHF->expandTo(rowOf(form, "21"));
                form.fgHF->setRow(rowOf(form, "21"));
                form.txtComment->setPlainText(QStringLiteral("Quit"));
                click(dialog, "cmdOK");
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        // The change of patient does not undo what the server did, so the form ends as after an
        // ordinary save or delete.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The read-back asked for the first patient's factors, and nothing more was told.
        EXPECT_EQ(argumentsOf("TAVVHF GET"), QStringList{QStringLiteral("77")});
        // A delete shows its question and the outcome, a store only the outcome. One more would be
        // a box claiming that nothing was saved.
        EXPECT_EQ(prompts.messages().size(), row.deletes ? 2 : 1) << prompts.messages().join(u'|').toStdString();
        // The handler holds references to this pass of the loop, so it must be gone before the
        // next row begins.
        handlers.remove(QString::fromLatin1(rpc));
    }
}
