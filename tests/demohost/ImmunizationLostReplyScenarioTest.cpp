// The immunization record and skin test history controls in zvDemoHost when the connection
// drops after the demo server ran a store or a delete: the broker reconnects, the command reads
// back what the server holds, says so, and nothing is stored twice.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using zv::testkit::Fault;

// Takes a vaccination, a contraindication and a skin test through their stores and deletes, losing
// the reply of one call in each step. A step first queues the fault, the answers to the boxes and
// the scripts for the forms, then pushes the control's button, which runs the whole exchange
// before it returns. The result is checked twice: in the demo server's records, where a repeated
// store would show as a second entry, and in the control's own list. Steps within a test build on
// each other, since the record added first is the one later edited and deleted.
const QString lostReplyRecordControl = QStringLiteral("KepTavImmunization.tavImm");
const QString lostReplySkinControl = QStringLiteral("KepTavSkinTest.keptavSK");
constexpr int PneumococcalVaccine = 2;
constexpr int FeverReason = 3; // the contraindication reason of the reaction FEVER

// The helpers come in two kinds: those that drive the controls as a user would, by key presses,
// and those that count what the demo server holds, independently of what is on screen.
class ImmunizationLostReplyScenario : public DemoScenario
{
protected:
    // The next call of Rpc is run by the server, then its connection closes before the reply;
    // the user reconnects, and the command is told what stands by Told.
    void loseReplyOf(const QString &rpc, const QString &told)
    {
        // Must be called before the button is pushed, since both boxes come up while the command
        // is still running. The question about reconnecting comes first, and the box with the told
        // text follows once the server has been read again.
        server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, told, modShared::LostReplyTitle());
    }
    // An ASSERT here leaves only this helper, not the test that called it: a missing or disabled
    // button is recorded as a failure and the test goes on to its next line.
    static void push(QWidget *parent, const char *name)
    {
        auto *b = child<QPushButton>(parent, name);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    static void choose(QDialog &lookup, const QString &text)
    {
        ASSERT_TRUE(activate(&lookup));
        auto *grid = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(grid);
        int row = -1;
        // The search starts at row 1, so the heading row can never be chosen, and it stops after
        // the first row with a cell equal to the whole text. With no match row stays -1 and the
        // check below fails before anything is selected.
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
    // Each comparison adds 0 or 1, so the result is the number of matching records of visit 456. A
    // store run twice by the server would give 2.
    int pneumococcalVaccinations()
    {
        int n = 0;
        for (const auto &v : demo.vaccinations().immunizations(456))
            n += v.vaccine == PneumococcalVaccine;
        return n;
    }
    // Contraindications are kept by patient, not by visit, and the patient may have others, so
    // both the vaccine and the reason must match to be counted.
    int feverContraindications(int vaccine)
    {
        int n = 0;
        for (const auto &c : demo.vaccinations().contraindications(7))
            n += c.vaccine == vaccine && c.reason == FeverReason;
        return n;
    }
    // Turns "not found" into 0: a findRow result of -1 becomes 0, while a match in row 3 stays 3.
    // Callers therefore test for > 0 to see that a row is there and for 0 to see that it is gone.
    static int rowWith(const zv::grid::Grid *grid, const QString &text, int col) { return std::max(0, grid->findRow(text, col)); }
};

} // namespace

TEST_F(ImmunizationLostReplyScenario, AVaccinationItsReactionAndItsDeleteAreEachDoneOnce)
{
    QWidget *control = open(lostReplyRecordControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);

    // Add: the vaccination is stored, its reply lost; the form closes as saved.
    loseReplyOf(QStringLiteral("TAVVIMM SET"),
                QStringLiteral("The server did not answer, but the PNEUMOCOCCAL PPSV23 vaccination is on file."));
    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PNEUMOCOCCAL PPSV23")); });
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::Key_Space);
        // The form is already closed when the key press returns, so the lost reply, the
        // reconnection and the read-back have all taken place inside it.
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(0)");
    EXPECT_EQ(pneumococcalVaccinations(), 1);
    // The grid may be filled again only after the push has returned, so the row is polled for
    // before the edit relies on it.
    ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0) > 0; }));

    // Edit with a reaction: the contraindication's reply is lost, it is found on file, and the
    // vaccination's change goes on; a second edit's change is lost in its turn.
    grid->setFocus();
    // The row is looked up by name before each command rather than remembered, because the list is
    // read again after every change and the row could move.
    grid->setRow(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0));
    loseReplyOf(QStringLiteral("TAVVIMM SETCONT"),
                QStringLiteral("The server did not answer, but the contraindication of PNEUMOCOCCAL PPSV23 for the reaction "
                               "'FEVER' is on file."));
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        auto *reaction = child<QComboBox>(&form, "cboReaction");
        reaction->setCurrentIndex(reaction->findText(QStringLiteral("FEVER")));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(1)");
    EXPECT_EQ(feverContraindications(PneumococcalVaccine), 1);
    EXPECT_EQ(pneumococcalVaccinations(), 1);
    ASSERT_TRUE(pollUntil([&] {
        // Column 4 shows the reaction. While the vaccination's row is absent, rowWith gives 0 and
        // the heading is read instead, which is not FEVER, so the poll simply goes on.
        return grid->textMatrix(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0), 4) == QLatin1String("FEVER");
    }));

    grid->setRow(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0));
    loseReplyOf(QStringLiteral("TAVVIMM SET"),
                QStringLiteral("The server did not answer, but the change to the PNEUMOCOCCAL PPSV23 vaccination is on file."));
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        // Only the site is changed; the reaction FEVER stays as the previous edit left it, which
        // is what lets the count below show that an unchanged reaction sends no second
        // contraindication.
        auto *site = child<QComboBox>(&form, "cboSite");
        site->setCurrentIndex(site->findText(QStringLiteral("Right Deltoid IM")));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(1)");
    EXPECT_EQ(feverContraindications(PneumococcalVaccine), 1) << "the reaction stored before is not stored again";
    EXPECT_EQ(pneumococcalVaccinations(), 1);

    // Delete: done, its reply lost; the list read again no longer shows it.
    ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0) > 0; }));
    grid->setRow(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0));
    // Queued ahead of the two answers for the lost reply, in the order the boxes appear: the
    // confirmation comes before the call is sent.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the PNEUMOCOCCAL PPSV23 Vaccination?"));
    loseReplyOf(QStringLiteral("TAVVIMM DEL"), QStringLiteral("The server did not answer, but the PNEUMOCOCCAL PPSV23 vaccination was deleted."));
    push(control, "cmd(2)");
    EXPECT_EQ(pneumococcalVaccinations(), 0);
    EXPECT_EQ(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0), 0);
}

TEST_F(ImmunizationLostReplyScenario, AContraindicationAndItsDeleteAreEachDoneOnce)
{
    QWidget *control = open(lostReplyRecordControl);
    ASSERT_TRUE(control);
    auto *contra = child<QListWidget>(control, "lstContra");
    ASSERT_TRUE(contra);
    // The patient may already have contraindications, so the list and the server are compared with
    // this starting count: one more after the add, the same again after the delete.
    const int before = int(demo.vaccinations().contraindications(7).size());

    loseReplyOf(QStringLiteral("TAVVIMM SETCONT"),
                QStringLiteral("The server did not answer, but the contraindication of PNEUMOCOCCAL PPSV23 for Fever is on file."));
    prompts.onForm(QStringLiteral("frmContra"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *reasons = child<zv::grid::Grid>(&form, "fg");
        // The reasons arrive after the form is shown. Looking for Fever before all six rows are
        // there could find nothing to select.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return reasons->rows() == 6; }));
        auto *vaccine = child<QLineEdit>(&form, "txtImm");
        vaccine->setFocus();
        // The first letters are enough for the form to settle on PNEUMOCOCCAL PPSV23, as the text
        // of the lost reply box confirms.
        QTest::keyClicks(vaccine, QStringLiteral("pneumo"));
        reasons->setRow(reasons->findRow(QStringLiteral("Fever"), 1));
        QTest::keyClick(child<QPushButton>(&form, "cmdOK"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmdContra(0)");
    EXPECT_EQ(feverContraindications(PneumococcalVaccine), 1);
    ASSERT_EQ(demo.vaccinations().contraindications(7).size(), before + 1);
    ASSERT_TRUE(pollUntil([&] { return contra->count() == before + 1; }));

    // Its delete: done, the reply lost, the list shown again without it.
    for (int i = 0; i < contra->count(); ++i) {
        // The tab in front makes the name match as the whole last column of the item, not as the
        // tail of a longer name.
        if (contra->item(i)->text().endsWith(QLatin1String("\tPNEUMOCOCCAL PPSV23")))
            contra->setCurrentRow(i);
    }
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the contraindication of PNEUMOCOCCAL PPSV23"));
    loseReplyOf(QStringLiteral("TAVVIMM DELCONT"),
                QStringLiteral("The server did not answer, but the contraindication of PNEUMOCOCCAL PPSV23 with FEVER was deleted."));
    push(control, "cmdContra(2)");
    EXPECT_EQ(feverContraindications(PneumococcalVaccine), 0);
    EXPECT_EQ(contra->count(), before);
}

TEST_F(ImmunizationLostReplyScenario, ASkinTestItsReadingAndItsDeleteAreEachDoneOnce)
{
    QWidget *control = open(lostReplySkinControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);

    // Add: a PPD placed at the visit, stored, its reply lost.
    loseReplyOf(QStringLiteral("TAVVSK SET"), QStringLiteral("The server did not answer, but the PPD skin test is on file."));
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PPD")); });
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(0)");
    // The whole list of the visit is counted, so this also relies on the visit having no skin test
    // before the add.
    EXPECT_EQ(demo.vaccinations().skinTests(456).size(), 1);
    ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("Pending"), 4) > 0; }));

    // Edit: read positive at 12 mm, stored, its reply lost.
    grid->setFocus();
    grid->setRow(rowWith(grid, QStringLiteral("Pending"), 4));
    // The edit goes through the same call and is told in the same words as the add, so the box
    // cannot tell them apart. The count of one and the changed result in the grid show that the
    // record was updated in place.
    loseReplyOf(QStringLiteral("TAVVSK SET"), QStringLiteral("The server did not answer, but the PPD skin test is on file."));
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *results = child<QComboBox>(&form, "cboResults");
        results->setCurrentIndex(results->findText(QStringLiteral("POSITIVE")));
        auto *reading = child<QLineEdit>(&form, "txtNumRead");
        reading->setFocus();
        // Selecting the old text makes the typed 12 replace it; otherwise a field holding 0 could
        // end up as 012 or 120.
        reading->selectAll();
        QTest::keyClicks(reading, QStringLiteral("12"));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(1)");
    EXPECT_EQ(demo.vaccinations().skinTests(456).size(), 1);
    // The form offers the result as POSITIVE but the grid shows it as Positive, and the lookups
    // for the delete use the grid's spelling.
    ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("Positive"), 4) > 0; }));

    // Delete: done, its reply lost; the list read again no longer shows it.
    grid->setRow(rowWith(grid, QStringLiteral("Positive"), 4));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the PPD skin test?"));
    loseReplyOf(QStringLiteral("TAVVSK DEL"), QStringLiteral("The server did not answer, but the PPD skin test was deleted."));
    push(control, "cmd(2)");
    EXPECT_TRUE(demo.vaccinations().skinTests(456).isEmpty());
    // Checked without polling, so the list must have been read again by the time the push returns.
    EXPECT_EQ(rowWith(grid, QStringLiteral("Positive"), 4), 0);
}
