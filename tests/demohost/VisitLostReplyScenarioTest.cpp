// The visit services, super-bill and E&M controls in zvDemoHost on the demo server when a
// store's or a delete's reply is lost: the server handles the call and closes the connection
// instead of answering, the user reconnects, and the control reads back what the server holds.
// Each record is on the visit once, and the user is told what stands.

#include "DemoScenario.h"

#include "Objects/tavEvalMgt/EMClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

constexpr int ServiceCodeCol = 0, ServiceQtyCol = 2;
constexpr int PneumococcalVaccine = 2;
const QString noReplyTitle = QStringLiteral("No Reply from the Server");

class VisitLostReplyScenario : public DemoScenario
{
protected:
    // The next call of Rpc is handled by the server, whose reply is then lost; the user
    // reconnects.
    void loseNext(const QString &Rpc)
    {
        server.injectFault({'R', Rpc}, testkit::Fault::dropping(testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }
    int held(int Cpt)
    {
        int n = 0;
        for (const auto &s : demo.services().services(456))
            n += s.kind == testkit::DemoServiceModule::Kind::Cpt && s.code == Cpt;
        return n;
    }
    static int rowOf(grid::Grid *Grid, const QString &Code)
    {
        for (int r = 1; r < Grid->rows(); ++r) {
            if (Grid->textMatrix(r, ServiceCodeCol) == Code)
                return r;
        }
        return 0;
    }
    static QListWidgetItem *itemNamed(QListWidget *List, const QString &Text)
    {
        for (int i = 0; i < List->count(); ++i) {
            if (List->item(i)->text().compare(Text, Qt::CaseInsensitive) == 0)
                return List->item(i);
        }
        return nullptr;
    }
    static void press(QDialog &Form, const char *Button)
    {
        QTest::keyClick(Form.findChild<QPushButton *>(QString::fromLatin1(Button)), Qt::Key_Space);
    }
    // The procedure lookup answered with its first row.
    void chooseFirstProcedure()
    {
        prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) { press(lookup, "cmdSelect"); });
    }
    static void enterCode(QDialog &Form, const QString &Code)
    {
        auto *cpt = Form.findChild<QLineEdit *>(QStringLiteral("txtCPT"));
        QTest::keyClicks(cpt, Code);
        QTest::keyClick(cpt, Qt::Key_Return);
    }
    int pneumococcalVaccinations()
    {
        int n = 0;
        for (const auto &v : demo.vaccinations().immunizations(456))
            n += v.vaccine == PneumococcalVaccine;
        return n;
    }
    // 90732 entered as a service: the vaccination form records it (the server files the
    // vaccine's service with it), then the service form completes that service.
    void addPneumococcalService()
    {
        ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
        auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
        ASSERT_TRUE(add);
        ASSERT_EQ(held(90732), 0);
        ASSERT_EQ(pneumococcalVaccinations(), 0);
        chooseFirstProcedure();
        prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
            press(form, "cmdAdd");
            EXPECT_FALSE(form.isVisible()) << "no second OK";
        });
        prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
            auto *cpt = form.findChild<QLineEdit *>(QStringLiteral("txtCPT"));
            QTest::keyClicks(cpt, QStringLiteral("90732"));
            QTest::keyClick(cpt, Qt::Key_Tab);
            press(form, "cmdOK");
            EXPECT_FALSE(form.isVisible()) << "no second Save";
        });
        QTest::keyClick(add, Qt::Key_Space);
    }
    QString checks(const grid::Grid *Grid) const
    {
        QString out;
        for (int r = 1; r < Grid->rows(); ++r)
            out += Grid->cellChecked(r, 0) == grid::CheckState::Checked ? u'1' : u'0';
        return out;
    }
};

} // namespace

TEST_F(VisitLostReplyScenario, AServiceAddedEditedAndDeletedWithItsRepliesLostIsOnTheVisitOnce)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && add);
    ASSERT_EQ(held(93000), 0);

    // Add: the save's reply lost; the visit read back shows the service, the form closes and
    // the list holds it at once.
    chooseFirstProcedure();
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 93000 is on file."), noReplyTitle);
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
        enterCode(form, QStringLiteral("93000"));
        press(form, "cmdOK");
        EXPECT_FALSE(form.isVisible()) << "no second Save";
    });
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_EQ(held(93000), 1);
    ASSERT_GT(rowOf(grid, QStringLiteral("93000")), 0) << "shown without waiting for the server's event";
    EXPECT_EQ(grid->row(), rowOf(grid, QStringLiteral("93000")));

    // Edit: the quantity changed, the reply lost; the entry read back shows the change.
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but"), noReplyTitle);
    prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
        auto *quantity = form.findChild<QLineEdit *>(QStringLiteral("txNumQty"));
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("3"));
        press(form, "cmdOK");
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 2);
    EXPECT_EQ(held(93000), 1);
    EXPECT_EQ(grid->textMatrix(rowOf(grid, QStringLiteral("93000")), ServiceQtyCol), QStringLiteral("3"));

    // Delete: the reply lost; the entry is gone from the visit and from the list.
    loseNext(QStringLiteral("TAVVCPT DEL"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 93000 was deleted."), noReplyTitle);
    grid->setRow(rowOf(grid, QStringLiteral("93000")));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT DEL")), 1);
    EXPECT_EQ(held(93000), 0);
    EXPECT_EQ(rowOf(grid, QStringLiteral("93000")), 0);
}

// The vaccine entered as a service, the immunization's reply lost: read back among the
// patient's immunizations (none of those before), it is on file; the service form completes
// the service the server filed with it. Each is on the visit once.
TEST_F(VisitLostReplyScenario, AVaccineServiceWhoseImmunizationReplyIsLostIsRecordedOnce)
{
    loseNext(QStringLiteral("TAVVIMM SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the PNEUMOCOCCAL PPSV23 vaccination is on file."),
                   noReplyTitle);
    addPneumococcalService();
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_EQ(pneumococcalVaccinations(), 1);
    EXPECT_EQ(held(90732), 1);
}

// The same, the service's completing step's reply lost: the visit read back holds it, and
// nothing is sent again.
TEST_F(VisitLostReplyScenario, AVaccineServiceWhoseServiceReplyIsLostIsOnTheVisitOnce)
{
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 90732 is on file."), noReplyTitle);
    addPneumococcalService();
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_EQ(pneumococcalVaccinations(), 1);
    EXPECT_EQ(held(90732), 1);
}

// A service the visit already holds is added again only when the user says so; No, the
// default, keeps the form with its entries and stores nothing.
TEST_F(VisitLostReplyScenario, AServiceAlreadyOnTheVisitAsksBeforeItIsAddedAgain)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *add = find<QPushButton>(QStringLiteral("cmd(0)"));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(add && grid);
    const auto addEcg = [&] {
        chooseFirstProcedure();
        prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &form) {
            enterCode(form, QStringLiteral("93000"));
            press(form, "cmdOK");
            if (form.isVisible())
                press(form, "cmdCancel");
        });
        QTest::keyClick(add, Qt::Key_Space);
    };
    addEcg();
    ASSERT_EQ(held(93000), 1) << "asked nothing the first time";
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer == ui::IDYES ? "yes" : "no");
        prompts.clearShown();
        prompts.answer(answer, QStringLiteral("93000 is already on this visit. Add it again?"),
                       QStringLiteral("Service Already on the Visit"));
        addEcg();
        ASSERT_FALSE(prompts.shown().isEmpty());
        bool asked = false;
        for (const auto &box : prompts.shown()) {
            if (box.caption == QLatin1String("Service Already on the Visit")) {
                asked = true;
                EXPECT_EQ(box.flags & 0xF00, unsigned(ui::MB_DEFBUTTON2)) << "No is the default";
            }
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(held(93000), answer == ui::IDYES ? 2 : 1);
    }
    int rows = 0;
    for (int r = 1; r < grid->rows(); ++r)
        rows += grid->textMatrix(r, ServiceCodeCol) == QLatin1String("93000");
    EXPECT_EQ(rows, 2) << "the list shows both at once";
}

TEST_F(VisitLostReplyScenario, ASuperBillItemTickedAndUntickedWithItsRepliesLostIsOnTheVisitOnce)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavItems.tavItems")));
    auto *items = find<QListWidget>(QStringLiteral("lstItems"));
    ASSERT_TRUE(items);
    QListWidgetItem *ecg = itemNamed(items, QStringLiteral("ELECTROCARDIOGRAM"));
    ASSERT_TRUE(ecg);
    ASSERT_EQ(held(93000), 0);
    const int diagnoses = int(demo.diagnoses().diagnoses(456).size());

    // Tick: the item's own procedure's reply lost; read back, it counts as stored.
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but ELECTROCARDIOGRAM"), noReplyTitle);
    prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &form) { press(form, "cmdOK"); });
    items->setCurrentItem(ecg);
    QTest::keyClick(items, Qt::Key_Space);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_EQ(held(93000), 1);
    EXPECT_EQ(int(demo.diagnoses().diagnoses(456).size()), diagnoses) << "its diagnosis, on the visit already, not again";
    ecg = itemNamed(items, QStringLiteral("ELECTROCARDIOGRAM"));
    ASSERT_TRUE(ecg);
    EXPECT_EQ(ecg->checkState(), Qt::Checked);

    // Untick: the item's own entry's delete reply lost; read back, it is gone.
    loseNext(QStringLiteral("TAVUTL VFDEL"));
    prompts.answer(ui::IDOK, QStringLiteral("was deleted."), noReplyTitle);
    prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &form) { press(form, "cmdOK"); });
    items->setCurrentItem(ecg);
    QTest::keyClick(items, Qt::Key_Space);
    EXPECT_EQ(calls(QStringLiteral("TAVUTL VFDEL")), 1);
    EXPECT_EQ(held(93000), 0);
    ecg = itemNamed(items, QStringLiteral("ELECTROCARDIOGRAM"));
    ASSERT_TRUE(ecg);
    EXPECT_EQ(ecg->checkState(), Qt::Unchecked);

    // The item renamed in the manager, the reply lost: read back, the name stands once.
    loseNext(QStringLiteral("TAVCPTPR SETNAME"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the name ECG, 12 LEADS is on file."), noReplyTitle);
    prompts.onForm(QStringLiteral("frmEditQuickPick"), [](QDialog &form) {
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("txtName"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ECG, 12 LEADS"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    });
    prompts.onForm(QStringLiteral("frmManageCPT"), [](QDialog &form) {
        auto *rows = form.findChild<grid::Grid *>(QStringLiteral("fgItems"));
        ASSERT_TRUE(rows);
        rows->setRow(rows->findRow(QStringLiteral("ELECTROCARDIOGRAM"), 1));
        press(form, "cmdRename");
        EXPECT_GT(rows->findRow(QStringLiteral("ECG, 12 LEADS"), 1), 0);
        press(form, "cmdExit");
    });
    QTest::keyClick(find<QPushButton>(QStringLiteral("cmd")), Qt::Key_Space);
    EXPECT_EQ(calls(QStringLiteral("TAVCPTPR SETNAME")), 1);
    EXPECT_TRUE(itemNamed(items, QStringLiteral("ECG, 12 LEADS")));
}

TEST_F(VisitLostReplyScenario, AnEMLevelChangedAndRemovedWithItsRepliesLostIsOnTheVisitOnce)
{
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<grid::Grid>(control, "fgData");
    auto *types = child<QListWidget>(control, "lstType");
    ASSERT_TRUE(grid && types);
    ASSERT_EQ(checks(grid), QStringLiteral("00100"));

    // 99214 for 99213: the new level's reply lost; read back, it is stored, and 99213 goes.
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 99214 is on file."), noReplyTitle);
    grid->setFocus();
    grid->setRow(4);
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(checks(grid), QStringLiteral("00010"));
    EXPECT_EQ(held(99214), 1);
    EXPECT_EQ(held(99213), 0);

    // Removed, the reply lost: read back, it is gone.
    loseNext(QStringLiteral("TAVVCPT DEL"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 99214 was deleted."), noReplyTitle);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(checks(grid), QStringLiteral("00000"));
    EXPECT_EQ(held(99214), 0);

    // Critical-care minutes, the first code's reply lost: read back, the add-on follows once.
    types->setCurrentItem(types->findItems(QStringLiteral("Other ER Services"), Qt::MatchExactly).value(0));
    grid->setFocus();
    grid->setRow(1);
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Space);
    auto *minutes = grid->findChild<QLineEdit *>();
    ASSERT_TRUE(minutes && grid->isEditing());
    loseNext(QStringLiteral("TAVVCPT SET"));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 99291 is on file."), noReplyTitle);
    QTest::keyClicks(minutes, QStringLiteral("80"));
    QTest::keyClick(minutes, Qt::Key_Return);
    ASSERT_TRUE(testkit::waitFor([&] { return !grid->isEditing(); }));
    EXPECT_EQ(grid->textMatrix(1, 4), QStringLiteral("99291, 99292 x 1"));
    EXPECT_EQ(held(99291), 1);
    EXPECT_EQ(held(99292), 1);
}
