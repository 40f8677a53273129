#pragma once

#include "platform/grid/Grid.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// The ways the focus reaches a control's grid with no row chosen by the user: Tab from the
// widget before it; a patient change while the grid has the focus; a dialog closing over it,
// the patient changed behind the dialog. After each the grid shows no row chosen, Edit and
// Delete are off (RowCommandsOff), and Enter, Delete and Alt+E, Alt+D ask nothing (the
// scripted responder fails the test on a question or form no test expected). Then the first
// Down chooses the row the focus marks, and Edit and Delete follow it at once (the first row
// given is one the user may edit).
inline void expectFocusChoosesNoRow(zv::grid::Grid &Grid, const std::function<void()> &ChangePatient,
                                    const std::function<bool()> &RowCommandsOff)
{
    QWidget &window = *Grid.window();
    window.show();
    const auto activate = [](QWidget &w) {
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        return zv::testkit::waitFor([&w] { return QApplication::activeWindow() == &w; });
    };
    ASSERT_TRUE(activate(window));
    const auto chooseFirstRow = [&Grid] {
        const QModelIndex first = Grid.model()->index(0, 0);
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Grid.visualRect(first).center());
        ASSERT_EQ(Grid.row(), 1) << "the row clicked is chosen";
    };
    const struct
    {
        const char *name;
        std::function<void()> bringFocus;
    } ways[] = {
        {"Tab into the grid",
         [&] {
             Grid.setRow(-1);
             QWidget *before = Grid.previousInFocusChain();
             while (before != &Grid && !((before->focusPolicy() & Qt::TabFocus) && before->isVisible() && before->isEnabled()))
                 before = before->previousInFocusChain();
             before->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(before, Qt::Key_Tab);
         }},
        {"a patient change", [&] {
             chooseFirstRow();
             ChangePatient();
         }},
        {"a dialog closing, the patient changed behind it", [&] {
             chooseFirstRow();
             QDialog dialog(&window);
             dialog.show();
             ASSERT_TRUE(activate(dialog));
             ChangePatient();
             dialog.close();
             ASSERT_TRUE(activate(window));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        way.bringFocus();
        ASSERT_TRUE(Grid.hasFocus());
        EXPECT_GT(Grid.rows(), 1) << "rows to choose from";
        EXPECT_EQ(Grid.row(), -1);
        EXPECT_TRUE(Grid.selectedRows().isEmpty());
        EXPECT_TRUE(RowCommandsOff());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Delete})
            QTest::keyClick(&Grid, key);
        for (const Qt::Key key : {Qt::Key_E, Qt::Key_D})
            QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
        EXPECT_EQ(Grid.row(), -1);
        const int marked = Grid.currentRow();
        QTest::keyClick(&Grid, Qt::Key_Down);
        EXPECT_GT(Grid.row(), 0);
        EXPECT_EQ(Grid.row(), marked) << "the marked row is chosen";
        EXPECT_FALSE(RowCommandsOff()) << "the commands follow the row the key chose";
    }
}
