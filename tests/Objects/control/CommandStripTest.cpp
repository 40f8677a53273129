/*
 * Exercises the helpers that build a control's strip of command buttons, its context menu and its
 * data grid on a bare QWidget. The tests create the parts, wire them with ConnectCommands,
 * ConnectGridUpdates or LayOutOnResize, then drive them by clicks, triggers, emitted signals and
 * resizes. A command is known by its index, which a button and its menu entry share. Layout is
 * given in twips and checked in pixels of the same widget. Failures thrown by a command are
 * expected as prompts, so a test that provokes one must script the answers first.
 */
#include "Objects/shared/control/CommandStrip.h"

#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace modShared;

namespace {

// Expected geometry goes through TwipsToPixels for the widget under test, not through fixed pixel
// numbers, so the checks don't depend on one screen resolution.
int px(const QWidget &w, int twips)
{
    return TwipsToPixels(&w, twips);
}

} // namespace

TEST(CommandStrip, ButtonsAndMenuEntriesStartDisabledUnderTheirNames)
{
    QWidget control;
    // The list of tips is shorter than the list of captions on purpose: a button past its end is
    // made all the same, with an empty tip.
    const QList<QPushButton *> buttons =
        CreateCommandButtons(&control, {QStringLiteral("&Add"), QStringLiteral("&Edit")}, {QStringLiteral("Add Record")});
    QMenu *menu = CreateContextMenu(&control);
    const QList<QAction *> items = AddMenuCommands(menu, {QStringLiteral("&Add X"), QStringLiteral("&Edit X")});
    zv::grid::Grid *grid = CreateDataGrid(&control, true);

    ASSERT_EQ(buttons.size(), 2);
    ASSERT_EQ(items.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The object name carries the index, so the second button is "cmd(1)" and its entry
        // "mnuCmd(1)"; other code can find the parts by these names.
        EXPECT_EQ(buttons[i]->objectName(), QStringLiteral("cmd(%1)").arg(i));
        EXPECT_FALSE(buttons[i]->isEnabled());
        EXPECT_FALSE(buttons[i]->autoDefault());
        EXPECT_EQ(items[i]->objectName(), QStringLiteral("mnuCmd(%1)").arg(i));
        EXPECT_FALSE(items[i]->isEnabled());
    }
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Add Record"));
    EXPECT_TRUE(buttons[1]->toolTip().isEmpty()); // no tip given
    EXPECT_EQ(items[1]->text(), QStringLiteral("&Edit X"));
    EXPECT_EQ(control.findChild<QMenu *>(QStringLiteral("mnuContextPopup")), menu);
    EXPECT_EQ(control.findChild<zv::grid::Grid *>(QStringLiteral("fgData")), grid);
    EXPECT_FALSE(grid->isEditable());
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST(CommandStrip, AButtonAndItsMenuEntryRunTheCommandOfTheirIndexAndAFailureIsReported)
{
    QWidget control;
    const QList<QPushButton *> buttons =
        CreateCommandButtons(&control, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QMenu *menu = CreateContextMenu(&control);
    const QList<QAction *> items = AddMenuCommands(menu, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QList<int> ran;
    // The index is noted before the throw, so a failing command still shows up in ran.
    ConnectCommands(&control, buttons, items, [&](int index) {
        ran << index;
        if (index == 1)
            throw std::runtime_error("broken");
    });
    zv::testkit::ScriptedPrompts prompts;
    // One answer for each expected report of "broken": index 1 fails once from its button and once
    // from its entry. An answer left over at the end would mean that a failure went unreported.
    prompts.answer(zv::ui::IDOK, QStringLiteral("broken")).answer(zv::ui::IDOK, QStringLiteral("broken"));

    // Commands start disabled, and click() does nothing on a disabled button, so they are enabled
    // before the wiring can be tried.
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setEnabled(true);
        items[i]->setEnabled(true);
    }
    buttons[2]->click();
    items[0]->trigger();
    buttons[1]->click(); // the button's failure reaches the guard, as the entry's does
    items[1]->trigger();
    EXPECT_EQ(ran, (QList<int>{2, 0, 1, 1}));
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST(CommandStrip, ASortByTheUserIsKeptAndEachGridChangeUpdates)
{
    QWidget control;
    zv::grid::Grid *grid = CreateDataGrid(&control, false);
    grid->setCols(1);
    for (const char *key : {"b", "a"}) {
        const int row = grid->addRow({QString::fromLatin1(key)});
        grid->setRowData(row, QString::fromLatin1(key));
    }
    GridSelection selection;
    int updates = 0;
    ConnectGridUpdates(&control, grid, selection, [&] { ++updates; });

    // Making a row current must update at least once; the exact number is left open, so later
    // checks count from a snapshot.
    grid->setRow(1);
    EXPECT_GE(updates, 1);
    const int before = updates;
    // Emitted by hand, the signal reports a descending sort on column 0 without moving a row. The
    // selection must remember it, and the callback must run exactly once more.
    Q_EMIT grid->afterSort(0, zv::grid::SortOrder::GenericDescending);
    EXPECT_EQ(updates, before + 1);
    // The sort is the user's: a restore brings it back.
    grid->sort(0, zv::grid::SortOrder::GenericAscending);
    // The ascending sort by code has put "a" in row 1. Restoring the remembered descending order
    // puts "b" back there, which shows that the sort made by code did not replace the user's.
    selection.restore(*grid);
    EXPECT_EQ(grid->textMatrix(1, 0), QStringLiteral("b"));
}

TEST(CommandStrip, TheStripPlacesItsButtonsFromTheRightAndTheGridBelowItToTheBottom)
{
    QWidget control;
    control.resize(px(control, 6000), px(control, 2000));
    auto *icon = CreateAppIcon(&control, QStyle::SP_DialogYesButton, true);
    auto *title = CreateTitle(&control, QStringLiteral("lbl"), QStringLiteral("Title"), control.font(), 9.75);
    const QList<QPushButton *> buttons =
        CreateCommandButtons(&control, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto *grid = CreateDataGrid(&control, true);

    PlaceIconAndTitle(&control, icon, title, 120);
    // The list runs from the right edge leftwards, whatever order the buttons were made in: C goes
    // outermost, A to its left, and B is not placed. 90 is the top and 345 the height, in twips.
    PlaceCommandButtons(&control, {buttons[2], buttons[0]}, 90, 345);
    PlaceGridUnderStrip(&control, grid);

    EXPECT_EQ(icon->objectName(), QStringLiteral("AppIcon"));
    EXPECT_EQ(icon->geometry(), QRect(px(control, 30), px(control, 30), px(control, 480), px(control, 480)));
    EXPECT_EQ(title->pos(), QPoint(px(control, 600), px(control, 120)));
    EXPECT_TRUE(title->font().bold());
    const int width = px(control, 675);
    // Worked at 15 twips to the pixel: the control is 400 wide, right is 396 and a button is 45
    // wide, so C starts at 351. With a gap of 2, A ends at 348, because QRect::right() is the last
    // pixel inside, hence the -1.
    const int right = control.width() - px(control, 60);
    EXPECT_EQ(buttons[2]->geometry(), QRect(right - width, px(control, 90), width, px(control, 345)));
    EXPECT_EQ(buttons[0]->geometry().right(), right - width - px(control, 30) - 1);
    EXPECT_EQ(grid->geometry().bottom(), control.height() - 1);
    EXPECT_EQ(grid->width(), control.width());
    EXPECT_GT(grid->y(), icon->geometry().bottom());

    // Too low for a grid: none is shown, and none overlaps the strip.
    control.resize(control.width(), px(control, 300));
    // The icon reaches down to 30 + 480 = 510 twips, but the control is now only 300 high. The
    // space left is negative, and the grid's height must stop at 0.
    PlaceGridUnderStrip(&control, grid);
    EXPECT_EQ(grid->height(), 0);
}

TEST(CommandStrip, TheWebButtonAndTheTabOrderRunThroughTheStripInTurn)
{
    QWidget control;
    QToolButton *web = CreateWebButton(&control, QStringLiteral("cmdInfo"));
    const QList<QPushButton *> buttons =
        CreateCommandButtons(&control, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(control.findChild<QToolButton *>(QStringLiteral("cmdInfo")), web);
    EXPECT_EQ(web->toolTip(), QStringLiteral("Search Web Reference Sites"));
    EXPECT_FALSE(web->icon().isNull());
    // Unlike the command buttons, the web button starts enabled.
    EXPECT_TRUE(web->isEnabled());

    // Against the order the buttons were made in.
    chainTabOrder({web, buttons[2], buttons[0], buttons[1]});
    EXPECT_EQ(web->nextInFocusChain(), buttons[2]);
    EXPECT_EQ(buttons[2]->nextInFocusChain(), buttons[0]);
    EXPECT_EQ(buttons[0]->nextInFocusChain(), buttons[1]);
    // With no widget or just one there is no pair to link; both calls must simply return.
    chainTabOrder({});
    chainTabOrder({web});
}

TEST(CommandStrip, TheLayoutRunsAtEachResizeAndAFailingOneIsPassedOver)
{
    QWidget control;
    int runs = 0;
    bool fail = false;
    LayOutOnResize(&control, [&] {
        ++runs;
        if (fail)
            throw std::runtime_error("no room");
    });
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is sure
    // to have run only after show(). The count is taken then, as the number of runs up to that
    // point is not fixed.
    control.resize(300, 200);
    control.show();
    const int shown = runs;
    EXPECT_GE(shown, 1);
    fail = true;
    // The layout counts itself before it throws, so the failed run is included. The exception must
    // not escape into Qt's event delivery, and the new size stands.
    control.resize(400, 250);
    EXPECT_EQ(runs, shown + 1);
    EXPECT_EQ(control.size(), QSize(400, 250));
    // A child's resize is not the control's.
    fail = false;
    QWidget child(&control);
    child.show();
    child.resize(50, 50);
    EXPECT_EQ(runs, shown + 1);
}
