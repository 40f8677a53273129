// The personal health control as its user meets it in zvDemoHost on the demo server: made by
// its ProgID, the demo patient's records loaded, a refusal added, edited and deleted and the
// reproductive history changed through the real forms from the keyboard, and the server's
// event bringing each change back.

#include "DemoScenario.h"

#include "Objects/tavRepHist/RepHistClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString personalHealth = KEPtavRepHist::ids::keptavRepHistCtrlProgId();

class PersonalHealthScenarioTest : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &key) { return std::max(0, grid->findRowData(key, 1)); }
    static QStringList groups(const zv::grid::Grid *grid)
    {
        QStringList out;
        for (int row = 1; row < grid->rows(); ++row) {
            const QString name = grid->textMatrix(row, 0);
            if (out.isEmpty() || out.back() != name)
                out << name;
        }
        return out;
    }
    // The refusal of the demo patient that is not the demo data's own; "" when none.
    QString addedRefusal()
    {
        for (const QString &r : demo.personalHistory().refusals(7)) {
            if (r.section(QLatin1Char('^'), 1, 1) != QLatin1String("905"))
                return r;
        }
        return {};
    }
};

} // namespace

TEST_F(PersonalHealthScenarioTest, ARefusalIsAddedEditedAndDeletedAndTheHistoryChangedFromTheKeyboard)
{
    QWidget *control = open(personalHealth);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QComboBox>(control, "cboType");
    ASSERT_TRUE(grid && types);
    EXPECT_EQ(groups(grid), (QStringList{"Asthma Status", "Functional Status", "Refusal", "Reproductive", "Tx Contract"}));
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("REF^905")), 1).section(QStringLiteral(": "), 1),
              QStringLiteral("MAMMOGRAM BILATERAL (Mammogram); Comment=Not this year"));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7")));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("REFUSAL.7")));
    // The demo user's keys: asthma, contracts and functional status, with the PROVIDER key.
    EXPECT_GE(types->findText(QStringLiteral("Asthma Status")), 0);
    EXPECT_GE(types->findText(QStringLiteral("Reproductive History")), 0);

    // Add: Refusal chosen from the keyboard, EKG ticked, its fixed item taken, Add.
    types->setFocus();
    while (types->currentText() != QLatin1String("Refusal"))
        press(types, Qt::Key_Down);
    prompts.onForm(QStringLiteral("frmRefusal"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *list = child<QListWidget>(&form, "lstRefusals");
        press(&form, Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("lstRefusals"));
        list->setCurrentRow(0);
        press(list, Qt::Key_Space);
        EXPECT_EQ(child<QLineEdit>(&form, "txtItem")->text(), QStringLiteral("EKG"));
        press(&form, Qt::Key_N, Qt::AltModifier);
        type(QStringLiteral("Next visit"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_FALSE(addedRefusal().isEmpty());
    EXPECT_EQ(addedRefusal().section(QLatin1Char('^'), 5, 5), QStringLiteral("EKG 12 LEAD"));
    const QString key = QStringLiteral("REF^") + addedRefusal().section(QLatin1Char('^'), 1, 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) > 0; })) << "the refusal's event reloads";

    // Edit: Enter on the row, the comment changed, Save.
    grid->setFocus();
    grid->setRow(rowOf(grid, key));
    prompts.onForm(QStringLiteral("frmRefusal"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Refusal"));
        EXPECT_EQ(child<QPlainTextEdit>(&form, "txtRefComment")->toPlainText(), QStringLiteral("Next visit"));
        press(&form, Qt::Key_N, Qt::AltModifier);
        child<QPlainTextEdit>(&form, "txtRefComment")->selectAll();
        type(QStringLiteral("Declined again"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_V));
    });
    press(grid, Qt::Key_Return);
    ASSERT_TRUE(pollUntil([&] { return grid->textMatrix(rowOf(grid, key), 1).endsWith(QLatin1String("Declined again")); }));

    // Delete, after the question.
    grid->setRow(rowOf(grid, key));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Refusal record?"));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(addedRefusal().isEmpty());
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) == 0; }));

    // The reproductive history: a new count typed over the G box, OK.
    grid->setRow(rowOf(grid, QStringLiteral("REPR")));
    prompts.onForm(QStringLiteral("frmRepHist"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(focusName(), QStringLiteral("txNumRH(0)"));
        type(QStringLiteral("4"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(demo.personalHistory().reproductive(7).startsWith(QLatin1String("G4P3LC3SA0TA0")));
    ASSERT_TRUE(pollUntil([&] { return grid->textMatrix(rowOf(grid, QStringLiteral("REPR")), 1).startsWith(QLatin1String("G4P3")); }));
}
