// The personal health forms of the visit kinds as the demo patient's user meets them in
// zvDemoHost on the demo server: an asthma record saved with the registry activated again,
// edited and deleted; a functional status entered, edited from its view and deleted; a
// treatment contract added; and the emergency visit form, which nothing offers, opened by
// hand. Each change comes back on the server's event.

#include "DemoScenario.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/tavRepHist/RepHistClassIds.h"
#include "Objects/tavRepHist/frmER.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString healthControlProgId = KEPtavRepHist::ids::keptavRepHistCtrlProgId();

// Handlers and answers are queued on prompts before the key press that brings up their form or
// question, because that press does not return until the dialog has closed. The handler runs
// inside the press, so checks on the demo server can follow it directly. The grid catches up only
// when the server's event arrives, so checks on it poll.
class PersonalHealthFormsScenarioTest : public DemoScenario
{
protected:
    // The search starts at row 1, below the heading row. A negative result for a missing key
    // becomes 0, so "> 0" reads as shown and "== 0" as gone, and a textMatrix call made while the
    // row is missing reads the heading row instead of a negative index.
    static int rowOf(const zv::grid::Grid *grid, const QString &key) { return std::max(0, grid->findRowData(key, 1)); }
    // The record of a kind that is not the demo data's own (numbers past 904), "" when none.
    QString added(const char *nameSpace, const char *seeded)
    {
        // The 7 is the demo patient whose records are read. Just one seeded number is skipped, so
        // a second seeded record of the same kind would be returned here as if the test had added
        // it.
        for (const QString &r : demo.personalHistory().records(QString::fromLatin1(nameSpace), 7)) {
            if (r.section(QLatin1Char('^'), 0, 0) != QLatin1String(seeded))
                return r;
        }
        return {};
    }
    // The bound on the index stops the walk at the last entry, so a name the user is not offered
    // fails the assertion instead of looping forever. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    void chooseType(QComboBox *types, const char *name)
    {
        types->setFocus();
        // Down only moves forward, so the walk restarts at the top. The second test calls this
        // twice and depends on it.
        types->setCurrentIndex(0);
        while (types->currentText() != QLatin1String(name) && types->currentIndex() < types->count() - 1)
            press(types, Qt::Key_Down);
        ASSERT_EQ(types->currentText(), QLatin1String(name));
    }
};

} // namespace

TEST_F(PersonalHealthFormsScenarioTest, AnAsthmaRecordIsSavedWithTheRegistryActivatedEditedAndDeleted)
{
    QWidget *control = open(healthControlProgId);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QComboBox>(control, "cboType");
    ASSERT_TRUE(grid && types);
    chooseType(types, "Asthma Status");

    // Add: the severity and FEV 1 from the keyboard; the registry inactivated, then activated
    // again with its details; OK.
    prompts.onForm(QStringLiteral("frmAsthma"), [this](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Asthma Record"));
        EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), QStringLiteral("Active"));
        press(&form, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("cboSeverity"));
        press(&form, Qt::Key_Down);
        // Two presses land on the entry that is checked after the save as MILD PERSISTENT|2; one
        // more or one fewer would store another severity.
        press(&form, Qt::Key_Down);
        press(&form, Qt::Key_F, Qt::AltModifier);
        type(QStringLiteral("90"));
        prompts.answer(zv::ui::IDYES, QStringLiteral("inactivate this patient in the asthma registry?"), QStringLiteral("Please Confirm"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_I));
        EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), QStringLiteral("Inactive"));
        prompts.onForm(QStringLiteral("frmAsthmaReg"), [](QDialog &reg) {
            ASSERT_TRUE(activate(&reg));
            EXPECT_EQ(child<QLineEdit>(&reg, "txtPrv")->text(), QStringLiteral("Smith, Jane"));
            child<QPlainTextEdit>(&reg, "txtComments")->setFocus();
            // Selecting the text first makes the typing replace whatever comment the box came
            // with, since the registry grid is compared for the exact new text.
            child<QPlainTextEdit>(&reg, "txtComments")->selectAll();
            type(QStringLiteral("Back on the plan"));
            EXPECT_TRUE(pressButton(&reg, Qt::Key_O));
        });
        // Queued only once the inactivation has been answered: this wording is also contained in
        // the "inactivate this patient" question, so the two answers are kept apart by their
        // order.
        prompts.answer(zv::ui::IDYES, QStringLiteral("activate this patient in the asthma registry?"), QStringLiteral("Please Confirm"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), QStringLiteral("Active"));
        EXPECT_EQ(child<zv::grid::Grid>(&form, "fg")->textMatrix(4, 1), QStringLiteral("Back on the plan"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(demo.personalHistory().inAsthmaRegistry());
    const QString record = added("TAVVAST", "903");
    ASSERT_FALSE(record.isEmpty());
    // section() counts from 0, so pieces 3 to 4 are the severity, as name|code, and the FEV 1
    // typed as 90.
    EXPECT_EQ(record.section(QLatin1Char('^'), 3, 4), QStringLiteral("MILD PERSISTENT|2^90"));
    // The grid keys its rows by a prefix for the kind and the record number; the seeded asthma
    // record, for example, is AS^903.
    const QString key = QStringLiteral("AS^") + record.section(QLatin1Char('^'), 0, 0);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) > 0; })) << "the TKC.7 event reloads";

    // Edit: Enter on the row, PEF typed, OK.
    grid->setFocus();
    grid->setRow(rowOf(grid, key));
    prompts.onForm(QStringLiteral("frmAsthma"), [this](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Update Asthma Record"));
        EXPECT_EQ(child<QLineEdit>(&form, "txt(0)")->text(), QStringLiteral("90"));
        press(&form, Qt::Key_P, Qt::AltModifier);
        type(QStringLiteral("99"));
        // A peak flow under 100 keeps the focus with its message.
        prompts.answer(zv::ui::IDOK, QStringLiteral("Entry must be between 100 and 700."), QStringLiteral("Invalid Entry"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        EXPECT_TRUE(form.isVisible());
        // The rejected 99 is still in the box, so it is selected for 420 to replace it rather than
        // be typed onto it.
        child<QLineEdit>(&form, "txt(2)")->selectAll();
        type(QStringLiteral("420"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
    });
    press(grid, Qt::Key_Return);
    // The row is looked up again on each poll because the reload can move it.
    ASSERT_TRUE(pollUntil([&] { return grid->textMatrix(rowOf(grid, key), 1).contains(QLatin1String("PEF=420")); }));

    // Delete, keeping the registry.
    grid->setRow(rowOf(grid, key));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
    // A second question follows the first. Answering No leaves the patient in the registry while
    // the record itself still goes, which the next checks tell apart.
    prompts.answer(zv::ui::IDNO, QStringLiteral("inactivate this patient from the asthma registry?"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(added("TAVVAST", "903").isEmpty());
    EXPECT_TRUE(demo.personalHistory().inAsthmaRegistry());
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) == 0; }));
}

TEST_F(PersonalHealthFormsScenarioTest, AFunctionalStatusIsEnteredEditedFromItsViewAndDeletedAndAContractAdded)
{
    QWidget *control = open(healthControlProgId);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QComboBox>(control, "cboType");
    ASSERT_TRUE(grid && types);
    chooseType(types, "Functional Status");
    prompts.onForm(QStringLiteral("frmElder"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Enter Functional Status Record"));
        press(&form, Qt::Key_B, Qt::AltModifier);
        press(&form, Qt::Key_Down); // Bathing: Independent
        press(&form, Qt::Key_Down); // Needs Help
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    const QString record = added("TAVVELD", "902");
    ASSERT_FALSE(record.isEmpty());
    // The server holds the bathing choice in capitals, while the view opened further down shows
    // the same value as "Needs Help".
    EXPECT_EQ(record.section(QLatin1Char('^'), 4, 4), QStringLiteral("NEEDS HELP"));
    const QString key = QStringLiteral("FS^") + record.section(QLatin1Char('^'), 0, 0);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) > 0; }));

    // Edit: the view first, then its Edit.
    grid->setFocus();
    grid->setRow(rowOf(grid, key));
    prompts.onForm(QStringLiteral("frmElderView"), [this](QDialog &view) {
        ASSERT_TRUE(activate(&view));
        EXPECT_EQ(child<zv::grid::Grid>(&view, "fg")->textMatrix(2, 1), QStringLiteral("Needs Help"));
        // Registered inside the view's handler because the edit form opens on top of the view,
        // during the Return press below.
        prompts.onForm(QStringLiteral("frmElder"), [](QDialog &form) {
            ASSERT_TRUE(activate(&form));
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Update Functional Status Record"));
            press(&form, Qt::Key_U, Qt::AltModifier);
            press(&form, Qt::Key_Down); // Same
            EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        });
        press(&view, Qt::Key_Return); // Edit is the default
    });
    press(grid, Qt::Key_Return);
    ASSERT_TRUE(pollUntil([&] { return grid->textMatrix(rowOf(grid, key), 1).contains(QLatin1String("Status Change=Same")); }));

    grid->setRow(rowOf(grid, key));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Functional Status record?"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) == 0; }));

    // A pain contract by the demo user, today.
    chooseType(types, "Treatment Contract");
    prompts.onForm(QStringLiteral("frmTxc"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(child<QLineEdit>(&form, "txtPrv")->text(), QStringLiteral("DEMO,USER"));
        // Focus alone does not show that the option is chosen, so Space presses it; the contract
        // is then stored with PAIN|P.
        child<QRadioButton>(&form, "opt(0)")->setFocus();
        press(&form, Qt::Key_Space);
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    const QString contract = added("TAVVTXC", "904");
    ASSERT_FALSE(contract.isEmpty());
    EXPECT_EQ(contract.section(QLatin1Char('^'), 3, 3), QStringLiteral("PAIN|P"));
    EXPECT_EQ(contract.section(QLatin1Char('^'), 5, 5), QStringLiteral("DEMO,USER|9"));
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("TXC^") + contract.section(QLatin1Char('^'), 0, 0)) > 0; }));
}

TEST_F(PersonalHealthFormsScenarioTest, TheEmergencyVisitFormOpenedByHandStoresATransferAndItsEventComes)
{
    QWidget *control = open(healthControlProgId);
    ASSERT_TRUE(control);
    // The form runs on this test's own copy of the shared services, on the demo host's session.
    modShared::InitObjects(true);
    ASSERT_TRUE(modShared::HostPatient);
    // Taken before the form stores anything, so a higher count at the end can only come from a
    // later load.
    const int loads = calls(QStringLiteral("TAVVAST GET"));
    {
        KEPtavRepHist::frmER form(control);
        form.m_sVisit = QStringLiteral("456");
        // Both handlers are queued before runModal, which blocks until the form closes. They are
        // matched by form name, so the lookup may be registered first although it opens second.
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) {
            ASSERT_TRUE(activate(&lookup));
            EXPECT_TRUE(pressButton(&lookup, Qt::Key_O)); // the first vendor found
        });
        prompts.onForm(QStringLiteral("frmER"), [](QDialog &f) {
            ASSERT_TRUE(activate(&f));
            auto &er = static_cast<KEPtavRepHist::frmER &>(f);
            er.opt[0]->setFocus();
            press(&f, Qt::Key_Space);
            er.optDisch[2]->setFocus();
            press(&f, Qt::Key_Space);
            // Choosing this discharge option moves the focus to the place box by itself, so the
            // text typed next lands there without a click.
            EXPECT_EQ(focusName(), QStringLiteral("txtLoc"));
            type(QStringLiteral("mer"));
            er.datDepart->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(14, 30)));
            er.txtCond->setFocus(); // leaving the place box looks it up
            // The place counts as chosen only once the box has a key; an OK before that would come
            // too early for the vendor checked in the stored record.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return !er.placeBox()->key().isEmpty(); }));
            // The lookup dialog took the activation, so the form is made active again before more
            // keys are sent.
            ASSERT_TRUE(activate(&f));
            er.txtCond->setFocus();
            // The caret separates the pieces of a stored record. Kept in the text, it would leave
            // "Sta" in piece 13 and push "ble" into piece 14, where the place belongs; the check
            // below expects "Stable" with the caret dropped.
            type(QStringLiteral("Sta^ble"));
            EXPECT_TRUE(pressButton(&f, Qt::Key_O));
            EXPECT_FALSE(f.isVisible());
        });
        zv::ui::runModal(form);
    }
    modShared::ReleaseObjects();
    const QStringList stored = demo.personalHistory().records(QStringLiteral("TAVVER"), 7);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().section(QLatin1Char('^'), 3, 3), QStringLiteral("EMERGENT|E"));
    EXPECT_EQ(stored.front().section(QLatin1Char('^'), 11, 11), QStringLiteral("01/15/2024@14:30"));
    // Piece 14 pairs the vendor's name with its pointer, so it shows that the typed "mer" was
    // resolved by the lookup and not stored as typed.
    EXPECT_EQ(stored.front().section(QLatin1Char('^'), 13, 14), QStringLiteral("Stable^MERCY HOSPITAL|301;EWDTVNDR("));
    // The control hears of it and reloads, though it shows no such record.
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVAST GET")) > loads; }));
}
