#include "DemoScenario.h"

#include "host/DemoSession.h"
#include "platform/com/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

constexpr int ColCode = 0, ColQty = 2, ColDiagnosis = 3, ColPrim = 4;

class DemoServiceScenario : public DemoScenario
{
protected:
    int rowOf(grid::Grid *grid, const QString &code)
    {
        for (int r = 1; r < grid->rows(); ++r) {
            if (grid->textMatrix(r, ColCode) == code)
                return r;
        }
        return 0;
    }

    // The procedure lookup answered with its first row, chosen from the keyboard.
    void chooseFirstProcedure(const QString &expectedCode)
    {
        prompts.onForm(QStringLiteral("frmLookupProcedure"), [expectedCode](QDialog &lookup) {
            auto *rows = lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup"));
            ASSERT_TRUE(rows);
            ASSERT_GE(rows->rows(), 2);
            EXPECT_EQ(rows->textMatrix(1, 1), expectedCode);
            QTest::keyClick(lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect")), Qt::Key_Space);
        });
    }

    // Types a code into the procedure box and presses Enter, which looks it up.
    static void enterCode(QDialog &form, const QString &code)
    {
        auto *cpt = form.findChild<QLineEdit *>(QStringLiteral("txtCPT"));
        QTest::keyClicks(cpt, code);
        QTest::keyClick(cpt, Qt::Key_Return);
    }
};

} // namespace

TEST_F(DemoServiceScenario, TheVisitServicesAreAddedEditedAndDeletedAndThePatientsEventReloadsThem)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && add);
    ASSERT_EQ(grid->rows(), 5);
    const int office = rowOf(grid, QStringLiteral("99213"));
    ASSERT_EQ(office, 1); // the principal procedure first
    EXPECT_EQ(grid->textMatrix(office, ColPrim), QStringLiteral("Y"));
    EXPECT_EQ(grid->textMatrix(office, ColQty), QStringLiteral("1"));
    EXPECT_EQ(grid->textMatrix(office, ColDiagnosis), QStringLiteral("Diabetes Mellitus Type II Without Complication"));
    EXPECT_GT(rowOf(grid, QStringLiteral("TC100")), 0);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.CPT")));

    // Add: a code typed and looked up, a quantity, Save. The code's long name goes into the
    // narrative only as far as it fits, so the save asks nothing about it.
    chooseFirstProcedure(QStringLiteral("93000"));
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Procedure for Current Visit"));
        enterCode(form, QStringLiteral("93000"));
        EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->toPlainText(),
                  QStringLiteral("Electrocardiogram, Routine ECG With At Least 12 Leads; With Interpretation And R"));
        auto *quantity = form.findChild<QLineEdit *>(QStringLiteral("txNumQty"));
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(demo.services().services(456).size(), 5);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("93000")) > 0; })) << "the patient's event reloads";
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("93000")), ColQty), QStringLiteral("2"));

    // A diagnosis another control adds to the visit is offered in the entry form, and the
    // service linked to it shows it in the Diagnosis column.
    ASSERT_EQ(host->session()->RPCStr(QStringLiteral("TAVVPOV SET"),
                                      com::Variant(QStringLiteral("^456^`13^7^NIGHT COUGH^^^^^^^S^@^@^"))),
              QStringLiteral("4"));
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Procedure for Current Visit"));
        auto *diagnoses = form.findChild<QListWidget *>(QStringLiteral("lstDx"));
        ASSERT_TRUE(diagnoses);
        const QList<QListWidgetItem *> cough = diagnoses->findItems(QStringLiteral("Cough"), Qt::MatchExactly);
        ASSERT_EQ(cough.size(), 1);
        QTest::mouseClick(diagnoses->viewport(), Qt::LeftButton, {}, diagnoses->visualItemRect(cough[0]).center());
        EXPECT_EQ(cough[0]->checkState(), Qt::Checked);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    grid->setRow(rowOf(grid, QStringLiteral("93000")));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(pollUntil([&] {
        const int ecg = rowOf(grid, QStringLiteral("93000"));
        return ecg && grid->textMatrix(ecg, ColDiagnosis) == QLatin1String("Cough");
    }));
    EXPECT_EQ(demo.services().services(456).size(), 5);

    // Delete from the keyboard, after the question.
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    grid->setRow(rowOf(grid, QStringLiteral("93000")));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(demo.services().services(456).size(), 4);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, QStringLiteral("93000")) == 0; }));
    EXPECT_EQ(grid->rows(), 5);
}

// The form hands a new vaccine code to the vaccination form: the server files the vaccine's
// code with the vaccination, as it does the demo visit's flu vaccine, and the form then stores
// on that service what it held (the diagnosis ticked, the principal flag, the narrative), so
// the service shows both as a service with its diagnosis and as an immunization.
TEST_F(DemoServiceScenario, ANewVaccineCodeIsRecordedAsAnImmunizationAndShowsAsAService)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(add && grid);
    ASSERT_GT(rowOf(grid, QStringLiteral("90658")), 0) << "the flu vaccine, a service";
    const QString influenza = QStringLiteral("Need For Vaccination Against Influenza");
    chooseFirstProcedure(QStringLiteral("90732"));
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Immunization"));
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtVac"))->text(), QStringLiteral("PNEUMOCOCCAL PPSV23"));
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtPrv"))->text(), QStringLiteral("DEMO,USER"));
        EXPECT_TRUE(form.findChild<QComboBox *>(QStringLiteral("cboLot"))->currentText().startsWith(QStringLiteral("PPV-7731")));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::Key_Space);
    });
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&influenza](QDialog &form) {
        // The code typed, Tab: leaving the box looks it up.
        auto *cpt = form.findChild<QLineEdit *>(QStringLiteral("txtCPT"));
        QTest::keyClicks(cpt, QStringLiteral("90732"));
        QTest::keyClick(cpt, Qt::Key_Tab);
        auto *narrative = form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !narrative->toPlainText().isEmpty(); })) << "looked up on leaving";
        EXPECT_EQ(narrative->toPlainText(), QStringLiteral("Pneumococcal Polysaccharide Vaccine, 23-valent"));
        auto *diagnoses = form.findChild<QListWidget *>(QStringLiteral("lstDx"));
        const QList<QListWidgetItem *> tick = diagnoses->findItems(influenza, Qt::MatchExactly);
        ASSERT_EQ(tick.size(), 1);
        QTest::mouseClick(diagnoses->viewport(), Qt::LeftButton, {}, diagnoses->visualItemRect(tick[0]).center());
        ASSERT_EQ(tick[0]->checkState(), Qt::Checked);
        // The visit has its principal service (99213); the vaccine takes the flag over.
        auto *principal = form.findChild<QCheckBox *>(QStringLiteral("chkPrimary"));
        EXPECT_FALSE(principal->isChecked());
        QTest::keyClick(principal, Qt::Key_Space);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(demo.vaccinations().immunizations(456).size(), 2);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT IMMCK")), 1);
    // One service for the vaccine, the one filed with it, which the form completed.
    ASSERT_EQ(demo.services().services(456).size(), 5);
    const testkit::DemoServiceModule::Service filed = demo.services().services(456).last();
    EXPECT_EQ(filed.code, 90732);
    EXPECT_EQ(filed.narrative, QStringLiteral("Pneumococcal Polysaccharide Vaccine, 23-valent"));
    const QStringList sets = argumentsOf(QStringLiteral("TAVVCPT SET"));
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].section(QLatin1Char('^'), 9, 9), QString::number(filed.ien)) << sets[0].toStdString();
    ASSERT_TRUE(pollUntil([&] {
        const int vaccine = rowOf(grid, QStringLiteral("90732"));
        return vaccine > 0 && grid->textMatrix(vaccine, ColDiagnosis) == influenza;
    })) << "the patient's event reloads";
    const int vaccine = rowOf(grid, QStringLiteral("90732"));
    EXPECT_EQ(grid->textMatrix(vaccine, ColPrim), QStringLiteral("Y"));
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("99213")), ColPrim), QString());

    // Edit shows the diagnosis ticked.
    QStringList ticked;
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
        auto *diagnoses = form.findChild<QListWidget *>(QStringLiteral("lstDx"));
        for (int i = 0; i < diagnoses->count(); ++i) {
            if (diagnoses->item(i)->checkState() == Qt::Checked)
                ticked << diagnoses->item(i)->text();
        }
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::Key_Space);
    });
    grid->setRow(vaccine);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(ticked, QStringList{influenza});

    // The immunization record lists it too.
    QWidget *record = open(QStringLiteral("KepTavImmunization.tavImm"));
    ASSERT_TRUE(record);
    auto *immunizations = child<grid::Grid>(record, "fgData");
    ASSERT_TRUE(immunizations);
    EXPECT_GT(immunizations->findRow(u"PNEUMOCOCCAL PPSV23", 0), 0);
}
