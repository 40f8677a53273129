/*
 * Runs the procedure lookup, whose RunQuery searches, shows the dialog and returns whether a row
 * was chosen. Since that one call spans the whole dialog, replies, message answers and the dialog
 * handler are set up before it, and the chosen id, code and name are read after it. The search
 * date comes from the visit or from the server's clock, so tests set the clock to keep the
 * expected argument text fixed. Later tests cover failed calls, a lookup whose opening control has
 * ended, and what Enter does by focus.
 */
#include "../FormsFixture.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "platform/com/OleDate.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using modShared::frmLookupProcedure;

using ProcedureLookup = FormsFixture;

namespace {

// An OLE date is a count of days whose fraction is the time, so 10:30 adds 0.4375. The requests
// are expected to carry the day alone.
double oleDate(int y, int m, int d)
{
    return com::toOleDate(QDateTime(QDate(y, m, d), QTime(10, 30)));
}

} // namespace

TEST_F(ProcedureLookup, SearchesTheTickedCodeSetsOnTheVisitDate)
{
    // The visit and server dates differ on purpose: with true passed to RunQuery the request must
    // hold 03/05/2026, not 12/15/2026.
    host.encounter()->setVisitDate(oleDate(2026, 3, 5));
    session().setServerNow(oleDate(2026, 12, 15));
    // "knee - Knee x-ray" is cut before " - " and upper-cased to KNEE. The second record has no id
    // in its second piece and is left out, so the grid has the header and one row.
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^03/05/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("KNEE XRAY^5^73560^X-RAY EXAM OF KNEE"), QStringLiteral("NO IEN^^00000^SKIPPED")});
    reply("TAVVCPT CPTLKUP", QStringLiteral("HIP^1^03/05/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("HIP XRAY^6^73500^X-RAY EXAM OF HIP")});

    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->rows(), 2);
        EXPECT_EQ(rowTexts(*form.fgLookup, 1),
                  (QStringList{QStringLiteral("5"), QStringLiteral("73560"), QStringLiteral("X-ray Exam Of Knee")}));
        EXPECT_TRUE(form.cmdSelect->isEnabled());
        // A second search in the window keeps the visit's date.
        form.txtSearch->setText(QStringLiteral("hip"));
        click(dialog, "cmdSearch");
        EXPECT_EQ(form.fgLookup->textMatrix(1, 1), QStringLiteral("73500"));
        form.fgLookup->setRow(1);
        click(dialog, "cmdSelect");
    });
    EXPECT_TRUE(form.RunQuery(QStringLiteral("knee - Knee x-ray"), true));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("6"));
    EXPECT_EQ(form.m_sCPTcode, QStringLiteral("73500"));
    EXPECT_EQ(form.m_sName, QStringLiteral("X-ray Exam Of Hip"));
    EXPECT_EQ(form.m_sNarrative, form.m_sName);
}

TEST_F(ProcedureLookup, ClearedCodeSetsAndTheCptOptionTravelAsOnes)
{
    // Unlike the diagnosis lookup, the saved option is already in force for the first search, so a
    // single request goes out with 0 as its second piece.
    params.insert(QStringLiteral("CptLookup-Opt"), QStringLiteral("1"));
    session().setServerNow(oleDate(2026, 12, 15));
    reply("TAVVCPT CPTLKUP", QStringLiteral("99213^0^12/15/2026^1^1^1^1^1^1^1^1"),
          {QStringLiteral("OFFICE VISIT^9^99213^OFFICE OUTPATIENT VISIT")});
    frmLookupProcedure form;
    // Clearing the boxes turns the fourth to sixth pieces from 0 to 1; a ticked box travels as 0.
    // The later pieces are 1 either way.
    for (QCheckBox *box : form.chkCodeSet)
        box->setChecked(false);
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        EXPECT_TRUE(form.optLookup1->isChecked());
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(QStringLiteral("99213"), false));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_EQ(argumentsOf("TAVVCPT CPTLKUP").size(), 1);
}

TEST_F(ProcedureLookup, AnErrorReplyIsShownAndNothingCanBeChosen)
{
    session().setServerNow(oleDate(2026, 12, 15));
    replyText("TAVVCPT CPTLKUP", QStringLiteral("ZZZ^1^12/15/2026^0^0^0^1^1^1^1^1"), QStringLiteral("-1^Lexicon unavailable\r\n"));
    prompts.answer(ui::IDOK, QStringLiteral("Lexicon unavailable"), QStringLiteral("Error"));
    // Answers the box raised when Select is pressed while no record row is current.
    prompts.answer(ui::IDOK, QStringLiteral("You must first click on the row that you wish to select."),
                   QStringLiteral("Row Not Yet Selected"));
    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->rows(), 1);
        EXPECT_FALSE(form.cmdSelect->isEnabled());
        Q_EMIT form.fgLookup->cellDoubleClicked(0, 1); // the header: nothing
        // The button is disabled after an error reply, and a click on a disabled button does
        // nothing. Enabling it by hand reaches the form's own check for a missing row.
        form.cmdSelect->setEnabled(true);
        click(dialog, "cmdSelect");
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(QStringLiteral("zzz"), false));
}

TEST_F(ProcedureLookup, ASearchThatGetsNoReplySaysSoAndNeverThatNothingWasFound)
{
    session().setServerNow(oleDate(2026, 12, 15));
    // No table entry: every search fails as a call.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT CPTLKUP"), QStringLiteral("System Error"));
    // One answer is for the search RunQuery makes, the other for the search pressed in the window.
    // The window still opens after the first failure, so the user can try again.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT CPTLKUP"), QStringLiteral("System Error"));
    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->rows(), 1);
        form.txtSearch->setText(QStringLiteral("hip"));
        click(dialog, "cmdSearch");
        EXPECT_EQ(form.fgLookup->rows(), 1);
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(QStringLiteral("knee"), false));
    // A failed call says nothing about matches, so the wording for an empty result must not appear
    // among the messages.
    EXPECT_FALSE(prompts.messages().join(QLatin1Char('|')).contains(QLatin1String("Search found no matches.")));
}

TEST_F(ProcedureLookup, ChoosingTheCptOptionInTheWindowSearchesByCodeAndKeepsIt)
{
    session().setServerNow(oleDate(2026, 12, 15));
    // The two replies differ in the second piece: 1 for the opening search, 0 after the option is
    // chosen. Three grid rows afterwards, header plus two, prove that the second reply is the one
    // shown.
    reply("TAVVCPT CPTLKUP", QStringLiteral("992^1^12/15/2026^0^0^0^1^1^1^1^1"), {QStringLiteral("A^1^99201^VISIT A")});
    reply("TAVVCPT CPTLKUP", QStringLiteral("992^0^12/15/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("B^2^99202^VISIT B"), QStringLiteral("C^3^99203^VISIT C")});
    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        // A click, rather than setChecked, so that the form reacts as it would to the user: it
        // searches again and saves the option.
        form.optLookup1->click();
        EXPECT_TRUE(form.optLookup1->isChecked());
        EXPECT_EQ(form.fgLookup->rows(), 3);
        click(dialog, "cmdCancel");
    });
    form.RunQuery(QStringLiteral("992"), false);
    EXPECT_EQ(saved, QStringList{QStringLiteral("CptLookup-Opt^1")});
}

TEST_F(ProcedureLookup, AnErrorReplyForTheKeptDisplayShowsTheLongNarrative)
{
    // With an error in place of the setting, the grid shows the fourth piece of the record, not
    // the short text in its first piece.
    params.insert(QStringLiteral("CptLookup-mnuDisplay"), QStringLiteral("-1^Parameter not found"));
    session().setServerNow(oleDate(2026, 12, 15));
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^12/15/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("KNEE XRAY^5^73560^X-RAY EXAM OF KNEE")});
    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->textMatrix(1, 2), QStringLiteral("X-ray Exam Of Knee"));
        click(dialog, "cmdCancel");
    });
    form.RunQuery(QStringLiteral("knee"), false);
}

TEST_F(ProcedureLookup, NarrowingTheNarrativeColumnFitsTheRowsAgain)
{
    session().setServerNow(oleDate(2026, 12, 15));
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^12/15/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("KNEE^5^73564^RADIOLOGIC EXAMINATION OF THE KNEE, COMPLETE, FOUR OR MORE VIEWS")});
    frmLookupProcedure form;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        const int before = form.fgLookup->rowHeightTwips(1);
        // At 60 pixels the long narrative no longer fits on the lines it had, so the row must
        // grow. Without refitting on resize the text would be cut off.
        form.fgLookup->horizontalHeader()->resizeSection(2, 60);
        EXPECT_GT(form.fgLookup->rowHeightTwips(1), before);
        click(dialog, "cmdCancel");
    });
    form.RunQuery(QStringLiteral("knee"), false);
}

TEST_F(ProcedureLookup, EachAccessKeyMarksOneCaption)
{
    modShared::frmLookupProcedure form;
    // Passes when no access key is used by two captions of the form.
    EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
}

// The control that opened the lookup ends while it is open (its form closed under it): a row
// chosen then is no answer, and a search asks the server nothing more and closes the lookup.
TEST_F(ProcedureLookup, ALookupLeftOverAnEndedControlPassesNothingOnAndAsksNothingMore)
{
    session().setServerNow(oleDate(2026, 12, 15));
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^12/15/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("KNEE XRAY^5^73560^X-RAY EXAM OF KNEE")});
    const struct
    {
        const char *name;
        const char *button; // pressed once the control ended
    } rows[] = {{"a row chosen", "cmdSelect"}, {"a search", "cmdSearch"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget control;
        // Created with the control as its parent, so Qt's parent ownership ends it with the
        // control at the end of each pass instead of an explicit delete here.
        auto *form = new frmLookupProcedure(&control);
        prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
            // Marked after the window is open, which means the opening search has already run
            // normally and filled row 1.
            modShared::MarkControlEnded(&control);
            form->fgLookup->setRow(1);
            click(dialog, row.button);
            EXPECT_FALSE(dialog.isVisible());
        });
        // Both buttons must close the dialog and yield false. For cmdSelect that holds even though
        // a valid row is current.
        EXPECT_FALSE(form->RunQuery(QStringLiteral("knee"), false));
        EXPECT_EQ(argumentsOf("TAVVCPT CPTLKUP").size(), 1);
        // Calls are counted per pass, so the log is emptied; otherwise the second pass would count
        // two searches.
        host.session()->clearCalls();
    }
}

// Enter does what the focus is on: in the results it takes the marked row, in the search box
// it searches again.
TEST_F(ProcedureLookup, EnterInTheResultsTakesTheMarkedRowAndInTheSearchBoxSearches)
{
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^12/15/2026^0^0^0^1^1^1^1^1"),
          {QStringLiteral("KNEE XRAY^5^73560^X-RAY EXAM OF KNEE"), QStringLiteral("KNEE MRI^7^73721^MRI OF KNEE")});
    session().setServerNow(oleDate(2026, 12, 15));
    frmLookupProcedure form;
    int searches = 0;
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) {
        // A widget has keyboard focus just in an active window, so the focus checks and key
        // presses below depend on this.
        ASSERT_TRUE(testkit::activate(&dialog));
        EXPECT_TRUE(form.fgLookup->hasFocus());
        // Holds the count before Enter, then the difference: one opening search and one more from
        // Enter give 2 - 1 = 1.
        searches = int(session().callsOf(QStringLiteral("TAVVCPT CPTLKUP")).size());
        form.txtSearch->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.txtSearch, Qt::Key_Return);
        searches = int(session().callsOf(QStringLiteral("TAVVCPT CPTLKUP")).size()) - searches;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(form.fgLookup->hasFocus()) << "a search with results puts the focus in them";
        // Row 2 is the second record, so Enter in the grid must return id 7 and not the first
        // row's 5.
        form.fgLookup->setRow(2);
        QTest::keyClick(form.fgLookup, Qt::Key_Return);
    });
    EXPECT_TRUE(form.RunQuery(QStringLiteral("knee"), false));
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(form.m_sRecId, QStringLiteral("7"));
    EXPECT_EQ(form.m_sCPTcode, QStringLiteral("73721"));
}
