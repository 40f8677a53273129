#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MenuKey.h"
#include "testkit/demo/DemoRecords.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using HostKeysScenarioTest = DemoScenario;

// The control with the focus takes its access keys first: on the immunization tab Alt+P is
// the control's "&Profile" and Alt+C its "&Contraindications", not the host's Patient and
// Control menus, which answer only keys no control in the tab takes; F10 and Alt alone still
// reach the menu bar.
TEST_F(HostKeysScenarioTest, TheFocusedControlsAccessKeysWinOverTheHostsMenus)
{
    QWidget *control = open(QStringLiteral("KepTavImmunization.tavImm"));
    ASSERT_NE(control, nullptr);
    auto *profile = child<QPushButton>(control, "cmdVac(2)");
    auto *contra = child<QGroupBox>(control, "fraContra");
    ASSERT_TRUE(profile && contra);
    ASSERT_TRUE(pollUntil([&] { return profile->isEnabled(); }));
    QString reportTitle;
    prompts.onForm(QStringLiteral("DemoReportWindow"), [&reportTitle](QDialog &report) {
        reportTitle = report.windowTitle();
        report.reject();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_P));
    EXPECT_EQ(reportTitle, QStringLiteral("Immunization Profile"));
    EXPECT_FALSE(window->mnuPatient->isVisible());

    ASSERT_TRUE(activate(control));
    press(control, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(contra->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
    EXPECT_FALSE(window->mnuControl->isVisible());
    EXPECT_EQ(window->mnuPatient->title(), QStringLiteral("Patient"));
    EXPECT_EQ(window->mnuControl->title(), QStringLiteral("Control"));

    // The menu bar is still there by keyboard: Alt alone, and F10.
    QTest::keyPress(window->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Alt);
    EXPECT_EQ(window->menuBar()->activeAction(), window->mnuPatient->menuAction());
    press(window->menuBar(), Qt::Key_Escape);
    EXPECT_EQ(window->menuBar()->activeAction(), nullptr);
    ASSERT_TRUE(activate(control));
    press(control, Qt::Key_F10);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return window->mnuPatient->isVisible(); }));
    press(window->mnuPatient, Qt::Key_Escape);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
    press(window->menuBar(), Qt::Key_Escape);

    // With no control to take them, the menus have their keys back.
    window->closeControl(0);
    ASSERT_TRUE(activate(window.get()));
    press(window.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return window->mnuPatient->isVisible(); }));
    EXPECT_EQ(window->mnuPatient->title(), QStringLiteral("&Patient"));
    press(window->mnuPatient, Qt::Key_Escape);
}

// Shift+F10 and the Menu key open a grid's menu under its current row, as the host's users
// reach it; after the rows are loaded again under the focus, under the focus mark.
TEST_F(HostKeysScenarioTest, TheGridsMenuOpensUnderTheCurrentRow)
{
    zv::ui::installMenuKey(QCoreApplication::instance());
    QWidget *control = open(QStringLiteral("KepTavRepHistory.keptavRepHistCtrl"));
    ASSERT_NE(control, nullptr);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *menu = child<QMenu>(control, "mnuContextPopup");
    ASSERT_TRUE(grid && menu);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() > 3; }));
    const auto under = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
        return grid->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(cell.height() / 2, 0));
    };
    const auto openedUnder = [&](int row) {
        EXPECT_TRUE(zv::testkit::waitFor([&] { return menu->isVisible(); }));
        EXPECT_EQ(menu->pos(), under(row));
        menu->hide();
    };

    const QRect third = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    ASSERT_EQ(grid->row(), 3);
    press(grid, Qt::Key_F10, Qt::ShiftModifier);
    openedUnder(3);
    press(grid, Qt::Key_Menu);
    openedUnder(3);

    // Another patient's rows under the focus: the menu opens under the mark, with no row chosen.
    ASSERT_TRUE(window->changePatient(zv::testkit::demo::child.dfn));
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return grid->currentIndex().isValid(); }));
    EXPECT_EQ(grid->row(), -1);
    press(grid, Qt::Key_F10, Qt::ShiftModifier);
    openedUnder(grid->currentIndex().row() + 1);
    EXPECT_FALSE(child<QAction>(menu, "mnuCmd(2)")->isEnabled()) << "no row to delete";
}
