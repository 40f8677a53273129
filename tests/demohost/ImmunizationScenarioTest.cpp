// The immunization record and skin test history controls as their user meets them in zvDemoHost
// on the demo server: made by ProgID, the demo data loaded, entries added, edited and deleted
// through the real forms, and the server's events coming back over the broker.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The tests hand one of these two names to open(), which gives back the control's widget. The
// form, button and grid names used below are then looked up as its children or as the forms it
// brings up.
const QString immunizationControl = QStringLiteral("KepTavImmunization.tavImm");
const QString skinTestControl = QStringLiteral("KepTavSkinTest.keptavSK");

// The tests share one pattern: queue the handlers for the coming forms and boxes, note how often
// the list's GET has been called, push the button, then wait with reloaded() before looking at the
// grid. The handlers go first because the forms open out of the button press itself.
class ImmunizationScenarioTest : public DemoScenario
{
protected:
    // Copies the lines out in list order, so a test can compare the whole list at once or ask
    // whether it contains one exact line.
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static int rowWith(const zv::grid::Grid *grid, const QString &text, int col)
    {
        // A negative result for no match becomes 0, which the tests treat as not found and check
        // with > 0. Where the result goes straight into textMatrix, a miss then reads row 0, whose
        // text fails the comparison, and not a negative row.
        return std::max(0, grid->findRow(text, col));
    }
    // A click on the button as the user's Space on it gives.
    static void push(QWidget *parent, const char *name)
    {
        // The ASSERTs return from this helper only, not from the test that called it. After a
        // missing or disabled button the test body runs on, and its next wait or check fails too.
        auto *b = child<QPushButton>(parent, name);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    // The lookup's row whose column shows Text is chosen.
    static void choose(QDialog &lookup, const QString &text)
    {
        ASSERT_TRUE(activate(&lookup));
        auto *grid = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(grid);
        int row = -1;
        // The search starts at row 1, so row 0 is never chosen. The row < 0 condition ends the
        // outer loop after the first row with a match in one of its columns. The cell must equal
        // the text exactly.
        for (int r = 1; r < grid->rows() && row < 0; ++r) {
            for (int c = 0; c < grid->cols(); ++c) {
                if (grid->textMatrix(r, c) == text)
                    row = r;
            }
        }
        ASSERT_GT(row, 0) << text.toStdString();
        grid->setRow(row);
        QTest::keyClick(child<QPushButton>(&lookup, "cmdSelect"), Qt::Key_Space);
    }
    // Waits until Rpc has been called more often than Before. The caller must take Before ahead of
    // the push: a count taken afterwards could already include the reload, and the wait would then
    // run out.
    bool reloaded(const QString &rpc, int before)
    {
        return pollUntil([&] { return calls(rpc) > before; });
    }
};

} // namespace

TEST_F(ImmunizationScenarioTest, VaccinationsAndContraindicationsAreAddedEditedAndDeleted)
{
    QWidget *control = open(immunizationControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *forecast = child<QListWidget>(control, "lstForecast");
    auto *contra = child<QListWidget>(control, "lstContra");
    // Three rows are row 0 and two records. The adds below are measured from this: 4 after one is
    // added, 3 again after its delete.
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_GT(rowWith(grid, QStringLiteral("INFLUENZA"), 0), 0);
    EXPECT_GT(rowWith(grid, QStringLiteral("COUNTY HEALTH DEPT"), 3), 0);
    // The whole list is compared, so this also proves there is just one contraindication. The line
    // is split by tabs and begins with an empty part.
    EXPECT_EQ(texts(contra), QStringList{"\tFEVER\tTD (ADULT)"});
    // The forecast being worked out comes in the background.
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVIMM SETREG")), QStringList{"7"});
    ASSERT_TRUE(pollUntil([&] { return texts(forecast).contains(QStringLiteral("PNEUMOCOCCAL PPSV23\tDUE NOW")); }));
    EXPECT_FALSE(texts(forecast).contains(QStringLiteral("Retrieving...")));

    // Add a vaccination: the vaccine chosen, the form saved with its defaults.
    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PNEUMOCOCCAL PPSV23")); });
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtVac"))->text(), QStringLiteral("PNEUMOCOCCAL PPSV23"));
        // Only the beginning of the lot's text is compared; what follows it in the box is left
        // open.
        EXPECT_TRUE(form.findChild<QComboBox *>(QStringLiteral("cboLot"))->currentText().startsWith(QStringLiteral("PPV-7731")));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::Key_Space);
    });
    int gets = calls(QStringLiteral("TAVVIMM GET"));
    push(control, "cmd(0)");
    // This is checked without waiting, because both forms are worked through and the add is stored
    // before push returns. Only the list's reload has to be waited for.
    EXPECT_EQ(demo.vaccinations().immunizations(456).size(), 2);
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVIMM GET"), gets));
    ASSERT_EQ(grid->rows(), 4);
    const int added = rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0);
    ASSERT_GT(added, 0);
    EXPECT_EQ(grid->cellForeColor(added, 0), QColor(0, 0, 255));

    // Edit it: the injection site changed.
    grid->setFocus();
    // cmd(1) has no other hint which entry is meant, so the current row decides what is edited.
    grid->setRow(added);
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        auto *site = form.findChild<QComboBox *>(QStringLiteral("cboSite"));
        // findText gives -1 for a missing site, and setCurrentIndex(-1) leaves the box with
        // nothing chosen. The check of column 6 after the reload would show that.
        site->setCurrentIndex(site->findText(QStringLiteral("Right Deltoid IM")));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::Key_Space);
    });
    gets = calls(QStringLiteral("TAVVIMM GET"));
    push(control, "cmd(1)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVIMM GET"), gets));
    // The row is looked up anew, since a reload may put the entry on another row than the one in
    // added.
    EXPECT_EQ(grid->textMatrix(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0), 6), QStringLiteral("Right Deltoid IM"));

    // Delete it, asked first; the selection was kept across the reload.
    ASSERT_EQ(grid->row(), rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the PNEUMOCOCCAL PPSV23 Vaccination?"));
    gets = calls(QStringLiteral("TAVVIMM GET"));
    push(control, "cmd(2)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVIMM GET"), gets));
    EXPECT_EQ(grid->rows(), 3);

    // A contraindication: the vaccine typed and found, a reason chosen.
    prompts.onForm(QStringLiteral("frmContra"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *reasons = child<zv::grid::Grid>(&form, "fg");
        // The reasons arrive after the form is up, so the handler waits for all 6 rows. Only then
        // does a current row of -1 mean that no reason is chosen beforehand, and only then can
        // findRow meet Anaphylaxis.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return reasons->rows() == 6; }));
        EXPECT_EQ(reasons->row(), -1);
        auto *vaccine = child<QLineEdit>(&form, "txtImm");
        vaccine->setFocus();
        QTest::keyClicks(vaccine, QStringLiteral("influ"));
        reasons->setRow(reasons->findRow(QStringLiteral("Anaphylaxis"), 1));
        QTest::keyClick(child<QPushButton>(&form, "cmdOK"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    // The patient's list read before the store (is it on file already?) is no reload.
    gets = calls(QStringLiteral("TAVVIMM GET")) + 1;
    push(control, "cmdContra(0)");
    // section with 0 and 2 keeps the first three pieces, so whatever follows the third ^ is not
    // compared. If nothing was sent, value(0) is an empty string and the check fails without
    // reading past the list's end.
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVIMM SETCONT")).value(0).section(QLatin1Char('^'), 0, 2), QStringLiteral("7^1^1"));
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVIMM GET"), gets));
    ASSERT_EQ(contra->count(), 2);

    // The delete works on the current line, so one has to be picked first. Index 1 is the second
    // of the two lines.
    contra->setCurrentRow(1);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the contraindication of"));
    gets = calls(QStringLiteral("TAVVIMM GET"));
    push(control, "cmdContra(2)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVIMM GET"), gets));
    EXPECT_EQ(contra->count(), 1);
}

TEST_F(ImmunizationScenarioTest, TheCaseDataIsReadAndStored)
{
    QWidget *control = open(immunizationControl);
    ASSERT_TRUE(control);
    // This handler waits until the menu item is triggered further down; the checks in between run
    // with no form open.
    prompts.onForm(QStringLiteral("frmCase"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(child<QLineEdit>(&form, "txtParent")->text(), QStringLiteral("DEMO,PARENT"));
        EXPECT_EQ(child<QComboBox>(&form, "cboInflu")->currentText(), QStringLiteral("Influenza"));
        EXPECT_EQ(child<QComboBox>(&form, "cboMother")->currentText(), QStringLiteral("Unknown"));
        child<QLineEdit>(&form, "txtOther")->setText(QStringLiteral("Prefers mornings"));
        QTest::keyClick(child<QPushButton>(&form, "cmdOk"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    // The demo user holds the registry manager's key: the button and the menu item show.
    EXPECT_TRUE(child<QPushButton>(control, "cmdVac(3)")->isVisible());
    EXPECT_EQ(argumentsOf(QStringLiteral("JOVOUSCX HASKEYS")), QStringList{QStringLiteral("QOZ MANAGER")});
    auto *caseData = child<QAction>(control, "mnuVac(3)");
    ASSERT_TRUE(caseData);
    EXPECT_TRUE(caseData->isVisible());
    caseData->trigger();
    // value(1) is the second SETREG, since opening the control has already sent the first with 7
    // alone. The parent's name goes back as it was loaded in the third piece, and the note typed
    // into txtOther is the fourth.
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVVIMM SETREG")).value(1), QStringLiteral("7^^DEMO,PARENT^Prefers mornings^1^^^^1^U"));
}

TEST_F(ImmunizationScenarioTest, SkinTestsAndRefusalsAreAddedEditedAndDeleted)
{
    QWidget *control = open(skinTestControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    // The demo patient's reading at employee health and the PPD she refused before.
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(rowWith(grid, QStringLiteral("EMPLOYEE HEALTH"), 2), 4), QStringLiteral("Negative"));
    const QString earlierRefusal = QStringLiteral("R^311");
    // The earlier refusal is found by its row data and not by its text, as the refusal recorded
    // later also shows Refused in column 4.
    ASSERT_GT(grid->findRowData(earlierRefusal), 0);
    EXPECT_EQ(grid->textMatrix(grid->findRowData(earlierRefusal), 4), QStringLiteral("Refused"));
    // The refusal this test records, told apart from the earlier one.
    const auto newRefusal = [&] {
        for (int row = grid->firstDataRow(); row < grid->rows(); ++row) {
            // Both conditions are needed: the text picks out refusals, the row data leaves out
            // R^311. The result is 0 before the new refusal is added and 0 again once it is
            // deleted.
            if (grid->textMatrix(row, 4) == QLatin1String("Refused") && grid->rowData(row).toString() != earlierRefusal)
                return row;
        }
        return 0;
    };

    // Add: a PPD at the visit, pending.
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PPD")); });
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        // The form shows its results in capitals, the grid in mixed case, so the same result is
        // PENDING here and Pending in the row searches below.
        EXPECT_EQ(child<QComboBox>(&form, "cboResults")->currentText(), QStringLiteral("PENDING"));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    int gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(0)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    ASSERT_EQ(grid->rows(), 4);
    const int placed = rowWith(grid, QStringLiteral("Pending"), 4);
    ASSERT_GT(placed, 0);
    EXPECT_EQ(grid->cellForeColor(placed, 0), QColor(0, 0, 255));

    // Edit the placed one: read positive at 12 mm.
    grid->setFocus();
    grid->setRow(rowWith(grid, QStringLiteral("Pending"), 4));
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *results = child<QComboBox>(&form, "cboResults");
        results->setCurrentIndex(results->findText(QStringLiteral("POSITIVE")));
        auto *reading = child<QLineEdit>(&form, "txtNumRead");
        reading->setFocus();
        // Selecting everything lets the typed 12 replace what the field holds. Otherwise the
        // digits would join the old text, and column 5 would not read 12.
        reading->selectAll();
        QTest::keyClicks(reading, QStringLiteral("12"));
        EXPECT_EQ(child<QLineEdit>(&form, "txtReader")->text(), QStringLiteral("DEMO,USER"));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(1)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    const int positive = rowWith(grid, QStringLiteral("Positive"), 4);
    ASSERT_GT(positive, 0);
    EXPECT_EQ(grid->textMatrix(positive, 5), QStringLiteral("12"));

    // A refusal: its event comes by the name with the blank.
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PPD")); });
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QRadioButton>(&form, "optType(2)")->click();
        // The date field sits inside the zvDatEvent widget, so that widget is found first and
        // txtDate is looked up within it.
        auto *date = child<QLineEdit>(child<QWidget>(&form, "zvDatEvent"), "txtDate");
        date->setFocus();
        QTest::keyClicks(date, zv::testkit::demo::today().toString(QStringLiteral("MM/dd/yyyy")));
        // The key click reaches the button with or without the focus. Moving the focus makes the
        // date field lose it before the save, as it does for a user.
        child<QPushButton>(&form, "cmdAdd")->setFocus();
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(0)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    const int refusal = newRefusal();
    ASSERT_GT(refusal, 0);

    // Delete the refusal, asked first.
    grid->setRow(refusal);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the PPD skin test?"));
    gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(2)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    EXPECT_EQ(newRefusal(), 0);
    EXPECT_GT(grid->findRowData(earlierRefusal), 0);
    // Four rows are left: row 0, the two that were there at the start, and the PPD now read as
    // positive.
    EXPECT_EQ(grid->rows(), 4);
}

// A historical skin test, added from the keyboard with an outside place, comes back with its
// event date, so its edit opens on that date and a saved change keeps it; the seeded one of
// 09/10/2019 keeps its date through an edit as well.
TEST_F(ImmunizationScenarioTest, AHistoricalSkinTestIsAddedThenEditedOnItsOwnDate)
{
    QWidget *control = open(skinTestControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    // The day is counted back from the demo data's today. The same text is typed into the form and
    // later expected in column 0 and in the edit form, so all of them rely on the MM/dd/yyyy form.
    const QString day = zv::testkit::demo::today().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
    const auto eventDate = [](QDialog &form) { return child<QLineEdit>(child<QWidget>(&form, "zvDatEvent"), "txtDate"); };

    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PPD")); });
    // The handler captures day and eventDate by reference. They outlive it, because it runs during
    // the push below, inside this test body.
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *historical = child<QRadioButton>(&form, "optType(1)");
        historical->setFocus();
        QTest::keyClick(historical, Qt::Key_Space);
        ASSERT_TRUE(historical->isChecked());
        QLineEdit *date = eventDate(form);
        date->setFocus();
        QTest::keyClicks(date, day);
        auto *other = child<QRadioButton>(&form, "opt(1)");
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        auto *place = child<QLineEdit>(&form, "txtLocation");
        place->setFocus();
        QTest::keyClicks(place, QStringLiteral("County Clinic"));
        auto *results = child<QComboBox>(&form, "cboResults");
        results->setFocus();
        results->setCurrentIndex(results->findText(QStringLiteral("NEGATIVE")));
        auto *save = child<QPushButton>(&form, "cmdAdd");
        // QTest does not press a disabled button, so without this check a form that still refuses
        // to save would only show up as one that stays open.
        ASSERT_TRUE(save->isEnabled());
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    int gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(0)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    // Column 17 holds the place typed into txtLocation, which tells this entry from other PPD
    // tests.
    const int added = rowWith(grid, QStringLiteral("County Clinic"), 17);
    ASSERT_GT(added, 0);
    EXPECT_EQ(grid->textMatrix(added, 0), day);

    // The edit opens on the event date and a reading of the result saves on it.
    grid->setFocus();
    grid->setRow(added);
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Historical Skin Test"));
        EXPECT_EQ(eventDate(form)->text(), day);
        auto *results = child<QComboBox>(&form, "cboResults");
        results->setCurrentIndex(results->findText(QStringLiteral("POSITIVE")));
        auto *save = child<QPushButton>(&form, "cmdAdd");
        ASSERT_TRUE(save->isEnabled());
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    gets = calls(QStringLiteral("TAVVSK GET"));
    // This edit is opened by Return in the grid, where the seeded one further down goes through
    // cmd(1). Both ways bring up frmSkinTest for the current row.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    const int edited = rowWith(grid, QStringLiteral("County Clinic"), 17);
    ASSERT_GT(edited, 0);
    EXPECT_EQ(grid->textMatrix(edited, 4), QStringLiteral("Positive"));
    EXPECT_EQ(grid->textMatrix(edited, 0), day);

    // The seeded one: saved unchanged, it stays on 09/10/2019.
    grid->setRow(rowWith(grid, QStringLiteral("EMPLOYEE HEALTH"), 17));
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(eventDate(form)->text(), QStringLiteral("09/10/2019"));
        auto *save = child<QPushButton>(&form, "cmdAdd");
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    // Although nothing was changed in the form, the save is still expected to bring a new read of
    // the list, so the date checked next comes from the server and not from the old rows.
    gets = calls(QStringLiteral("TAVVSK GET"));
    push(control, "cmd(1)");
    ASSERT_TRUE(reloaded(QStringLiteral("TAVVSK GET"), gets));
    EXPECT_EQ(grid->textMatrix(rowWith(grid, QStringLiteral("EMPLOYEE HEALTH"), 17), 0), QStringLiteral("09/10/2019"));
}
