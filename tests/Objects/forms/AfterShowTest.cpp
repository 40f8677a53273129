/*
 * Pins down when a step handed to runAfterFirstShow runs: once, from the event loop after the
 * form's first show, and not at all if the form is closed or deleted before that turn.
 */
#include "Objects/shared/forms/AfterShow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

using modShared::runAfterFirstShow;

TEST(AfterShow, AnOpeningRunsOnceAfterTheFirstShowIsOver)
{
    QDialog form;
    int runs = 0;
    bool shownAtRun = false;
    runAfterFirstShow(&form, [&] {
        ++runs;
        shownAtRun = form.isVisible();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0); // not before a show
    form.show();
    EXPECT_EQ(runs, 0); // not inside it
    // show() leaves the step waiting; this turn of the loop runs it.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shownAtRun);
    form.hide();
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterShow, AFormClosedOrDeletedBeforeItsTurnOpensNothing)
{
    int runs = 0;
    QDialog closed;
    runAfterFirstShow(&closed, [&] { ++runs; });
    closed.show();
    closed.reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    auto *deleted = new QDialog;
    runAfterFirstShow(deleted, [&] { ++runs; });
    deleted->show();
    // The waiting step must go with its form, since an opening that ran now would use a destroyed
    // dialog.
    delete deleted;
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
