/*
 * Covers the two functional status dialogs: the entry form, which turns fourteen drop-down lists
 * into the TAVVELD SET argument, and the view, which shows the same items in a grid and can open
 * the entry form. Both load a stored record with TAVVELD GET when given its number. List n goes
 * into argument piece n + 2, counted from zero, behind the record number and the visit. The last
 * test enters through the control, which picks the dialog by whether a record number is passed.
 */
#include "RepHistFixture.h"

#include "Objects/tavRepHist/frmElder.h"
#include "Objects/tavRepHist/frmElderView.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmElder;
using KEPtavRepHist::frmElderView;
using testkit::PersonalHistoryAnswers;

class FunctionalStatusForms : public RepHistFixture
{
protected:
    static QStringList chosen(frmElder &form)
    {
        QStringList out;
        for (QComboBox *list : form.cbo)
            out << list->currentText();
        return out;
    }
    // Joins label and value of each row, as in Bathing=Needs Help, so one comparison checks the
    // grid's texts and their order.
    static QStringList viewRows(frmElderView &form)
    {
        QStringList out;
        for (int row = 0; row < form.fg->rows(); ++row)
            out << form.fg->textMatrix(row, 0) + QLatin1Char('=') + form.fg->textMatrix(row, 1);
        return out;
    }
    // Record 41 at visit 99 of 1 November 2024: the levels of a stored record, upper case.
    void storeRecord()
    {
        // Piece n, counted from one, holds the level of list n - 4: piece 10 is list 6, Finances,
        // and piece 17 is list 13, the caregiver. The date 3241101 is year 324 + 1700 = 2024,
        // month 11, day 01, with the visit behind the bar. The mixed case and the 2 behind NEEDS
        // HELP test how levels are matched.
        server.functionalStatus = {PersonalHistoryAnswers::record(
            {{1, "41"}, {3, "3241101|99"}, {4, "INDEPENDENT"}, {5, "NEEDS HELP|2"}, {6, "totally dependent"}, {7, "UNKNOWN"},
             {10, "Needs Help"}, {16, "DECLINE"}, {17, "YES"}},
            17)};
    }
};

TEST_F(FunctionalStatusForms, EachItemHasItsLabelsAndChoices)
{
    frmElder form;
    ASSERT_EQ(form.cbo.size(), 14);
    const struct
    {
        int index;
        const char *label;
        const char *choices;
    } rows[] = {{0, "&Toileting", "Independent|Needs Help|Totally Dependent"},
                {6, "Fin&ances", "Independent|Needs Help|Totally Dependent"},
                {11, "Transportat&ion", "Independent|Needs Help|Totally Dependent"},
                {12, "Change in Stat&us", "Same|Improvement|Decline"},
                {13, "&Patient is Caregiver to Others", "Yes|No"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        QComboBox *list = form.cbo[row.index];
        EXPECT_EQ(list->objectName(), QStringLiteral("cbo(%1)").arg(row.index));
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items.join(u'|'), QString::fromLatin1(row.choices));
        // Nothing is preselected, so an unanswered item goes out empty and not as its first
        // choice.
        EXPECT_EQ(list->currentIndex(), -1);
        bool labelled = false;
        // A label counts only if its buddy, the widget its mnemonic moves the focus to, is this
        // list; the right text beside the wrong list fails.
        for (QLabel *label : form.findChildren<QLabel *>())
            labelled = labelled || (label->buddy() == list && label->text() == QLatin1String(row.label));
        EXPECT_TRUE(labelled);
    }
    EXPECT_EQ(form.cbo[13]->toolTip(), QStringLiteral("Is the patient a caregiver to others?"));
}

// The caregiver is list 13, so it fills piece 15, the last of 16. The unanswered lists before it
// must keep their empty places, or No would slide into another item.
TEST_F(FunctionalStatusForms, ANewRecordWithOnlyTheCaregiverSendsEmptyLevels)
{
    frmElder form;
    form.m_sVisit = QStringLiteral("123");
    run<frmElder>(form, [&](frmElder &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Enter Functional Status Record"));
        f.cbo[13]->setCurrentIndex(1);
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    EXPECT_EQ(calls("TAVVELD GET"), 0);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVELD SET")), QStringList{"^123^^^^^^^^^^^^^^No"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Loading matches stored text to a list entry whatever its case, and saving sends the entry's own
// spelling: totally dependent goes back as Totally Dependent.
TEST_F(FunctionalStatusForms, AStoredRecordChoosesItsLevelsIgnoringCaseAndSendsThemBack)
{
    storeRecord();
    frmElder form;
    form.m_sIEN = QStringLiteral("41");
    form.m_sVisit = QStringLiteral("99");
    run<frmElder>(form, [&](frmElder &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Functional Status Record"));
        f.cmdAdd->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVELD GET")), QStringLiteral("^41"));
    // "UNKNOWN" is no level: that list stays empty and its piece goes empty.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVELD SET")),
              QStringList{"41^99^Independent^Needs Help^Totally Dependent^^^^Needs Help^^^^^^Decline^Yes"});
}

// A refusal with a message and a failed call both leave the form open with Needs Help still
// chosen. The two counted calls are these tries; Cancel and Escape add none.
TEST_F(FunctionalStatusForms, ARefusedOrFailedSaveKeepsTheChoicesAndCancelSendsNothing)
{
    frmElder form;
    form.m_sVisit = QStringLiteral("123");
    run<frmElder>(form, [&](frmElder &f) {
        f.cbo[0]->setCurrentIndex(1);
        visit.onText(QStringLiteral("TAVVELD SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVELD SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVELD SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.cbo[0]->currentText(), QStringLiteral("Needs Help"));
        f.cmdCancel->click();
    });
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(calls("TAVVELD SET"), 2);

    frmElder cancelled;
    run<frmElder>(cancelled, [](frmElder &f) {
        f.cbo[2]->setCurrentIndex(0);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(calls("TAVVELD SET"), 2);
}

// The grid has 15 rows, the visit date and the fourteen items. The view shows the stored UNKNOWN
// as Unknown, although the entry form leaves that list empty because it offers no such choice.
TEST_F(FunctionalStatusForms, TheViewShowsTheVisitDateAndFourteenItemsInProperCase)
{
    storeRecord();
    frmElderView view;
    view.m_sIEN = QStringLiteral("41");
    run<frmElderView>(view, [&](frmElderView &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("View Functional Status Record"));
        EXPECT_EQ(viewRows(v), (QStringList{"Visit Date=11/01/2024", "Toileting=Independent", "Bathing=Needs Help",
                                            "Dressing=Totally Dependent", "Transfers=Unknown", "Feeding=", "Continence=",
                                            "Finance=Needs Help", "Cooking=", "Shopping=", "Housework=", "Medications=",
                                            "Transportation=", "Status Change=Decline", "Caregiver=Yes"}));
        EXPECT_TRUE(v.fg->cellBold(0, 1));
        // An alignment value can carry a vertical flag too, so the mask keeps just the horizontal
        // part.
        EXPECT_EQ(v.fg->colAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        v.cmdCancel->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVELD GET")), QStringLiteral("^41"));

    // A short, empty or refused reply leaves the view empty.
    for (const char *reply : {"41^0", "", "-1^No such record"}) {
        SCOPED_TRACE(reply);
        // The first character tells the cases apart: 4 is the short record, which also gets a line
        // end, - is the refusal, and the empty string has its terminating null there, which
        // matches neither.
        visit.onText(QStringLiteral("TAVVELD GET"),
                     QString::fromLatin1(reply) + (reply[0] == '4' ? QStringLiteral("\r\n") : QString()));
        if (reply[0] == '-')
            prompts.answer(ui::IDOK, QStringLiteral("No such record"));
        frmElderView other;
        other.m_sIEN = QStringLiteral("41");
        run<frmElderView>(other, [&](frmElderView &v) {
            // The short record still gets its 15 rows, while after an empty or refused reply not
            // even the Visit Date label is there.
            if (reply[0] == '4')
                EXPECT_EQ(v.fg->rows(), 15);
            else
                EXPECT_EQ(v.fg->textMatrix(0, 0), QString());
            v.reject();
        });
    }
}

TEST_F(FunctionalStatusForms, TheViewEditsByTheElderKeyOrTheProviderKeyAndClosesAfterwards)
{
    storeRecord();
    const struct
    {
        const char *name;
        bool elder;
        bool provider;
        bool edits;
    } rows[] = {{"elder key", true, false, true}, {"provider key", false, true, true}, {"neither", false, false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // This global outlives the row, so each row sets it anew, and the last one leaves it
        // false.
        modShared::HasProviderKey = row.provider;
        frmElderView view;
        view.m_sIEN = QStringLiteral("41");
        view.m_sVisit = QStringLiteral("99");
        view.m_bElder = row.elder;
        bool editOpened = false;
        if (row.edits) {
            // Registered before the click on cmdEdit, since the entry form opens inside that
            // click. The handler checks what the view passed on and then cancels.
            prompts.onForm(QStringLiteral("frmElder"), [&](QDialog &dialog) {
                auto &edit = static_cast<frmElder &>(dialog);
                editOpened = true;
                EXPECT_EQ(edit.m_sIEN, QStringLiteral("41"));
                EXPECT_EQ(edit.m_sVisit, QStringLiteral("99"));
                EXPECT_EQ(edit.cbo[1]->currentText(), QStringLiteral("Needs Help"));
                edit.cmdCancel->click();
            });
        } else {
            prompts.answer(ui::IDOK, QStringLiteral("Editing not permitted, you do not hold either the PROVIDER key or the TAVZ ELDER CASE EDIT key."),
                           QStringLiteral("Insufficient Permissions"));
        }
        run<frmElderView>(view, [&](frmElderView &v) {
            v.cmdEdit->click();
            // A cancelled edit closes the view all the same; a refused one leaves it up.
            EXPECT_EQ(v.isVisible(), !row.edits);
            if (v.isVisible())
                v.reject();
        });
        // The checks in the handler run only if the form opened, so the flag proves that they ran.
        EXPECT_EQ(editOpened, row.edits);
    }
    EXPECT_EQ(calls("TAVVELD SET"), 0);
}

// Without a record number the entry form opens on visit 123, which the call does not pass; with
// one the view opens and receives that record and its visit 99.
TEST_F(FunctionalStatusForms, TheControlOpensTheEntryFormForANewRecordAndTheViewForAStoredOne)
{
    fillEveryKind();
    host.user()->setKey(QStringLiteral("TAVZ ELDER CASE EDIT"), true);
    Ctrl &c = makeControl();
    prompts.onForm(QStringLiteral("frmElder"), [](QDialog &dialog) {
        auto &f = static_cast<frmElder &>(dialog);
        EXPECT_TRUE(f.m_sIEN.isEmpty());
        EXPECT_EQ(f.m_sVisit, QStringLiteral("123"));
        f.cbo[0]->setCurrentIndex(0);
        f.cmdAdd->click();
    });
    c.EditRecord(KEPtavRepHist::FunctionalStatus);
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVELD SET")), QStringLiteral("^123^Independent^^^^^^^^^^^^^"));

    prompts.onForm(QStringLiteral("frmElderView"), [](QDialog &dialog) {
        auto &v = static_cast<frmElderView &>(dialog);
        EXPECT_EQ(v.m_sIEN, QStringLiteral("41"));
        EXPECT_EQ(v.m_sVisit, QStringLiteral("99"));
        // Follows from the TAVZ ELDER CASE EDIT key given to the user above, and lets the view
        // edit without the provider key.
        EXPECT_TRUE(v.m_bElder);
        v.cmdCancel->click();
    });
    c.EditRecord(KEPtavRepHist::FunctionalStatus, QStringLiteral("41"), QStringLiteral("99"));
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 1);
}
