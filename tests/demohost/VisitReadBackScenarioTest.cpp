// The E&M and super-bill controls in zvDemoHost on the demo server when a step's outcome is
// read back through the real broker: the host moves on to another patient behind the box of a
// lost reply, a change of one field never reaches the server, and a super-bill tick whose
// entry's reply is lost with the connection is finished once the user signs on again. The
// words name what the visit the command began with holds, and nothing is stored twice.

#include "LostReplyDemo.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavEvalMgt/EMClassIds.h"
#include "platform/grid/Grid.h"
#include "testkit/demo/DemoRecords.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

constexpr int EMTimeCol = 3, EMCodeCol = 4; // the E&M grid's minutes and codes columns

class VisitReadBackScenario : public LostReplyDemo
{
protected:
    // The first visit's CPT lines as "code x quantity (narrative)", in the order stored.
    QStringList visitCodes()
    {
        QStringList out;
        for (const QString &line : demo.services().records(456)) {
            if (line.section(u'^', 15, 15).isEmpty() && line.section(u'^', 16, 16).isEmpty())
                out << line.section(u'^', 3, 3) + QStringLiteral(" x ") + line.section(u'^', 13, 13) + QStringLiteral(" (")
                        + line.section(u'^', 5, 5) + u')';
        }
        return out;
    }
    int held(int Cpt)
    {
        int n = 0;
        for (const auto &s : demo.services().services(456))
            n += s.kind == testkit::DemoServiceModule::Kind::Cpt && s.code == Cpt;
        return n;
    }
    static QString ticks(const grid::Grid *Grid)
    {
        QString out;
        for (int r = 1; r < Grid->rows(); ++r)
            out += Grid->cellChecked(r, 0) == grid::CheckState::Checked ? u'1' : u'0';
        return out;
    }
    static void tick(grid::Grid *Grid, int Row)
    {
        Grid->setFocus();
        Grid->setRow(Row);
        Grid->setCol(0);
        QTest::keyClick(Grid, Qt::Key_Space);
    }
    // The E&M control on the critical-care row with 80 minutes stored: 99291 and one 99292.
    grid::Grid *criticalCareAt80()
    {
        QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
        auto *grid = child<grid::Grid>(control, "fgData");
        auto *types = child<QListWidget>(control, "lstType");
        if (!grid || !types)
            return nullptr;
        types->setCurrentItem(types->findItems(QStringLiteral("Other ER Services"), Qt::MatchExactly).value(0));
        tick(grid, 1);
        typeMinutes(grid, QStringLiteral("80"));
        EXPECT_EQ(grid->textMatrix(1, EMCodeCol), QStringLiteral("99291, 99292 x 1"));
        return grid;
    }
    // Closes: the change is expected to end the editing (one the server did not take leaves
    // the minutes open to be entered again).
    static void typeMinutes(grid::Grid *Grid, const QString &Minutes, bool Closes = true)
    {
        if (!Grid->isEditing()) {
            Grid->setRow(1);
            ASSERT_TRUE(Grid->editCell(1, EMTimeCol));
        }
        // The grid's editor, visible and taking the keys.
        QLineEdit *box = nullptr;
        for (QLineEdit *edit : Grid->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                box = edit;
        }
        ASSERT_TRUE(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, Minutes);
        QTest::keyClick(box, Qt::Key_Return);
        if (Closes)
            ASSERT_TRUE(testkit::waitFor([&] { return !Grid->isEditing(); }));
    }
    // The next call of Rpc runs as usual; the one after it is run and its reply lost.
    void loseSecondReply(const QString &Rpc, const QString &Told)
    {
        server.injectFault({'R', Rpc}, testkit::Fault{});
        loseNextReply(Rpc, Told);
    }
    // What the user is told when the host moved on to the child behind a box of the E&M control.
    void expectChildBehind(const QString &Holds)
    {
        prompts.answer(ui::IDOK,
                       QStringLiteral("while the level of service was being stored; nothing more was stored or removed, so that "
                                      "visit holds ")
                           + Holds + u'.',
                       QStringLiteral("Patient Changed"));
    }
};

} // namespace

// 99214 for 99213, the new level's reply lost and found; behind that box the host moves on to
// the child. The E&M control stops there, and its words say what the first visit holds then,
// read from the server after the box: both levels.
TEST_F(VisitReadBackScenario, APatientChangeBehindALostNewLevelsBoxNamesWhatThatVisitHolds)
{
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_EQ(ticks(grid), QStringLiteral("00100"));
    loseNextReply(QStringLiteral("TAVVCPT SET"), QStringLiteral("The server did not answer, but 99214 is on file."));
    prompts.during([&] { ASSERT_TRUE(window->changePatient(demo::child.dfn)); });
    expectChildBehind(QStringLiteral("99214 and 99213"));
    tick(grid, 4);
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(held(99214), 1);
    EXPECT_EQ(held(99213), 1) << "nothing removed once the host moved on";
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT DEL")), 0);
}

// 80 minutes become 150: the add-on's change to three is run and its reply lost. Read back, the
// visit holds 99292 x 3, and the row says so.
TEST_F(VisitReadBackScenario, CriticalCareMinutesWhoseAddOnsReplyIsLostShowWhatTheVisitHolds)
{
    grid::Grid *grid = criticalCareAt80();
    ASSERT_TRUE(grid);
    loseSecondReply(QStringLiteral("TAVVCPT SET"), QStringLiteral("The server did not answer, but 99292 is on file."));
    typeMinutes(grid, QStringLiteral("150"));
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(grid->textMatrix(1, EMCodeCol), QStringLiteral("99291, 99292 x 3"));
    EXPECT_TRUE(visitCodes().contains(QStringLiteral("99292 x 3 (150 MINUTES)"))) << qPrintable(visitCodes().join(u'|'));
    EXPECT_EQ(held(99292), 1);
}

// The same with the host moving on to the child behind that box: the words say what the first
// visit holds, three of the add-on.
TEST_F(VisitReadBackScenario, APatientChangeBehindALostAddOnsBoxNamesTheQuantityThatVisitHolds)
{
    grid::Grid *grid = criticalCareAt80();
    ASSERT_TRUE(grid);
    loseSecondReply(QStringLiteral("TAVVCPT SET"), QStringLiteral("The server did not answer, but 99292 is on file."));
    prompts.during([&] { ASSERT_TRUE(window->changePatient(demo::child.dfn)); });
    expectChildBehind(QStringLiteral("99291, 99292 x 3"));
    typeMinutes(grid, QStringLiteral("150"));
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(visitCodes().contains(QStringLiteral("99292 x 3 (150 MINUTES)"))) << qPrintable(visitCodes().join(u'|'));
}

// 80 minutes become 104: only the first code's narrative changes, and that call never reaches
// the server. Read back by every field sent, the change is not on file, whatever the code.
TEST_F(VisitReadBackScenario, AMinutesChangeThatNeverRanIsNotOnFile)
{
    grid::Grid *grid = criticalCareAt80();
    ASSERT_TRUE(grid);
    neverRunNext(QStringLiteral("TAVVCPT SET"), QStringLiteral("99291 is not on file: nothing was stored"));
    typeMinutes(grid, QStringLiteral("104"), false);
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(grid->isEditing()) << "the minutes stay open to be entered again";
    EXPECT_EQ(grid->textMatrix(1, EMCodeCol), QStringLiteral("99291, 99292 x 1"));
    EXPECT_EQ(visitCodes().filter(QStringLiteral("MINUTES")),
              (QStringList{"99291 x 1 (80 MINUTES)", "99292 x 1 (80 MINUTES)"}));
}

// A super-bill item ticked whose diagnosis's reply is lost with the connection, the user saying
// No to reconnecting: the box names the item's own entry as not sent. Signed on again, the
// diagnosis is found on the visit and only the item's own entry is stored, once.
TEST_F(VisitReadBackScenario, ATickWhoseEntryCannotBeToldIsFinishedAfterSigningOnAgain)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavItems.tavItems")));
    auto *items = find<QListWidget>(QStringLiteral("lstItems"));
    ASSERT_TRUE(items);
    QListWidgetItem *counselling = nullptr;
    for (int i = 0; i < items->count() && !counselling; ++i) {
        if (items->item(i)->text().compare(QStringLiteral("TOBACCO CESSATION COUNSELING"), Qt::CaseInsensitive) == 0)
            counselling = items->item(i);
    }
    ASSERT_TRUE(counselling);
    ASSERT_EQ(held(99406), 0);
    const qsizetype diagnoses = demo.diagnoses().diagnoses(456).size();

    // The education topic left out; the diagnosis and the item itself go.
    prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &form) {
        auto *rows = form.findChild<grid::Grid *>(QStringLiteral("fgAssoc"));
        ASSERT_TRUE(rows);
        for (int r = 2; r < rows->rows(); ++r) {
            if (rows->textMatrix(r, 5) == QLatin1String("8"))
                rows->setCellChecked(r, 0, grid::CheckState::Unchecked);
        }
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    server.injectFault({'R', QStringLiteral("TAVVPOV SET")}, testkit::Fault::dropping(testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the item's own entry, TOBACCO CESSATION COUNSELING"),
                   modShared::LostReplyTitle());
    prompts.answer(ui::IDYES, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost")).during([&] {
        EXPECT_EQ(held(99406), 0) << "the item's own entry is not sent on a guess";
    });
    prompts.answer(ui::IDOK, QStringLiteral("the addition of TOBACCO CESSATION COUNSELING to the visit is finished now"),
                   QStringLiteral("Item Added"));
    items->setCurrentItem(counselling);
    QTest::keyClick(items, Qt::Key_Space);
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 1) << "the diagnosis found on the visit, not sent again";
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), diagnoses + 1);
    EXPECT_EQ(held(99406), 1);
    ASSERT_TRUE(testkit::waitFor([&] {
        for (int i = 0; i < items->count(); ++i) {
            if (items->item(i)->text().compare(QStringLiteral("TOBACCO CESSATION COUNSELING"), Qt::CaseInsensitive) == 0)
                return items->item(i)->checkState() == Qt::Checked;
        }
        return false;
    }));
}

// A visit service's quantity changed, the call never reaching the server: read back by every
// field sent, the change is not on file though the entry is, and the form stays with it.
TEST_F(VisitReadBackScenario, AServiceEditThatNeverRanIsNotOnFile)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavVCPT.tavVCPT")));
    auto *grid = find<grid::Grid>(QStringLiteral("fgData"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(testkit::waitFor([&] { return grid->findRow(u"82962", 0) > 0; }));
    grid->setRow(grid->findRow(u"82962", 0));
    neverRunNext(QStringLiteral("TAVVCPT SET"), QStringLiteral("is not on file: nothing was stored"));
    bool stayed = false;
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&stayed](QDialog &form) {
        auto *quantity = form.findChild<QLineEdit *>(QStringLiteral("txNumQty"));
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2"));
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        stayed = form.isVisible();
        if (stayed)
            QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::Key_Space);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(stayed) << "known not stored: the form stays for another Save";
    EXPECT_TRUE(visitCodes().contains(QStringLiteral("82962 x 1 (FINGERSTICK GLUCOSE)"))) << qPrintable(visitCodes().join(u'|'));
}

// 99214 for 99213, the replaced level's delete reply lost and read back as done; behind that box
// the host moves on to the child. The words say what the first visit holds then: 99214 alone.
TEST_F(VisitReadBackScenario, APatientChangeBehindALostReplacedLevelsBoxNamesWhatThatVisitHolds)
{
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_EQ(ticks(grid), QStringLiteral("00100"));
    loseNextReply(QStringLiteral("TAVVCPT DEL"), QStringLiteral("The server did not answer, but 99213 was deleted."));
    prompts.during([&] { ASSERT_TRUE(window->changePatient(demo::child.dfn)); });
    expectChildBehind(QStringLiteral("99214"));
    tick(grid, 4);
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(held(99214), 1);
    EXPECT_EQ(held(99213), 0);
}

// A super-bill item unticked with its diagnosis, the diagnosis's delete reply lost with the
// connection and the user saying No to reconnecting: the box names the item's own delete as not
// sent, and nothing more is deleted. Signed on again, the diagnosis is found gone and only the
// item's own entry is deleted, once.
TEST_F(VisitReadBackScenario, AnUntickWhoseDeleteCannotBeToldIsFinishedAfterSigningOnAgain)
{
    ASSERT_TRUE(show(QStringLiteral("KepTavItems.tavItems")));
    auto *items = find<QListWidget>(QStringLiteral("lstItems"));
    ASSERT_TRUE(items);
    const auto office = [items]() -> QListWidgetItem * {
        for (int i = 0; i < items->count(); ++i) {
            if (items->item(i)->text().startsWith(QStringLiteral("OFFICE VISIT, ESTABLISHED, LOW"), Qt::CaseInsensitive))
                return items->item(i);
        }
        return nullptr;
    };
    ASSERT_TRUE(office());
    ASSERT_EQ(office()->checkState(), Qt::Checked);
    ASSERT_EQ(held(99213), 1);
    const qsizetype diagnoses = demo.diagnoses().diagnoses(456).size();

    prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &form) {
        auto *rows = form.findChild<grid::Grid *>(QStringLiteral("fgAssoc"));
        ASSERT_TRUE(rows);
        bool ticked = false;
        for (int r = 2; r < rows->rows() && !ticked; ++r) {
            if (rows->textMatrix(r, 5) == QLatin1String("0")) {
                rows->setCellChecked(r, 0, grid::CheckState::Checked);
                ticked = true;
            }
        }
        EXPECT_TRUE(ticked) << "the item's diagnosis is listed";
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
    });
    server.injectFault({'R', QStringLiteral("TAVUTL VFDEL")}, testkit::Fault::dropping(testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the delete of the item's own entry"),
                   modShared::LostReplyTitle());
    prompts.answer(ui::IDYES, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost")).during([&] {
        EXPECT_EQ(held(99213), 1) << "the item's own entry is not deleted on a guess";
    });
    prompts.answer(ui::IDOK, QStringLiteral("is finished now from what the visit holds"), QStringLiteral("Item Removed"));
    items->setCurrentItem(office());
    QTest::keyClick(items, Qt::Key_Space);
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(demo.diagnoses().diagnoses(456).size(), diagnoses - 1);
    EXPECT_EQ(held(99213), 0);
    EXPECT_EQ(calls(QStringLiteral("TAVUTL VFDEL")), 2) << "the diagnosis once, the item's own entry once";
    ASSERT_TRUE(testkit::waitFor([&] { return office() && office()->checkState() == Qt::Unchecked; }));
}
