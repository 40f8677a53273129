/*
 * These tests drive the procedure entry dialog through its own widgets, then check what the
 * widgets show and which arguments went out in the recorded calls. A test first sets the replies
 * on server or diagnoses and queues answers for the lookup dialogs and message boxes on prompts.
 * It then hands a function to add or edit, which receives the form. The queueing has to come first
 * because the clicks and key presses inside that function open those dialogs. Checks on the call
 * log follow once add or edit has returned.
 */
#include "ProcedureFixture.h"

#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QTest>

namespace ui = zv::ui;

namespace {

using ProcedureEntry = ProcedureFixture;

// The order of the labels is part of the contract: the transaction test compares this list
// position by position with its expected values, so a label moved here must move there too.
QStringList details(const KepTavVCPT::frmAddProcedure &f)
{
    return {f.lblSvrClass->text(), f.lblCptName->text(), f.lblMod->text(), f.lblRevn->text(),
            f.lblCAN->text(),      f.lblCharge->text(),  f.lblDept->text()};
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

} // namespace

TEST_F(ProcedureEntry, TheCodeSetSwitchShowsTheChosenSetsBoxesAndKeepsTheOthersValues)
{
    add([](Form &form) {
        // Set before the first switch, so that the check for "4" at the end proves the value
        // survived two pages on which its box is hidden.
        form.txNumQty->setText(QStringLiteral("4"));
        form.opt[1]->click();
        EXPECT_TRUE(form.fraIcd->isVisible());
        EXPECT_FALSE(form.fraMods->isVisible());
        EXPECT_FALSE(form.txNumQty->isVisible());
        EXPECT_GT(form.lstDx->height(), 0);
        // Kept as the yardstick for the later pages: the transaction page must leave the list at
        // this height, while the page with the modifier boxes must make it shorter.
        const int icdListHeight = form.lstDx->height();
        EXPECT_EQ(form.focusWidget(), form.txtCPT);

        // The transaction page leaves the procedure page as it was underneath.
        form.opt[2]->click();
        EXPECT_FALSE(form.fra0->isVisible());
        EXPECT_TRUE(form.fra2->isVisible());
        EXPECT_FALSE(form.chkPrimary->isVisible());
        EXPECT_EQ(form.focusWidget(), form.txtTran);
        EXPECT_EQ(form.lstDx->height(), icdListHeight);

        form.opt[0]->click();
        EXPECT_TRUE(form.fraMods->isVisible());
        EXPECT_TRUE(form.txNumQty->isVisible());
        EXPECT_TRUE(form.chkPrimary->isVisible());
        EXPECT_LT(form.lstDx->height(), icdListHeight);
        EXPECT_EQ(form.txNumQty->text(), "4");
        EXPECT_EQ(form.lblNoICD->text(), "(NOTE: If the Procedure is not selected it defaults to 00099 - Uncoded CPT Code)");
    });
}

// Each code set's page gives every access key to one caption: Alt+P goes to the procedure
// box, and the principal-procedure box has Alt+R of its own.
TEST_F(ProcedureEntry, EachAccessKeyMarksOneCaptionOnEveryCodeSetsPage)
{
    add([](Form &form) {
        // Set 0 comes last on purpose. The key presses below need its page, where the
        // principal-procedure box is visible.
        for (int set : {1, 2, 0}) {
            SCOPED_TRACE(set);
            form.opt[set]->click();
            EXPECT_EQ(zv::testkit::duplicateMnemonics(form), QStringList());
        }
        ASSERT_TRUE(zv::testkit::activate(&form));
        // Remembering the starting state lets the Alt+R check ask only for a change, whichever way
        // the box starts.
        const bool principal = form.chkPrimary->isChecked();
        form.txtNarrative->setFocus();
        // The key goes to the window and not to the procedure box, so the access key itself has to
        // bring the focus over from the narrative.
        QTest::keyClick(form.windowHandle(), Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(zv::testkit::waitFor([&] { return form.txtCPT->hasFocus(); }));
        EXPECT_TRUE(form.txtCPT->text().isEmpty()) << "the letter types nothing";
        QTest::keyClick(form.windowHandle(), Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(zv::testkit::waitFor([&] { return form.chkPrimary->isChecked() != principal; }));
    });
}

TEST_F(ProcedureEntry, TheCptLookupSearchesOnTheVisitDateAndFillsTheBoxItsTagAndTheNarrative)
{
    // The key is in upper case because the form converts the typed text before searching: "knee"
    // goes out as "KNEE".
    server.cptLookups.insert(QStringLiteral("KNEE"), {QStringLiteral("ARTHROCENTESIS^20610^20610^ARTHROCENTESIS MAJOR JOINT")});
    struct Row
    {
        const char *name;
        std::function<void(QDialog &)> lookup;
        const char *text, *tag, *narrative;
    };
    // The two ways of not choosing differ. Closing the lookup without a choice empties the box,
    // while cancelling it leaves the typed "knee" in place. In both cases the tag stays empty and
    // the narrative keeps "typed".
    const Row rows[] = {
        {"chosen", chooseFirst, "Arthrocentesis Major Joint", "20610", "Arthrocentesis Major Joint"},
        {"closed without a choice", closeWithoutChoice, "", "", "typed"},
        {"cancelled", cancel, "knee", "", "typed"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prompts.onForm(QStringLiteral("frmLookupProcedure"), r.lookup);
        add([&](Form &form) {
            form.txtNarrative->setPlainText(QStringLiteral("typed"));
            form.txtCPT->setText(QStringLiteral("knee"));
            form.cmdCPT->click();
            EXPECT_EQ(form.txtCPT->text(), r.text);
            EXPECT_EQ(form.cptTag(), r.tag);
            EXPECT_EQ(form.txtNarrative->toPlainText(), r.narrative);
            // This tests the first character, so an empty tag counts as no choice. The stored
            // procedure fields are checked only for the row that chose something.
            if (*r.tag) {
                EXPECT_EQ(form.m_sCPTien, "20610");
                EXPECT_EQ(form.m_sCPT, "Arthrocentesis Major Joint");
                EXPECT_EQ(form.m_sCPTcode, "20610");
                EXPECT_TRUE(form.cmdOK->isDefault());
            }
        });
    }
    // Only the first three pieces are compared: the search text in upper case, the 1 and the visit
    // date. Later pieces may change without breaking this test.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT CPTLKUP")).section(QLatin1Char('^'), 0, 2), "KNEE^1^12/15/2026");
}

TEST_F(ProcedureEntry, TheIcdProcedureLookupFillsTheNarrativeOnlyWhenItIsEmpty)
{
    // The first piece becomes the tag, and the second and fourth make up the box text: 1234 is
    // kept as the entry and "47.01 - LAP APPENDECTOMY" is shown.
    server.icdProcedures = {QStringLiteral("1234^47.01^^LAP APPENDECTOMY")};
    for (const char *narrative : {"", "Appendix out"}) {
        SCOPED_TRACE(narrative);
        prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
        add([&](Form &form) {
            form.opt[1]->click();
            form.txtNarrative->setPlainText(QString::fromLatin1(narrative));
            form.txtCPT->setText(QStringLiteral("append"));
            form.cmdCPT->click();
            EXPECT_EQ(form.txtCPT->text(), "47.01 - LAP APPENDECTOMY");
            EXPECT_EQ(form.cptTag(), "1234");
            // An empty narrative takes the name alone, without the code that the box shows in
            // front of it. "Appendix out" has to survive the same choice.
            EXPECT_EQ(form.txtNarrative->toPlainText(), *narrative ? narrative : "LAP APPENDECTOMY");
        });
    }
    // The caret after APPEND matters: it proves that the search text ends there, while the pieces
    // behind it are left open.
    EXPECT_TRUE(visit.lastArgument(QStringLiteral("TAVUTL DICLKUP")).startsWith(QLatin1String("80.1^APPEND^")));
}

TEST_F(ProcedureEntry, ATypedModifierOrProviderIsLookedUpOnLeavingAndEmptiedWhenNothingIsChosen)
{
    server.modifiers = {QStringLiteral("50^50^^BILATERAL PROCEDURE")};
    server.providers = {QStringLiteral("55^^NURSE,TWO")};
    // The box and its tag are given as functions because the form exists only while add runs, long
    // after this table is built.
    struct Row
    {
        const char *name;
        int codeSet;
        std::function<QLineEdit *(Form &)> box;
        std::function<QString(Form &)> tag;
        const char *file, *chosen, *chosenTag;
    };
    const Row rows[] = {
        {"1st modifier", 0, [](Form &f) { return f.txtMod[0]; }, [](Form &f) { return f.modTag(0); }, "9999999.88",
         "50 - BILATERAL PROCEDURE", "50"},
        {"2nd modifier", 0, [](Form &f) { return f.txtMod[1]; }, [](Form &f) { return f.modTag(1); }, "9999999.88",
         "50 - BILATERAL PROCEDURE", "50"},
        {"operating provider", 1, [](Form &f) { return f.txtPrv; }, [](Form &f) { return f.prvTag(); }, "200", "NURSE,TWO", "55"},
        {"anesthesiologist", 1, [](Form &f) { return f.txtAnesth; }, [](Form &f) { return f.anesthTag(); }, "200", "NURSE,TWO", "55"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Without clearing, the searches of earlier rows would add to the count of two expected
        // below.
        visit.clearLog();
        // The answers are queued in the order of use: the first leaving chooses an entry, and the
        // leaving after "nobody" closes the lookup empty-handed.
        prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
        prompts.onForm(QStringLiteral("frmLookup"), closeWithoutChoice);
        add([&](Form &form) {
            form.opt[r.codeSet]->click();
            QLineEdit *box = r.box(form);
            focus(box, QEvent::FocusIn);
            QTest::keyClicks(box, QStringLiteral("bil"));
            leave(box);
            EXPECT_EQ(box->text(), r.chosen);
            EXPECT_EQ(r.tag(form), r.chosenTag);
            // Chosen already: leaving again looks nothing up.
            focus(box, QEvent::FocusIn);
            leave(box);
            focus(box, QEvent::FocusIn);
            QTest::keyClicks(box, QStringLiteral("nobody"));
            // The tag has to go as soon as the text changes, before the box is left. Otherwise the
            // new text would still stand for the entry chosen earlier.
            EXPECT_EQ(r.tag(form), "");
            leave(box);
            EXPECT_EQ(box->text(), "");
        });
        const QStringList searches = visit.argumentsOf(QStringLiteral("TAVUTL DICLKUP"));
        // Two searches for three leavings show that the middle one, with the choice untouched,
        // asked for nothing. The assertion also stops the test before the indexing below could run
        // past a shorter list.
        ASSERT_EQ(searches.size(), 2);
        EXPECT_TRUE(searches[0].startsWith(QString::fromLatin1(r.file) + QStringLiteral("^BIL^")));
        // The search for NOBODY alone shows that the typing replaced the earlier choice and did
        // not add to it.
        EXPECT_TRUE(searches[1].startsWith(QString::fromLatin1(r.file) + QStringLiteral("^NOBODY^")));
    }
}

TEST_F(ProcedureEntry, LeavingABoxForCancelLooksNothingUp)
{
    add([](Form &form) {
        focus(form.txtCPT, QEvent::FocusIn);
        form.txtCPT->setText(QStringLiteral("knee"));
        form.cmdCancel->setFocus();
        // The focus must really be on Cancel before the box is told it was left, since that is the
        // condition under test. A failed assertion here ends only this function, so the count
        // after add is still checked.
        ASSERT_EQ(QApplication::focusWidget(), form.cmdCancel);
        leave(form.txtCPT);
    });
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT CPTLKUP")), 0);
}

TEST_F(ProcedureEntry, TheTransactionLookupFillsTheDetailsAndAShortReplyFillsUpToTheGapThenReports)
{
    server.transactionCodes = {QStringLiteral("77^OV1^OFFICE VISIT CHARGE^4410^MEDICINE")};
    struct Row
    {
        const char *name;
        int lines;
        QStringList expected; // class, CPT, modifier, revenue, CAN, charge, department
    };
    const Row rows[] = {
        {"all 19 lines", 19, {"line 0", "line 2", "line 4", "line 6", "line 10", "line 18", "line 16"}},
        {"17 lines: CAN, then the charge is missing", 17, {"", "", "", "", "line 10", "", ""}},
        {"10 lines: the CAN is missing already", 10, {"", "", "", "", "", "", ""}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.transactionDetails.insert(QStringLiteral("77"), numberedLines(r.lines));
        prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
        // The charge is read from index 18, so 19 lines are the least that fill everything. Only
        // shorter replies are expected to bring up the error box.
        if (r.lines < 19)
            prompts.answer(ui::IDOK, QStringLiteral("LoadTran"), QStringLiteral("System Error"));
        add([&](Form &form) {
            form.opt[2]->click();
            form.txtTran->setText(QStringLiteral("office"));
            form.cmdTran->click();
            EXPECT_EQ(form.txtTran->text(), "OV1 - OFFICE VISIT CHARGE");
            EXPECT_EQ(form.tranTag(), "77");
            // Even after a short reply the chosen transaction stays in its box with its tag; only
            // the details are incomplete.
            EXPECT_EQ(details(form), r.expected);
        });
    }
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVTC GETTC")), "77");
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVTC CMLKUP")).section(QLatin1Char('^'), 1, 1), "OFFICE");
}

TEST_F(ProcedureEntry, ATransactionLookupWithoutAChoiceEmptiesTheBoxAndItsEntry)
{
    prompts.onForm(QStringLiteral("frmLookup"), closeWithoutChoice);
    edit(row({{8, "Office Visit Charge"}, {11, "4412"}, {16, "77"}}), [](Form &form) {
        form.cmdTran->click();
        EXPECT_EQ(form.txtTran->text(), "");
        EXPECT_EQ(form.tranTag(), "");
    });
    // With nothing chosen there is no entry to ask details for, so the second call must not go
    // out.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVTC GETTC")), 0);
}

TEST_F(ProcedureEntry, AClickOnTheDiagnosisListLeavesExactlyThatDiagnosisChecked)
{
    add([](Form &form) {
        ASSERT_EQ(form.lstDx->count(), 2);
        auto clickItem = [&](int row) {
            // Item views take mouse events on their viewport, and visualItemRect gives coordinates
            // within it. Clicking the centre of the row therefore follows the same path as a
            // user's click.
            const QRect rect = form.lstDx->visualItemRect(form.lstDx->item(row));
            QTest::mouseClick(form.lstDx->viewport(), Qt::LeftButton, {}, rect.center());
        };
        clickItem(1);
        EXPECT_EQ(form.checkedDiagnosis(), "250");
        clickItem(0);
        EXPECT_EQ(form.checkedDiagnosis(), "493");
        EXPECT_EQ(form.lstDx->item(1)->checkState(), Qt::Unchecked);
        clickItem(0); // the only checked one stays checked
        EXPECT_EQ(form.lstDx->item(0)->checkState(), Qt::Checked);
        // A tick from the keyboard clears the other one too.
        form.lstDx->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(form.lstDx->item(0)->checkState(), Qt::Unchecked);
    });
}

TEST_F(ProcedureEntry, TwoDiagnosesOfTheEditedNameBothStartCheckedAndTheUpperIsSaved)
{
    // The two names differ from each other and from the edited "Asthma" only in case, so the match
    // has to ignore case to check both. Saving takes the first checked row, hence 493 and not 494.
    diagnoses.diagnoses = {diagnosis("31", "ASTHMA", "493"), diagnosis("33", "asthma", "494")};
    edit(row({{3, "Asthma"}, {8, "Arthrocentesis"}, {11, "4410"}, {13, "20610"}, {2, "1"}}), [](Form &form) {
        EXPECT_EQ(form.lstDx->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(form.lstDx->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(form.CptSaveArgs().diagnosis, "493");
    });
}

TEST_F(ProcedureEntry, DiagnosesThatReadAlikeShowWhatTellsThemApart)
{
    // Pieces 17 and 19 are the same in each record, so only the entry, code, name and narrative
    // can tell two diagnoses apart.
    const auto dx = [](const char *vpov, const char *code, const char *name, const char *narrative) {
        return zv::testkit::DiagnosisAnswers::record({{1, QString::fromLatin1(vpov)},
                                                      {5, QString::fromLatin1(code)},
                                                      {6, QString::fromLatin1(name)},
                                                      {7, QString::fromLatin1(narrative)},
                                                      {17, "401"},
                                                      {19, "123"}});
    };
    // The cases step through the order of preference. Differing codes are shown first; with equal
    // codes the narrative is used; with both equal the entry number remains. Names that differ
    // only in case count as alike, and a name that occurs once, such as Asthma, gets no addition.
    const struct
    {
        const char *name;
        QStringList diagnoses;
        QStringList shown;
    } rows[] = {
        {"other codes",
         {dx("31", "401.9", "ESSENTIAL HYPERTENSION", "BP"), dx("32", "401.1", "Essential hypertension", "BP")},
         {"Essential Hypertension (401.9)", "Essential Hypertension (401.1)"}},
        {"one code, other narratives",
         {dx("31", "401.9", "ESSENTIAL HYPERTENSION", "HYPERTENSION, WELL CONTROLLED"),
          dx("32", "401.9", "ESSENTIAL HYPERTENSION", "HIGH BLOOD PRESSURE")},
         {"Essential Hypertension (Hypertension, Well Controlled)", "Essential Hypertension (High Blood Pressure)"}},
        {"alike in all but the entry",
         {dx("31", "401.9", "ESSENTIAL HYPERTENSION", ""), dx("32", "401.9", "ESSENTIAL HYPERTENSION", ""),
          dx("33", "493", "ASTHMA", "")},
         {"Essential Hypertension (entry 31)", "Essential Hypertension (entry 32)", "Asthma"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        diagnoses.diagnoses = r.diagnoses;
        QStringList shown;
        add([&](Form &form) {
            for (int i = 0; i < form.lstDx->count(); ++i)
                shown << form.lstDx->item(i)->text();
        });
        // Comparing the whole list also catches a missing, extra or reordered row.
        EXPECT_EQ(shown, r.shown);
    }
    // An edited service still finds its diagnosis by the name it carries.
    diagnoses.diagnoses = rows[2].diagnoses;
    edit(row({{3, "Asthma"}, {8, "Arthrocentesis"}, {11, "4410"}, {13, "20610"}, {2, "1"}}),
         [](Form &form) { EXPECT_EQ(form.lstDx->item(2)->checkState(), Qt::Checked); });
}

TEST_F(ProcedureEntry, TheQuantityTakesOneOrTwoDigitsFromOneTo99)
{
    // One answer is for the emptied box and one for the typed 0; both attempts bring up the same
    // message and put the quantity back to 1.
    prompts.answer(ui::IDOK, QStringLiteral("The quantity cannot be less than 1"), QStringLiteral("Quantity Too Low"));
    prompts.answer(ui::IDOK, QStringLiteral("The quantity cannot be less than 1"), QStringLiteral("Quantity Too Low"));
    add([](Form &form) {
        form.txNumQty->clear(); // emptied
        EXPECT_EQ(form.txNumQty->text(), "1");
        form.txNumQty->selectAll();
        QTest::keyClicks(form.txNumQty, QStringLiteral("0"));
        EXPECT_EQ(form.txNumQty->text(), "1");

        form.txNumQty->selectAll();
        // Key by key, 9 is taken, x is refused, 9 is taken, the caret is refused, and 7 would be a
        // third digit, which leaves 99.
        QTest::keyClicks(form.txNumQty, QStringLiteral("9x9^7"));
        EXPECT_EQ(form.txNumQty->text(), "99"); // no letter, no third digit
        EXPECT_EQ(form.udNumQty->value(), 99);

        form.txNumQty->selectAll();
        // A paste is taken or refused as a whole: "1a" leaves 99 standing and is not cut down to
        // 1.
        form.txNumQty->insert(QStringLiteral("1a")); // pasted
        EXPECT_EQ(form.txNumQty->text(), "99");
        form.txNumQty->selectAll();
        form.txNumQty->insert(QStringLiteral("12"));
        EXPECT_EQ(form.txNumQty->text(), "12");

        // Stepping from the pasted 12 to 13 shows that the up-down control follows the box and
        // writes its own change back.
        form.udNumQty->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(form.txNumQty->text(), "13");
    });
}

TEST_F(ProcedureEntry, NoCaretOrLineBreakGetsIntoTheNarrativeOrTheAnesthesiaTime)
{
    add([](Form &form) {
        form.txtNarrative->setFocus();
        QTest::keyClicks(form.txtNarrative, QStringLiteral("Knee^ tap"));
        QTest::keyClick(form.txtNarrative, Qt::Key_Return);
        EXPECT_EQ(form.txtNarrative->toPlainText(), "Knee tap");
        EXPECT_TRUE(form.cmdOK->isDefault());
        // A typed caret vanishes, but a pasted one leaves a blank, which is why a space stands
        // before the x. The pair \r\n yields a single blank, not two.
        form.txtNarrative->insertPlainText(QStringLiteral("^x\r\ny")); // pasted: its lines join with a blank
        EXPECT_EQ(form.txtNarrative->toPlainText(), "Knee tap x y");

        form.txNumAnesthTime->selectAll();
        QTest::keyClicks(form.txNumAnesthTime, QStringLiteral("4^5"));
        EXPECT_EQ(form.txNumAnesthTime->text(), "45");
        form.txNumAnesthTime->insert(QStringLiteral("^\n"));
        EXPECT_FALSE(form.txNumAnesthTime->text().contains(QLatin1Char('^')));
        EXPECT_FALSE(form.txNumAnesthTime->text().contains(QLatin1Char('\n')));

        form.txtNarrative->selectAll();
        // Setting the text from code puts a caret into the narrative by another route than typing
        // or pasting. The saved record separates its pieces with carets, so a twelfth one would
        // shift whatever follows the narrative. Both kinds of save must still show exactly 11.
        form.txtNarrative->setPlainText(QStringLiteral("a^b"));
        EXPECT_EQ(form.CptSaveArgs().text().count(QLatin1Char('^')), 11);
        EXPECT_EQ(form.PrcSaveArgs().text().count(QLatin1Char('^')), 11);
    });
}

TEST_F(ProcedureEntry, FromTheKeyboardEnterLooksTheTypedProcedureUpAndThenSaves)
{
    server.cptLookups.insert(QStringLiteral("KNEE"), {QStringLiteral("ARTHROCENTESIS^20610^20610^ARTHROCENTESIS MAJOR JOINT")});
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst);
    bool saved = false;
    add([&](Form &form) {
        QTest::keyClicks(form.txtCPT, QStringLiteral("knee"));
        // Typing makes the lookup button the default, so the first Enter searches. A successful
        // choice hands the default to the OK button, so the second Enter saves.
        EXPECT_TRUE(form.cmdCPT->isDefault());
        QTest::keyClick(form.txtCPT, Qt::Key_Return);
        EXPECT_EQ(form.cptTag(), "20610");
        QTest::keyClick(form.txtCPT, Qt::Key_Return);
        saved = form.m_bOK;
    });
    EXPECT_TRUE(saved);
    // The record holds the chosen entry 20610 and the narrative filled by the lookup, with no
    // trace of the typed "knee". Comparing the full list also demands exactly one save.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), QStringList{"123^20610^7^^1^^^9^Y^^Arthrocentesis Major Joint^"});
}

TEST_F(ProcedureEntry, SaveClickedWithTheMouseLooksUpTheTypedCodeFirst)
{
    server.cptLookups.insert(QStringLiteral("KNEE"), {QStringLiteral("ARTHROCENTESIS^20610^20610^ARTHROCENTESIS MAJOR JOINT")});
    server.modifiers = {QStringLiteral("50^50^^BILATERAL PROCEDURE")};
    struct Row
    {
        const char *name;
        const char *lookupForm;
        std::function<void(QDialog &)> lookup;
        bool typeModifier;
        QStringList saves;
    };
    const Row rows[] = {
        {"procedure chosen", "frmLookupProcedure", chooseFirst, false, {"123^20610^7^^1^^^9^Y^^Arthrocentesis Major Joint^"}},
        {"procedure lookup cancelled", "frmLookupProcedure", cancel, false, {}},
        {"modifier lookup closed without a choice", "frmLookup", closeWithoutChoice, true, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The first row saves, so its call would otherwise still be in the log when the next rows
        // expect none.
        visit.clearLog();
        prompts.onForm(QString::fromLatin1(r.lookupForm), r.lookup);
        bool stayedOpen = false;
        QWidget *focus = nullptr;
        QLineEdit *typed = nullptr;
        add([&](Form &form) {
            // A complete procedure is put in first, so the unresolved modifier is the only thing
            // left that can hold the save back.
            if (r.typeModifier) {
                form.setCpt(QStringLiteral("Arthrocentesis Major Joint"), QStringLiteral("20610"));
                form.txtNarrative->setPlainText(QStringLiteral("Arthrocentesis Major Joint"));
            }
            typed = r.typeModifier ? form.txtMod[0] : form.txtCPT;
            zv::testkit::typeInto(typed, r.typeModifier ? QStringLiteral("bil") : QStringLiteral("knee"));
            zv::testkit::clickWithMouse(form.cmdOK);
            stayedOpen = form.isVisible();
            focus = form.focusWidget();
            // When the save is held back, the focus has to return to the box whose lookup failed,
            // although the click had gone to the OK button.
            if (stayedOpen)
                EXPECT_EQ(focus, typed);
        });
        // Closing and saving go together: an empty list of saves means the form must still be
        // open, and a save means it must have closed.
        EXPECT_EQ(stayedOpen, r.saves.isEmpty());
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), r.saves);
    }
}
