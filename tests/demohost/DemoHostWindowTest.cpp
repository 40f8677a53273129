// The demo host's window as its user drives it: the Control menu, one tab per control on one
// session, moving between the tabs and closing them from the keyboard.

#include "DemoScenario.h"

#include "DemoTestControlInterfaces.h"

#include "platform/grid/Grid.h"

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

const QString educationProgId = QStringLiteral("KepTavPatientEd.tavPatEd");
const QString testControl = demotestcontrol::controlProgId();

class DemoHostWindowTest : public DemoScenario
{
protected:
    QStringList menuEntries()
    {
        QStringList out;
        for (QAction *action : window->mnuControl->actions()) {
            if (!action->isSeparator())
                out << action->text();
        }
        return out;
    }
    QAction *menuEntry(const QString &progId)
    {
        return window->mnuControl->findChild<QAction *>(QStringLiteral("mnuOpen:") + progId);
    }
};

} // namespace

TEST_F(DemoHostWindowTest, TheControlMenuOffersTheChoicesInOrderAndOpensEachInATabOfItsOwn)
{
    // The command line's choice first, as the program passes it, and each ProgID once.
    window->setControlChoices({testControl, educationProgId, testControl, QStringLiteral("No.Such.Control")});
    EXPECT_EQ(menuEntries(), (QStringList{testControl, educationProgId, QStringLiteral("No.Such.Control"),
                                          QStringLiteral("&Attach Images..."), QStringLiteral("Patient &Images..."),
                                          QStringLiteral("&Electronic Signature..."), QStringLiteral("&Next Control"),
                                          QStringLiteral("&Previous Control"), QStringLiteral("&Close Control")}));
    EXPECT_FALSE(window->mnuCloseControl->isEnabled());

    menuEntry(testControl)->trigger();
    menuEntry(educationProgId)->trigger();
    ASSERT_EQ(window->controlCount(), 2);
    EXPECT_EQ(window->tabControls->currentIndex(), 1);
    EXPECT_EQ(window->tabControls->tabText(0), testControl);
    // Both on the host's one session, each with its own list of the demo patient.
    auto tested = window->siteAt(0)->as<IDemoTestControl>();
    ASSERT_TRUE(tested);
    EXPECT_EQ(tested->servicesSession(), zv::com::UnknownPtr(host->session()));
    EXPECT_EQ(tested->rows().size(), 2);
    auto *educationGrid = child<zv::grid::Grid>(window->siteAt(1)->widget(), "fgData");
    ASSERT_TRUE(educationGrid);
    EXPECT_EQ(educationGrid->rows(), 3);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("REFRESH")));

    // A second copy of a control is a tab of its own, told apart by its number.
    menuEntry(educationProgId)->trigger();
    ASSERT_EQ(window->controlCount(), 3);
    EXPECT_EQ(window->tabControls->tabText(2), educationProgId + QStringLiteral(" (2)"));

    // A choice that cannot be made says why in its tab.
    menuEntry(QStringLiteral("No.Such.Control"))->trigger();
    ASSERT_EQ(window->controlCount(), 4);
    auto *problem = child<QLabel>(window->tabControls->currentWidget(), "lblProblem");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text().contains(QStringLiteral("No.Such.Control")));
    EXPECT_FALSE(window->site().control());
}

TEST_F(DemoHostWindowTest, CtrlTabMovesBetweenTheControlsAndCtrlWClosesAndTerminatesOne)
{
    QWidget *first = open(educationProgId);
    open(testControl);
    ASSERT_TRUE(first);
    ASSERT_EQ(window->tabControls->currentIndex(), 1);
    ASSERT_TRUE(activate(window.get()));

    press(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->tabControls->currentIndex(), 0);
    // The keyboard is in the control now shown.
    EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
    press(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->tabControls->currentIndex(), 1);
    press(window.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->tabControls->currentIndex(), 0);
    // The menu names the keys as the user presses them.
    for (QAction *action : {window->mnuNextControl, window->mnuPreviousControl}) {
        const QString shown = action->shortcut().toString(QKeySequence::NativeText);
        EXPECT_FALSE(shown.contains(QStringLiteral("Backtab"))) << shown.toStdString();
    }
    EXPECT_EQ(window->mnuPreviousControl->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));

    // Closing the education control's tab ends its registrations; the other control keeps its own.
    press(window.get(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(window->controlCount(), 1);
    EXPECT_EQ(window->tabControls->tabText(0), testControl);
    EXPECT_FALSE(server.isSubscribed(uid(), QStringLiteral("REFRESH")));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PED")));
    EXPECT_FALSE(window->mnuNextControl->isEnabled());

    press(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window->controlCount(), 0);
    EXPECT_FALSE(window->site().control());
    EXPECT_TRUE(server.subscriptions(uid()).isEmpty());
    EXPECT_FALSE(window->mnuCloseControl->isEnabled());
}

TEST_F(DemoHostWindowTest, AControlLaidOutSmallKeepsItsSizeInItsTab)
{
    QWidget *date = open(QStringLiteral("tavZvDate.tavZvDat"));
    ASSERT_TRUE(date);
    EXPECT_LT(date->height(), window->tabControls->currentWidget()->height() / 2);
    EXPECT_LT(date->width(), window->tabControls->currentWidget()->width() / 2);
}
