/*
 * Runs the diagnosis lookup against scripted server replies and checks what it asks, shows and
 * hands back. A test scripts replies by procedure name and exact argument text, fills the form
 * through prepare, then calls RunQuery or lets the form search once shown. Handlers for the open
 * dialog are registered before ui::runModal, because that call returns after the dialog has
 * closed. A chosen row goes through TAVVPOV CHECK, after TAVVPOV GETICD when the record carries no
 * id, and the result is read from the form's fields.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "testkit/Mnemonics.h"
#include "testkit/WaitFor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace zv;
using modShared::frmLookupPov;

class DiagnosisLookup : public FormsFixture
{
protected:
    // The patient values come back inside the requests: 123 is the second piece of the CHECK
    // argument, and F is the fourth piece of the search argument.
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.patient()->setDFN(123);
        host.patient()->setSex(QStringLiteral("F"));
    }

    // The callers' order: fields, search box, option, then RunQuery.
    static void prepare(frmLookupPov &form, const QString &text, bool icd)
    {
        // Off by default so that a single match does not end the lookup; tests of the automatic
        // return switch it on after this call.
        form.m_bAllowAutoRecReturn = false;
        form.m_sLookupDate = QStringLiteral("12/15/2026");
        form.txtSearch->setText(text);
        form.m_sParam = text.toUpper();
        form.m_sRpcCall = icd ? QStringLiteral("TAVICDLK ICDLKUP") : QStringLiteral("TAVUTL ICDLEX");
        form.m_bAllowEcode = true;
    }
};

TEST_F(DiagnosisLookup, ALexiconTermIsResolvedAndCheckedBeforeItIsReturned)
{
    // The second piece is 1 while the lexicon option is active and 0 once optLookup1 is. The
    // search goes to TAVICDLK ICDLKUP even though prepare put TAVUTL ICDLEX in m_sRpcCall.
    reply("TAVICDLK ICDLKUP", QStringLiteral("DIABETES^1^12/15/2026^F^1^0"),
          {QStringLiteral("DM TYPE II^^DIABETES MELLITUS TYPE II^250.00"),
           QStringLiteral("DM TYPE I^56^DIABETES MELLITUS TYPE I^250.01")});
    // The first record has an empty second piece, so its code 250.00 must first be turned into an
    // id. GETICD answers 77, and CHECK is then asked about 77 for patient 123 on the lookup date.
    replyText("TAVVPOV GETICD", QStringLiteral("250.00"), QStringLiteral("77^250.00"));
    replyText("TAVVPOV CHECK", QStringLiteral("77^123^12/15/2026"), QStringLiteral("1"));

    frmLookupPov form;
    prepare(form, QStringLiteral("diabetes"), false);
    form.RunQuery();
    ASSERT_TRUE(form.m_sRecId.isEmpty());
    prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
        EXPECT_TRUE(form.cmdSelect->isEnabled());
        // The first cell stays empty because the id is not known until the row is chosen.
        EXPECT_EQ(rowTexts(*form.fgLookup, 1),
                  (QStringList{QString(), QStringLiteral("250.00"), QStringLiteral("Diabetes Mellitus Type II"), QString()}));
        form.fgLookup->setRow(1);
        click(dialog, "cmdSelect");
    });
    ui::runModal(form);
    EXPECT_EQ(form.m_sRecId, QStringLiteral("77"));
    EXPECT_EQ(form.m_sICDcode, QStringLiteral("250.00"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Diabetes Mellitus Type II"));
    EXPECT_EQ(form.m_sNarrative, form.m_sName);
    EXPECT_FALSE(form.m_bCancel);
}

TEST_F(DiagnosisLookup, TheSavedIcdOptionSearchesByCodeAndARefusedCodeKeepsTheFormOpen)
{
    // The saved option takes effect when the form is shown, not in the earlier RunQuery. That is
    // why two searches are scripted: 250^1 for RunQuery and 250^0 for the one made on showing.
    params.insert(QStringLiteral("PovLookup-Opt"), QStringLiteral("1"));
    params.insert(QStringLiteral("PovLookup-chk"), QStringLiteral("1"));
    reply("TAVICDLK ICDLKUP", QStringLiteral("250^1^12/15/2026^F^1^0"), {QStringLiteral("x^5^LEXICON HIT^250.9")});
    reply("TAVICDLK ICDLKUP", QStringLiteral("250^0^12/15/2026^F^1^0"),
          {QStringLiteral("DM^56^DIABETES MELLITUS^250.00"), QStringLiteral("DM1^57^DIABETES TYPE I^250.01")});
    // A CHECK reply of -1 refuses the code and its second piece becomes the message text; a reply
    // of 1 accepts it.
    replyText("TAVVPOV CHECK", QStringLiteral("56^123^12/15/2026"), QStringLiteral("-1^Code inactive on this date"));
    replyText("TAVVPOV CHECK", QStringLiteral("57^123^12/15/2026"), QStringLiteral("1"));
    prompts.answer(ui::IDOK, QStringLiteral("Code inactive on this date"), QStringLiteral("Error"));

    frmLookupPov form;
    prepare(form, QStringLiteral("250"), false);
    form.RunQuery();
    prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
        EXPECT_TRUE(form.optLookup1->isChecked());
        EXPECT_TRUE(form.chkNarrative->isChecked());
        // The header plus the two records of the second search; the single lexicon hit from the
        // first search has been replaced.
        EXPECT_EQ(form.fgLookup->rows(), 3);
        form.fgLookup->setRow(1);
        click(dialog, "cmdSelect");
        // After the refusal the dialog must stay open with no id set, so that another row can be
        // tried in the same session.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(form.m_sRecId.isEmpty());
        form.fgLookup->setRow(2);
        click(dialog, "cmdSelect");
    });
    ui::runModal(form);
    EXPECT_EQ(form.m_sRecId, QStringLiteral("57"));
    EXPECT_EQ(form.m_sNarrative, form.m_sName); // a number is never the narrative
    EXPECT_TRUE(saved.contains(QStringLiteral("PovLookup-Opt^1")));
}

TEST_F(DiagnosisLookup, ASearchOfTheSavedOptionThatChoosesClosesTheFormOnlyOnceItHasShown)
{
    // Closed inside its own show the window would be mapped all the same, an empty frame.
    params.insert(QStringLiteral("PovLookup-Opt"), QStringLiteral("1"));
    // Just the 0 variant is scripted, since nothing calls RunQuery before the form is shown.
    reply("TAVICDLK ICDLKUP", QStringLiteral("401.9^0^12/15/2026^F^1^0"),
          {QStringLiteral("HTN^88^HYPERTENSION NOS^401.9")});
    frmLookupPov form;
    prepare(form, QStringLiteral("401.9"), false);
    form.m_bAllowAutoRecReturn = true;
    form.show();
    EXPECT_TRUE(form.isVisible());
    // No request has gone out when show returns: the search waits for the event loop, which
    // waitFor lets run until the form has closed itself.
    EXPECT_TRUE(argumentsOf("TAVICDLK ICDLKUP").isEmpty());
    ASSERT_TRUE(testkit::waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.m_sRecId, QStringLiteral("88"));
}

// A reply starting with -1 leaves the grid with its header alone. A message box appears just when
// text follows the -1, so the bare case registers no answer.
TEST_F(DiagnosisLookup, ErrorRepliesAreNoRows)
{
    struct Row
    {
        const char *name;
        QString text;
        const char *box;
    } rows[] = {{"bare -1", QStringLiteral("-1\r\n"), nullptr},
                {"with message", QStringLiteral("-1^No matches found\r\n"), "No matches found"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The typed xyz reaches the server as XYZ because prepare upper-cases it into m_sParam.
        replyText("TAVICDLK ICDLKUP", QStringLiteral("XYZ^1^12/15/2026^F^1^0"), row.text);
        if (row.box)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.box), QStringLiteral("Error"));
        frmLookupPov form;
        prepare(form, QStringLiteral("xyz"), false);
        form.RunQuery();
        EXPECT_FALSE(form.cmdSelect->isEnabled());
        EXPECT_EQ(form.fgLookup->rows(), 1);
    }
}

TEST_F(DiagnosisLookup, ASingleMatchIsTakenWhenAutoReturnIsAllowed)
{
    reply("TAVICDLK ICDLKUP", QStringLiteral("401.9^1^12/15/2026^F^1^0"),
          {QStringLiteral("HTN^88^HYPERTENSION NOS^401.9")});
    frmLookupPov form;
    prepare(form, QStringLiteral("401.9 - Hypertension"), false);
    // Replaces the upper-cased value from prepare with mixed case, as a field holding code and
    // text would supply it. From "401.9 - Hypertension" the request keeps 401.9.
    form.m_sParam = QStringLiteral("401.9 - Hypertension");
    form.m_bAllowAutoRecReturn = true;
    form.RunQuery();
    // The value is cut before " - ".
    EXPECT_EQ(argumentsOf("TAVICDLK ICDLKUP"), QStringList{QStringLiteral("401.9^1^12/15/2026^F^1^0")});
    EXPECT_EQ(form.m_sRecId, QStringLiteral("88"));
    EXPECT_EQ(form.m_sICDcode, QStringLiteral("401.9"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Hypertension Nos"));
}

TEST_F(DiagnosisLookup, ALexiconTermWithoutCodeOnFileIsATableError)
{
    reply("TAVICDLK ICDLKUP", QStringLiteral("ODD^1^12/15/2026^F^1^0"), {QStringLiteral("ODD^^ODD TERM^999.99")});
    // An empty GETICD answer means the code has no id, so the choice stops at the message box,
    // before CHECK is asked.
    replyText("TAVVPOV GETICD", QStringLiteral("999.99"), QString());
    prompts.answer(ui::IDOK, QStringLiteral("Lexicon Table Error."), QStringLiteral("File Error"));
    frmLookupPov form;
    prepare(form, QStringLiteral("odd"), false);
    form.RunQuery();
    prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
        form.fgLookup->setRow(1);
        click(dialog, "cmdSelect");
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
    EXPECT_TRUE(form.m_bCancel);
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVVPOV CHECK")).isEmpty());
}

TEST_F(DiagnosisLookup, ShortTextAndCaseChoicesRedrawTheKeptRecords)
{
    reply("TAVICDLK ICDLKUP", QStringLiteral("HTN^0^12/15/2026^F^1^0"), {QStringLiteral("HTN^88^HYPERTENSION NOS^401.9")});
    frmLookupPov form;
    prepare(form, QStringLiteral("htn"), true);
    // Set before RunQuery so that the request carries 0 as its second piece.
    form.optLookup1->setChecked(true);
    form.RunQuery();
    // Choice 1 shows the first piece of the record (HTN, drawn as Htn) and moves the long text to
    // the tooltip. Choice 3 then switches to upper case.
    form.mnuOpt_Click(1);
    EXPECT_EQ(form.fgLookup->textMatrix(1, 2), QStringLiteral("Htn"));
    EXPECT_EQ(form.fgLookup->cellToolTip(1, 2), QStringLiteral("Hypertension Nos"));
    form.mnuOpt_Click(3);
    EXPECT_EQ(form.fgLookup->textMatrix(1, 2), QStringLiteral("HTN"));
    // One call in total: both choices redraw from the records already held instead of searching
    // again.
    EXPECT_EQ(session().callsOf(QStringLiteral("TAVICDLK ICDLKUP")).size(), 1);
    EXPECT_EQ(saved, (QStringList{QStringLiteral("PovLookup-mnuDisplay^1"), QStringLiteral("PovLookup-mnuCase^3")}));
}

TEST_F(DiagnosisLookup, AnErrorReplyForAKeptChoiceLeavesTheChoiceAsItIs)
{
    // An error reply must not be read as a setting. Taken as a nonzero number, -1 would tick the
    // box or switch the display.
    params.insert(QStringLiteral("PovLookup-chk"), QStringLiteral("-1"));
    params.insert(QStringLiteral("PovLookup-mnuDisplay"), QStringLiteral("-1^Parameter not found"));
    params.insert(QStringLiteral("PovLookup-mnuCase"), QStringLiteral("-1"));
    frmLookupPov form;
    prepare(form, QString(), false);
    prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
        EXPECT_FALSE(form.chkNarrative->isChecked());
        EXPECT_FALSE(form.m_bDisplayShortText);
        EXPECT_FALSE(form.m_bUpperCase);
        click(dialog, "cmdCancel");
    });
    ui::runModal(form);
}

TEST_F(DiagnosisLookup, EachAccessKeyMarksOneCaption)
{
    modShared::frmLookupPov form;
    // An access key shared by two captions would make the key ambiguous, so the list of duplicates
    // has to be empty.
    EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
}
