// The vaccination form as its user meets it through the immunization record in zvDemoHost on
// the demo server: an edit shows the lot the vaccination was stored with, and a historical
// immunization known by its month or year alone is taken by the date box and by OK alike.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString vaccinationFormControl = QStringLiteral("KepTavImmunization.tavImm");
constexpr int PneumococcalIen = 2;

class VaccinationFormScenario : public DemoScenario
{
protected:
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
    QStringList pneumococcalLots()
    {
        QStringList out;
        for (const auto &v : demo.vaccinations().immunizations(456)) {
            if (v.vaccine == PneumococcalIen)
                out << v.lot;
        }
        return out;
    }
    static int rowWith(const zv::grid::Grid *grid, const QString &text, int col) { return std::max(0, grid->findRow(text, col)); }
};

} // namespace

// Stored with "(Lot Not Specified)", the vaccination opens showing that, not the vaccine's
// default lot, and OK without a change keeps it so.
TEST_F(VaccinationFormScenario, AnEditShowsTheLotTheVaccinationWasStoredWith)
{
    QWidget *control = open(vaccinationFormControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);

    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PNEUMOCOCCAL PPSV23")); });
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        auto *lot = child<QComboBox>(&form, "cboLot");
        EXPECT_TRUE(lot->currentText().startsWith(QStringLiteral("PPV-7731"))) << "a new one starts on the default lot";
        lot->setCurrentIndex(lot->findText(QStringLiteral("(Lot Not Specified)")));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(0)");
    ASSERT_EQ(pneumococcalLots(), QStringList{"0"});
    ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0) > 0; }));

    grid->setFocus();
    grid->setRow(rowWith(grid, QStringLiteral("PNEUMOCOCCAL PPSV23"), 0));
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        EXPECT_EQ(child<QComboBox>(&form, "cboLot")->currentText(), QStringLiteral("(Lot Not Specified)"));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmd(1)");
    EXPECT_EQ(pneumococcalLots(), QStringList{"0"});
}

// A historical immunization of June 2020, and one of 2020: typed as the date box takes them,
// stored at OK and listed as typed.
TEST_F(VaccinationFormScenario, AHistoricalImmunizationTakesAMonthOrAYear)
{
    QWidget *control = open(vaccinationFormControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    const struct
    {
        const char *typed;
        const char *listed;
    } rows[] = {{"6/2020", "06/2020"}, {"2020", "2020"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        const int before = grid->rows();
        prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PNEUMOCOCCAL PPSV23")); });
        prompts.onForm(QStringLiteral("frmVaccination"), [&row](QDialog &form) {
            ASSERT_TRUE(activate(&form));
            auto *historical = child<QRadioButton>(&form, "optType(1)");
            historical->setFocus();
            QTest::keyClick(historical, Qt::Key_Space);
            ASSERT_TRUE(historical->isChecked());
            auto *other = child<QRadioButton>(&form, "opt(1)");
            other->setFocus();
            QTest::keyClick(other, Qt::Key_Space);
            child<QLineEdit>(&form, "txtLocation")->setFocus();
            type(QStringLiteral("CITY CLINIC"));
            // The date last: leaving its box is what lets OK go.
            child<QLineEdit>(child<QWidget>(&form, "zvDatEvent"), "txtDate")->setFocus();
            type(QString::fromLatin1(row.typed));
            child<QLineEdit>(&form, "txtPrv")->setFocus();
            auto *ok = child<QPushButton>(&form, "cmdAdd");
            ASSERT_TRUE(ok->isEnabled());
            QTest::keyClick(ok, Qt::Key_Space);
            EXPECT_FALSE(form.isVisible()) << "OK takes the date the box took";
        });
        push(control, "cmd(0)");
        ASSERT_TRUE(pollUntil([&] { return grid->rows() == before + 1; }));
        EXPECT_GT(grid->findRow(QString::fromLatin1(row.listed), 1), 0);
    }
}
