// The demo host changing its patient as a workstation host does: "Select Patient..." (its
// menu item, its shortcut, the photo tile's click) asks every open control, then commits the
// child and his open visit, and every control shows the child's records; the way back, a
// Cancel and the same patient chosen again change nothing.

#include "DemoScenario.h"

#include "Objects/tavRepHist/RepHistClassIds.h"
#include "host/DemoEncounter.h"
#include "host/DemoPatient.h"
#include "platform/grid/Grid.h"
#include "testkit/demo/DemoRecords.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

namespace demo = zv::testkit::demo;

// Whether any grid, tree or list of the control shows a cell holding the text, in any case
// (some controls show names in mixed case).
bool shows(const QWidget *control, const QString &text)
{
    for (const zv::grid::Grid *grid : control->findChildren<zv::grid::Grid *>()) {
        for (int row = 0; row < grid->rows(); ++row) {
            for (int col = 0; col < grid->cols(); ++col) {
                if (grid->textMatrix(row, col).contains(text, Qt::CaseInsensitive))
                    return true;
            }
        }
    }
    for (const QTreeWidget *tree : control->findChildren<QTreeWidget *>()) {
        if (!tree->findItems(text, Qt::MatchContains | Qt::MatchRecursive, 0).isEmpty()
            || !tree->findItems(text, Qt::MatchContains | Qt::MatchRecursive, 1).isEmpty())
            return true;
    }
    for (const QListWidget *list : control->findChildren<QListWidget *>()) {
        if (!list->findItems(text, Qt::MatchContains).isEmpty())
            return true;
    }
    return false;
}

// What the control's grids show, for a failure's message.
std::string shown(const QWidget *control)
{
    QStringList cells;
    for (const zv::grid::Grid *grid : control->findChildren<zv::grid::Grid *>()) {
        for (int row = 0; row < grid->rows(); ++row) {
            for (int col = 0; col < grid->cols(); ++col)
                cells << grid->textMatrix(row, col);
        }
    }
    cells.removeAll(QString());
    return cells.join(QStringLiteral(" | ")).toStdString();
}

// An open control, what it lists of each patient, and the call that lists it.
struct ControlRow
{
    const char *progId;
    const char *rpc;
    const char *childArgument; // how the call for the child begins
    const char *firstsEntry;   // shown for the first patient only
    const char *childsEntry;   // shown for the child only
};

const ControlRow controls[] = {
    {"KepTavPatientEd.tavPatEd", "TAVVPED GET", "15", "DM-DIET", "WC-SAFETY"},
    {"zvDemoTest.Control", "TAVVPED GET", "15", "DM-DIET", "WC-SAFETY"},
    {"KepTavProblem.tavProblem", "TAVPROB GET", "15", "ESSENTIAL HYPERTENSION", "RECURRENT OTITIS MEDIA"},
    {"KepTavHealthFactors.tavHF", "TAVVHF GET", "15", "ASKED GOOD QUESTIONS", "MOTHER PREFERS TO TALK IT THROUGH"},
    {"KepTavExams.tavExams", "TAVVEXAM GET", "15", "PULSES PRESENT", "PASSED BOTH EARS"},
    {"KepTavVPOV.tavVPOV", "TAVVPOV GET", "470", "TYPE 2 DIABETES, DIET CONTROLLED", "COLD, RUNNY NOSE FOR THREE DAYS"},
    {"KepTavVCPT.tavVCPT", "TAVVCPT GET", "15^", "FINGERSTICK GLUCOSE", "OFFICE VISIT, SICK CHILD"},
    {"KepTavPovHistory.tavPovHistory", "TAVVPOV RECENT", "15^", "MIXED HYPERLIPIDEMIA", "FLU VACCINE DUE"},
    {"KepTavProceduresViewer.tavProcView", "TAVVCPT GET", "15^", "Wound debridement, left heel", "Dog bite, right hand, cleaned"},
    {"KepTavImmunization.tavImm", "TAVVIMM GET", "15", "TD (ADULT)", "ROTAVIRUS ORAL"},
    {"KepTavSkinTest.keptavSK", "TAVVSK GET", "15", "EMPLOYEE HEALTH", "Pending"},
    {"KepTavRepHistory.keptavRepHistCtrl", "TAVBMSR GET", "15", "Reproductive", "Birth Measurements"},
};

class PatientChangeScenarioTest : public DemoScenario
{
protected:
    // The last call of rpc for the child, "" when there was none.
    QString childCall(const char *rpc, const char *childArgument) const
    {
        const QStringList all = argumentsOf(QString::fromLatin1(rpc));
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->startsWith(QLatin1String(childArgument)))
                return *it;
        }
        return {};
    }
    // "Select Patient..." answered by choosing the patient in the list and pressing Enter.
    void expectSelection(int dfn)
    {
        prompts.onForm(QStringLiteral("frmSelectPatient"), [dfn](QDialog &form) {
            ASSERT_TRUE(activate(&form));
            auto *list = child<QListWidget>(&form, "lstPatients");
            ASSERT_TRUE(list);
            EXPECT_EQ(focusName(), QStringLiteral("lstPatients"));
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->data(Qt::UserRole).toInt() == dfn)
                    list->setCurrentRow(row);
            }
            press(list, Qt::Key_Return);
        });
    }
};

} // namespace

TEST_F(PatientChangeScenarioTest, APatientChangeReloadsEveryOpenControlsListForTheNewPatient)
{
    QList<QWidget *> opened;
    for (const ControlRow &row : controls) {
        QWidget *control = open(QString::fromLatin1(row.progId));
        ASSERT_TRUE(control) << row.progId;
        opened << control;
    }
    for (qsizetype i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(controls[i].progId);
        ASSERT_TRUE(pollUntil([&] { return shows(opened[i], QString::fromLatin1(controls[i].firstsEntry)); })) << shown(opened[i]);
    }

    ASSERT_TRUE(window->changePatient(demo::child.dfn));
    EXPECT_EQ(host->patient()->DFN(), demo::child.dfn);
    EXPECT_EQ(host->encounter()->VisitIEN(), demo::childVisit.ien);
    for (qsizetype i = 0; i < opened.size(); ++i) {
        const ControlRow &row = controls[i];
        SCOPED_TRACE(row.progId);
        EXPECT_TRUE(pollUntil([&] { return shows(opened[i], QString::fromLatin1(row.childsEntry)); })) << shown(opened[i]);
        EXPECT_FALSE(shows(opened[i], QString::fromLatin1(row.firstsEntry))) << shown(opened[i]);
        EXPECT_FALSE(childCall(row.rpc, row.childArgument).isEmpty()) << row.rpc;
    }
    EXPECT_EQ(child<QLabel>(window.get(), "lblContext")->text().section(QStringLiteral("  "), 0, 0),
              QStringLiteral("Patient: DEMO,CHILD TWO"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("zvDemoHost - DEMO,CHILD TWO"));
}

TEST_F(PatientChangeScenarioTest, SelectPatientGoesBetweenTheTwoPatientsWithSeveralControlsOpen)
{
    QWidget *education = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    QWidget *problems = open(QStringLiteral("KepTavProblem.tavProblem"));
    QWidget *health = open(KEPtavRepHist::ids::keptavRepHistCtrlProgId());
    ASSERT_TRUE(education && problems && health);
    ASSERT_TRUE(activate(window.get()));

    // The shortcut, the child chosen from the keyboard.
    expectSelection(demo::child.dfn);
    press(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(host->patient()->DFN(), demo::child.dfn);
    EXPECT_TRUE(pollUntil([&] { return shows(education, QStringLiteral("WC-SAFETY")) && shows(problems, QStringLiteral("RECURRENT OTITIS"))
                                       && shows(health, QStringLiteral("Infant Feeding")); }));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.15.PED")));
    EXPECT_FALSE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PED")));

    // Cancel, and the same patient chosen again, keep the child: nothing is asked or loaded.
    const int loads = calls(QStringLiteral("TAVVPED GET"));
    prompts.onForm(QStringLiteral("frmSelectPatient"), [](QDialog &form) { form.reject(); });
    window->mnuSelectPatient->trigger();
    expectSelection(demo::child.dfn);
    window->mnuSelectPatient->trigger();
    EXPECT_EQ(host->patient()->DFN(), demo::child.dfn);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(QStringLiteral("TAVVPED GET")), loads);

    // Back to the first patient from the menu.
    expectSelection(demo::patient.dfn);
    window->mnuSelectPatient->trigger();
    ASSERT_EQ(host->patient()->DFN(), demo::patient.dfn);
    EXPECT_EQ(host->encounter()->VisitIEN(), demo::visit.ien);
    EXPECT_TRUE(pollUntil([&] { return shows(education, QStringLiteral("DM-DIET")) && shows(problems, QStringLiteral("ESSENTIAL HYPERTENSION"))
                                       && shows(health, QStringLiteral("Reproductive")); }));
    EXPECT_FALSE(shows(education, QStringLiteral("WC-SAFETY")));
    EXPECT_FALSE(shows(health, QStringLiteral("Infant Feeding")));
}

TEST_F(PatientChangeScenarioTest, TheChildsInfantFeedingAndBirthMeasurementFormsOpenFromThePersonalHealthControl)
{
    ASSERT_TRUE(window->changePatient(demo::child.dfn));
    QWidget *control = open(KEPtavRepHist::ids::keptavRepHistCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QComboBox>(control, "cboType");
    ASSERT_TRUE(grid && types);
    ASSERT_TRUE(pollUntil([&] { return grid->findRowData(QStringLiteral("BMSR"), 1) > 0; }));
    EXPECT_GT(grid->findRowData(QStringLiteral("IF^951"), 1), 0);
    EXPECT_GE(types->findText(QStringLiteral("Infant Feeding")), 0);
    EXPECT_GE(types->findText(QStringLiteral("Birth Measurements")), 0);
    EXPECT_LT(types->findText(QStringLiteral("Reproductive History")), 0) << "a boy";

    // Infant feeding: a new record of today's visit, "Formula Only" ticked from the keyboard.
    types->setFocus();
    types->setCurrentIndex(types->findText(QStringLiteral("Infant Feeding")));
    prompts.onForm(QStringLiteral("frmInf"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Infant Feeding Record"));
        auto *list = child<QListWidget>(&form, "lstINF");
        EXPECT_EQ(focusName(), QStringLiteral("lstINF"));
        list->setCurrentRow(4);
        press(list, Qt::Key_Space);
        EXPECT_EQ(list->item(4)->checkState(), Qt::Checked);
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    const QStringList feeding = demo.personalHistory().records(QStringLiteral("TAVVIF"), demo::child.dfn);
    ASSERT_EQ(feeding.size(), 3);
    QString added;
    for (const QString &r : feeding) {
        if (r.section(QLatin1Char('^'), 2, 2).endsWith(QLatin1String("|470")))
            added = r;
    }
    ASSERT_FALSE(added.isEmpty()) << "stored at the child's open visit";
    EXPECT_EQ(added.section(QLatin1Char('^'), 3), QStringLiteral("Formula Only|5"));
    EXPECT_TRUE(demo.personalHistory().records(QStringLiteral("TAVVIF"), demo::patient.dfn).size() == 1);
    const QString key = QStringLiteral("IF^") + added.section(QLatin1Char('^'), 0, 0);
    ASSERT_TRUE(pollUntil([&] { return grid->findRowData(key, 1) > 0; })) << "the child's event reloads";

    // Birth measurements: the record opens with the child's weight and mother; the birth order
    // typed over, Enter for OK (the form's Alt+O is both the order's box and OK).
    grid->setFocus();
    grid->setRow(grid->findRowData(QStringLiteral("BMSR"), 1));
    prompts.onForm(QStringLiteral("frmPediatric"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(child<QLineEdit>(&form, "txt(0)")->text(), QStringLiteral("7-4"));
        EXPECT_EQ(child<QLineEdit>(&form, "txt(1)")->text(), QStringLiteral("2"));
        EXPECT_EQ(child<QLineEdit>(&form, "txtPat")->text(), QStringLiteral("DEMO,MOTHER"));
        child<QLineEdit>(&form, "txt(1)")->setFocus();
        child<QLineEdit>(&form, "txt(1)")->selectAll();
        type(QStringLiteral("1"));
        press(&form, Qt::Key_Return);
        EXPECT_TRUE(zv::testkit::waitFor([&] { return !form.isVisible(); }));
    });
    press(grid, Qt::Key_Return);
    EXPECT_EQ(demo.personalHistory().birthMeasurements(demo::child.dfn).section(QLatin1Char('^'), 9, 9), QStringLiteral("1"));
    EXPECT_EQ(demo.personalHistory().birthMeasurements(demo::patient.dfn), QStringLiteral("7^8^3.4^^^^^^^1^^^^DEMO,MOTHER"));
}
