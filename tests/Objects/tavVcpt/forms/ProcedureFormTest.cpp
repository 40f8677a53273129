/*
 * Opens the procedure form for a new entry and for an existing one and checks what the user meets
 * there: which parts show, what is filled in, where the focus is and how the form closes. Each
 * test hands a script to add() or edit(); it runs while the form is up, and whatever it leaves
 * open is cancelled. A script that did not run would check nothing, so several tests set a flag
 * inside it and look at the flag afterwards. Calls to the server are counted from the visit's log.
 */
#include "ProcedureFixture.h"

#include <QScrollBar>
#include <QTest>

namespace ui = zv::ui;
using KepTavVCPT::CodeSetFlags;
using KepTavVCPT::VCptRecord;

namespace {

using ProcedureOpening = ProcedureFixture;

// Which parts of the form show: pages, groups, quantity, principal box and the strip.
QString layoutOf(const KepTavVCPT::frmAddProcedure &form)
{
    QString out;
    // The digits follow this order, so 1101011 reads: strip, first page, no transaction page,
    // modifiers, no ICD group, quantity, principal box. A part counts as shown only when its
    // parents show too, so this has to be asked while the form is up.
    const QList<const QWidget *> parts{form.fraOpt, form.fra0,     form.fra2,      form.fraMods,
                                       form.fraIcd, form.txNumQty, form.chkPrimary};
    for (const QWidget *w : parts)
        out += w->isVisible() ? u'1' : u'0';
    return out;
}

} // namespace

TEST_F(ProcedureOpening, AddOpensAFreshCptFormWithPrincipalTickedUnlessTheVisitHasOne)
{
    for (const bool hasPrincipal : {false, true}) {
        SCOPED_TRACE(hasPrincipal ? "visit has a principal procedure" : "none yet");
        bool shown = false;
        add(
            [&](Form &form) {
                shown = true;
                EXPECT_EQ(form.windowTitle(), "Add Procedure for Current Visit");
                EXPECT_TRUE(form.opt[0]->isChecked());
                EXPECT_EQ(layoutOf(form), "1101011");
                for (QRadioButton *option : form.opt)
                    EXPECT_TRUE(option->isVisible());
                EXPECT_EQ(form.chkPrimary->isChecked(), !hasPrincipal);
                EXPECT_FALSE(form.m_bEditMode);
                EXPECT_TRUE(form.txtCPT->text().isEmpty());
                EXPECT_TRUE(form.cptTag().isEmpty());
                EXPECT_TRUE(form.m_sVprocedureIen.isEmpty());
                EXPECT_EQ(form.txNumQty->text(), "1");
                EXPECT_EQ(form.txNumAnesthTime->text(), "0");
                EXPECT_EQ(form.lblNoICD->text(), "(NOTE: If the Procedure is not selected it defaults to 00099 - Uncoded CPT Code)");
                ASSERT_EQ(form.lstDx->count(), 2);
                EXPECT_EQ(form.lstDx->item(0)->text(), "Asthma");
                EXPECT_EQ(form.lstDx->item(1)->text(), "Diabetes Mellitus");
                EXPECT_EQ(form.checkedDiagnosis(), "");
                EXPECT_EQ(form.focusWidget(), form.txtCPT);
            },
            hasPrincipal);
        EXPECT_TRUE(shown);
    }
    // One read of the diagnoses for each of the two openings, by visit number alone.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV GET")), (QStringList{"123", "123"}));
}

TEST_F(ProcedureOpening, EditSetsTheEntryUpInItsCodeSetWithTheStripHidden)
{
    struct Row
    {
        const char *name;
        VCptRecord entry;
        int option;
        const char *layout;
        std::function<void(Form &)> check;
    };
    // Entry columns as the grid keeps them: 8 the name, 11 the entry's number, 5 and 6 the
    // modifier names with their codes in 14 and 15. Column 13 makes it a CPT procedure, 17 an ICD
    // procedure and 16 a transaction code, which wins over 13 in the third row.
    const Row rows[] = {
        {"CPT procedure",
         row({{1, "Knee injection"}, {2, "3"}, {3, "diabetes mellitus"}, {4, "Y"}, {5, "Bilateral"}, {6, "Left Side"},
              {8, "Arthrocentesis"}, {11, "4410"}, {13, "20610"}, {14, "50"}, {15, "LT"}}),
         0, "0101011",
         [](Form &f) {
             EXPECT_EQ(f.txtCPT->text(), "Arthrocentesis");
             EXPECT_EQ(f.cptTag(), "20610");
             EXPECT_EQ(f.txtNarrative->toPlainText(), "Knee injection");
             EXPECT_EQ(f.txNumQty->text(), "3");
             EXPECT_EQ(f.udNumQty->value(), 3);
             EXPECT_EQ(f.txtMod[0]->text(), "Bilateral");
             EXPECT_EQ(f.modTag(0), "50");
             EXPECT_EQ(f.txtMod[1]->text(), "Left Side");
             EXPECT_EQ(f.modTag(1), "LT");
             EXPECT_TRUE(f.chkPrimary->isChecked());
             // The diagnosis is matched by its name, whatever its case.
             EXPECT_EQ(f.checkedDiagnosis(), "250");
         }},
        {"ICD procedure",
         row({{1, "Appendectomy, laparoscopic"}, {3, "Asthma"}, {8, "47.01 - Lap Appendectomy"}, {11, "4411"}, {17, "1234"}}),
         1, "0100101",
         [](Form &f) {
             EXPECT_EQ(f.txtCPT->text(), "47.01 - Lap Appendectomy");
             EXPECT_EQ(f.cptTag(), "1234");
             EXPECT_EQ(f.txtNarrative->toPlainText(), "Appendectomy, laparoscopic");
             EXPECT_FALSE(f.chkPrimary->isChecked());
             EXPECT_EQ(f.checkedDiagnosis(), ""); // an ICD procedure's diagnosis is not carried over
             EXPECT_EQ(f.lblNoICD->text(), "(NOTE: If the Procedure is not selected it defaults to .9999 - Uncoded Operation)");
         }},
        {"transaction code",
         row({{1, "ignored"}, {4, "Y"}, {8, "Office Visit Charge"}, {11, "4412"}, {13, "99213"}, {16, "77"}}),
         2, "0010000",
         [](Form &f) {
             EXPECT_EQ(f.txtTran->text(), "Office Visit Charge");
             EXPECT_EQ(f.tranTag(), "77");
             EXPECT_TRUE(f.txtCPT->text().isEmpty());
             EXPECT_TRUE(f.txtNarrative->toPlainText().isEmpty());
             // The box is hidden for this code set (layout 0010000) but still takes the entry's Y.
             EXPECT_TRUE(f.chkPrimary->isChecked());
             EXPECT_EQ(f.focusWidget(), f.txtTran);
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        bool shown = false;
        edit(r.entry, [&](Form &form) {
            shown = true;
            EXPECT_EQ(form.windowTitle(), "Edit Procedure for Current Visit");
            EXPECT_TRUE(form.m_bEditMode);
            // The entry's number is known from the start, while m_sCPTien stays empty until a save
            // fills it.
            EXPECT_EQ(form.m_sVprocedureIen, r.entry.columns[11]);
            EXPECT_TRUE(form.m_sCPTien.isEmpty());
            EXPECT_TRUE(form.opt[r.option]->isChecked());
            EXPECT_EQ(layoutOf(form), r.layout);
            r.check(form);
        });
        EXPECT_TRUE(shown);
    }
}

TEST_F(ProcedureOpening, EditOffersOnlyTheEnabledCodeSetsBeforeTheStripIsHidden)
{
    struct Row
    {
        const char *name;
        VCptRecord entry;
        CodeSetFlags flags;
        const char *options; // not hidden: CPT, ICD procedure, transaction code
    };
    // The CPT option is offered in each row, and an entry's own code set stays offered even with
    // its flag off: an ICD procedure with no flags gives 110. The CPT rows carry quantity 1
    // because an entry without one brings up a message box.
    const Row rows[] = {
        {"CPT, nothing enabled", row({{2, "1"}, {11, "1"}, {13, "20610"}}), {}, "100"},
        {"CPT, both enabled", row({{2, "1"}, {11, "1"}, {13, "20610"}}), {true, true}, "111"},
        {"ICD procedure, none enabled", row({{11, "1"}, {17, "1234"}}), {}, "110"},
        {"transaction code, ICD enabled", row({{11, "1"}, {16, "77"}}), {false, true}, "111"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        edit(
            r.entry,
            [&](Form &form) {
                QString options;
                // isHidden tells each button's own setting. isVisible would be false for all
                // three, since the strip that holds them is hidden by now.
                for (QRadioButton *option : form.opt)
                    options += option->isHidden() ? u'0' : u'1';
                EXPECT_EQ(options, r.options);
                EXPECT_FALSE(form.fraOpt->isVisible());
            },
            r.flags);
    }
}

TEST_F(ProcedureOpening, EditOfACptEntryWithoutQuantitySaysItIsTooLowAndStartsAtOne)
{
    // No column 2 is given, so the quantity arrives empty. The box is answered, and both the text
    // and the up-down value end at 1.
    prompts.answer(ui::IDOK, QStringLiteral("The quantity cannot be less than 1"), QStringLiteral("Quantity Too Low"));
    edit(row({{11, "4410"}, {13, "20610"}, {8, "Arthrocentesis"}}), [](Form &form) {
        EXPECT_EQ(form.txNumQty->text(), "1");
        EXPECT_EQ(form.udNumQty->value(), 1);
    });
}

TEST_F(ProcedureOpening, AVisitWithoutDiagnosesOrARefusedVisitStillOpensTheForm)
{
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        int calls;
    };
    // The number of calls tells the rows apart, as the first row leaves the list of diagnoses
    // empty for the second too: a visit that was refused is not asked for its diagnoses.
    const Row rows[] = {
        {"no diagnoses", [this] { diagnoses.diagnoses.clear(); }, 1},
        {"visit refused", [this] { host.encounter()->setPrepareResult(12, false); }, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The calls are counted per row, so the log has to start empty.
        visit.clearLog();
        r.setUp();
        bool shown = false;
        add([&](Form &form) {
            shown = true;
            EXPECT_EQ(form.lstDx->count(), 0);
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), r.calls);
    }
}

// A transaction code is a lookup box as every other: text typed over the chosen code names no
// code until it is looked up, which the save does first.
TEST_F(ProcedureOpening, AnEditedTransactionCodeIsLookedUpAgainBeforeItIsStored)
{
    server.transactionCodes = {QStringLiteral("77^OV1^OFFICE VISIT CHARGE^4410^MEDICINE")};
    prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
    edit(row({{4, "Y"}, {8, "Office Visit Charge"}, {11, "4412"}, {16, "77"}}), [](Form &form) {
        // Typing over the name drops the tag 77, so the box has text but no code when OK is
        // clicked. The save then opens the lookup, whose first row brings 77 back.
        form.txtTran->selectAll();
        QTest::keyClicks(form.txtTran, QStringLiteral("office"));
        EXPECT_EQ(form.tranTag(), "");
        form.cmdOK->click();
        EXPECT_TRUE(form.m_bOK);
        EXPECT_EQ(form.m_sVprocedureIen, "4412"); // a transaction save keeps it
    });
    // Entry number, transaction code, visit and patient.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVTC SET")), QStringList{"4412^77^123^7"});
}

TEST_F(ProcedureOpening, ClosingByTheTitleBarOrEscIsCancelAndStoresNothing)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "title bar");
        bool okAfter = true;
        add([&](Form &form) {
            form.setCpt(QStringLiteral("Arthrocentesis"), QStringLiteral("20610"));
            // Set by hand, so that a Cancel that wrote to it would show.
            form.m_bOK = true;
            if (byEscape)
                QTest::keyClick(form.txtNarrative, Qt::Key_Escape);
            else
                form.close();
            EXPECT_FALSE(form.isVisible());
            okAfter = form.m_bOK;
        });
        EXPECT_TRUE(okAfter); // Cancel leaves it as it was
    }
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
}

TEST_F(ProcedureOpening, TheDiagnosisListShowsEveryDiagnosisWholeUpToEightRows)
{
    const struct
    {
        const char *name;
        int count;
        bool scrolls;
    } visits[] = {{"six diagnoses", 6, false}, {"ten", 10, true}};
    for (const auto &v : visits) {
        SCOPED_TRACE(v.name);
        diagnoses.diagnoses.clear();
        // Long names test the width as well as the height: a name wider than the list would give
        // the horizontal bar a range.
        for (int i = 0; i < v.count; ++i)
            diagnoses.diagnoses << diagnosis(QByteArray::number(40 + i).constData(),
                                             "DIABETES MELLITUS TYPE II WITHOUT COMPLICATION, NOT STATED AS UNCONTROLLED", "250");
        bool shown = false;
        add([&](Form &form) {
            shown = true;
            ASSERT_EQ(form.lstDx->count(), v.count);
            QCoreApplication::processEvents(); // the layout takes the list's new size
            EXPECT_EQ(form.lstDx->horizontalScrollBar()->maximum(), 0) << "a name is cut";
            EXPECT_EQ(form.lstDx->verticalScrollBar()->maximum() > 0, v.scrolls);
            if (!v.scrolls) {
                // The sixth row has to lie wholly inside the viewport, which the bar's range does
                // not show by itself.
                const QRect last = form.lstDx->visualItemRect(form.lstDx->item(v.count - 1));
                EXPECT_TRUE(form.lstDx->viewport()->rect().contains(last));
            }
        });
        EXPECT_TRUE(shown);
    }
}
