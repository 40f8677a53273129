/*
 * Drives a date and time dialog through its real form and checks the value it hands back. Each
 * test sets up a TzvDateTimeDlg, gives run a script that clicks and types in the form while
 * Execute is waiting, and then reads FMDateTime and RelativeTime. Values are FileMan numbers: the
 * year less 1700, then month and day, with the time as a decimal fraction, so 3040106.1405 is 6
 * January 2004 at 14:05. The tests expect 5 January 2004 as the server's today, and relative texts
 * count from there. A script has to end by closing the form, because Execute returns only after
 * that.
 */
#include "controls/dates/TzvDateTimeDlg.h"

#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "DateHostFixture.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zv;

namespace {

// Turns the plain QDialog that the prompts hand over into the concrete form, so that scripts can
// reach its public widgets.
TzvfrmDtTm &formOf(QDialog &dialog)
{
    auto *form = qobject_cast<TzvfrmDtTm *>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

class DateTimeDlg : public DateHostFixture
{
protected:
    // Runs the dialog with script acting on its form; returns Execute's result.
    bool run(TzvDateTimeDlg &dialog, std::function<void(TzvfrmDtTm &)> script)
    {
        // The script has to be registered before Execute is called, since Execute does not come
        // back until the form is closed. The form is matched by the name zvfrmDtTm.
        prompts.onForm(QStringLiteral("zvfrmDtTm"), [script](QDialog &d) { script(formOf(d)); });
        return dialog.Execute();
    }
};

} // namespace

TEST_F(DateTimeDlg, StartsOnTheServersToday)
{
    TzvDateTimeDlg dialog;
    // 3040105 reads as 304 (2004 less 1700), month 01, day 05.
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040105);
    EXPECT_TRUE(dialog.AllowFutureDates());
    EXPECT_FALSE(dialog.DateOnly());
    EXPECT_FALSE(dialog.RequireTime());
    // Zero, a negative number and a date whose day is 00 are all ignored: the value set before
    // them stays.
    for (double ignored : {0.0, -1.0, 3040100.0}) {
        dialog.SetFMDateTime(ignored);
        EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040105);
    }
}

TEST_F(DateTimeDlg, DateOnlyAndRequireTimeExcludeEachOther)
{
    TzvDateTimeDlg dialog;
    dialog.SetFMDateTime(3040106.1405);
    dialog.SetRequireTime(true);
    // Setting one flag clears the other at once. DateOnly also cuts the fraction off the value
    // already held, without waiting for the form to run.
    dialog.SetDateOnly(true);
    EXPECT_FALSE(dialog.RequireTime());
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040106); // the time is dropped
    dialog.SetRequireTime(true);
    EXPECT_FALSE(dialog.DateOnly());
}

TEST_F(DateTimeDlg, OpensOnTheValueAndReturnsTheChosenDateAndTime)
{
    TzvDateTimeDlg dialog;
    dialog.SetFMDateTime(3040106.1405);
    EXPECT_TRUE(run(dialog, [](TzvfrmDtTm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Date/Time"));
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 6));
        EXPECT_EQ(form.lblDate->text(), QStringLiteral("January 6, 2004"));
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("14:05"));
        // One month back from 6 January 2004 crosses into 2003. The year button then moves 6
        // December 2003 to 6 December 2004, keeping month and day.
        form.btnPrevMonth->click();
        EXPECT_EQ(form.lblDate->text(), QStringLiteral("December 6, 2003"));
        form.btnNextYear->click();
        form.edtTime->setText(QStringLiteral("8:15"));
        form.btnOK->click();
    }));
    // The hour was typed with one digit, but the value needs two: 8:15 becomes .0815, while .815
    // would read as 81 hours 50.
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3041206.0815);
    // From 5 January (day 5 of 2004) to 6 December (day 341 of a leap year) is 336 days.
    EXPECT_EQ(dialog.RelativeTime(), QStringLiteral("T+336@08:15"));
}

// A fraction of zero is the same number as no fraction, so midnight could not be told from a
// missing time. OK therefore turns a typed zero time into 00:00:01, the fraction .000001, while
// blank text stays blank and gives a bare date.
TEST_F(DateTimeDlg, ATimeOfZeroBecomesOneSecondPastMidnightAndNoTimeStaysNone)
{
    const struct
    {
        const char *typed;
        const char *kept;
        double value;
    } rows[] = {
        {"00:00", "00:00:01", 3040105.000001},
        {"0:0", "00:00:01", 3040105.000001},
        {"  0 ", "00:00:01", 3040105.000001},
        {"", "", 3040105},
        {"   ", "", 3040105},
        {"14:05 ", "14:05", 3040105.1405},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        // A new dialog for each row, so that the time kept by one row is not the starting value of
        // the next.
        TzvDateTimeDlg dialog;
        QString kept;
        EXPECT_TRUE(run(dialog, [&](TzvfrmDtTm &form) {
            form.edtTime->setText(QString::fromLatin1(row.typed));
            form.btnOK->click();
            // OK rewrites the edit box, so its text is read after the click, while the script
            // still has the form.
            kept = form.edtTime->text();
        }));
        EXPECT_EQ(kept, QString::fromLatin1(row.kept));
        EXPECT_DOUBLE_EQ(dialog.FMDateTime(), row.value);
    }
}

TEST_F(DateTimeDlg, RequiredTimeKeepsTheFormOpenUntilGiven)
{
    TzvDateTimeDlg dialog;
    dialog.SetRequireTime(true);
    // The answer is queued before the form opens because the message comes up inside the click on
    // OK, where the script could not reply to it.
    prompts.answer(ui::IDOK, QStringLiteral("An entry for time is required."));
    EXPECT_TRUE(run(dialog, [](TzvfrmDtTm &form) {
        // With no time entered, this click brings the message and leaves the form open. Only the
        // second click, after 23:59 is typed, ends Execute.
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible());
        form.edtTime->setText(QStringLiteral("23:59"));
        form.btnOK->click();
    }));
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("An entry for time is required.")});
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040105.2359);
}

TEST_F(DateTimeDlg, ATimeThatCannotBeReadIsRefusedAtOK)
{
    TzvDateTimeDlg dialog;
    dialog.SetFMDateTime(3040110);
    prompts.answer(ui::IDOK, QStringLiteral("'25:00' is not a valid time."));
    EXPECT_FALSE(run(dialog, [](TzvfrmDtTm &form) {
        form.edtTime->setText(QStringLiteral("25:00"));
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("25:00"));
        // The refused OK left the form open with the typed text in place, so the script has to
        // cancel for Execute to return. The result is then false and the value from before the run
        // remains.
        form.btnCancel->click();
    }));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040110);
}

TEST_F(DateTimeDlg, NowIsRelativeNowUntilTheTimeIsEdited)
{
    // The server time has 33 seconds, which the Now button does not show and the returned value
    // does not carry: it ends in .1405.
    setServerNow(QDate(2004, 1, 5), QTime(14, 5, 33));
    TzvDateTimeDlg nowDialog;
    // Starting on 25 December 2003 makes the Now button move the calendar as well as fill in the
    // time.
    nowDialog.SetFMDateTime(3031225);
    EXPECT_TRUE(run(nowDialog, [](TzvfrmDtTm &form) {
        form.btnNow->click();
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 5));
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("14:05"));
        EXPECT_TRUE(form.NowChosen());
        form.btnOK->click();
    }));
    EXPECT_EQ(nowDialog.RelativeTime(), QStringLiteral("NOW"));
    EXPECT_DOUBLE_EQ(nowDialog.FMDateTime(), 3040105.1405);

    TzvDateTimeDlg edited;
    EXPECT_TRUE(run(edited, [](TzvfrmDtTm &form) {
        form.btnNow->click();
        // A change of the time text ends the Now choice, even when set by code. The result is then
        // a day and a time, and today has no offset: T@14:06, not T+0@14:06.
        form.edtTime->setText(QStringLiteral("14:06"));
        EXPECT_FALSE(form.NowChosen());
        form.btnOK->click();
    }));
    EXPECT_EQ(edited.RelativeTime(), QStringLiteral("T@14:06"));
}

TEST_F(DateTimeDlg, TodayMidnightAndTheTimeLists)
{
    TzvDateTimeDlg dialog;
    // The fraction .08 stands for 08:00, since trailing zeros are lost in the number.
    dialog.SetFMDateTime(3031225.08);
    EXPECT_TRUE(run(dialog, [](TzvfrmDtTm &form) {
        EXPECT_EQ(form.lstHour->count(), 24);
        EXPECT_EQ(form.lstHour->item(12)->text(), QStringLiteral("12 --"));
        EXPECT_EQ(form.lstHour->item(3)->text(), QStringLiteral("  3"));
        EXPECT_EQ(form.lstMinute->count(), 12);
        // Minute rows go in steps of five, so row 3 is :15 and row 4 is :20.
        EXPECT_EQ(form.lstMinute->item(3)->text(), QStringLiteral(":15 --"));
        EXPECT_EQ(form.lstMinute->item(4)->text(), QStringLiteral(":20"));

        // Choosing an hour also chooses minute row 0, so the text is a complete time at once. The
        // lists write it with a trailing blank.
        form.lstHour->setCurrentRow(14);
        EXPECT_EQ(form.lstMinute->currentRow(), 0);
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("14:00 "));
        form.lstMinute->setCurrentRow(1);
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("14:05 "));
        // Typing clears the current row in both lists, so they no longer show a time that differs
        // from the text.
        QTest::keyClicks(form.edtTime, QStringLiteral("1"));
        EXPECT_EQ(form.lstHour->currentRow(), -1);
        EXPECT_EQ(form.lstMinute->currentRow(), -1);

        // The Midnight button gives the last minute of the chosen day, 23:59, and not 00:00.
        form.btnMidnight->click();
        EXPECT_EQ(form.edtTime->text(), QStringLiteral("23:59"));
        // Today moves the calendar and empties the time too, which is why the value has no
        // fraction and the relative text is a bare T.
        form.btnToday->click();
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 5));
        EXPECT_TRUE(form.edtTime->text().isEmpty());
        form.btnOK->click();
    }));
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040105);
    EXPECT_EQ(dialog.RelativeTime(), QStringLiteral("T"));
}

TEST_F(DateTimeDlg, DateOnlyHidesTheTimeAndNeverReturnsOne)
{
    TzvDateTimeDlg dialog;
    dialog.SetDateOnly(true);
    dialog.SetFMDateTime(3040103.1405); // a time given after DateOnly
    int fullWidth = 0;
    {
        // A form that was never run as date only gives the full width to compare with.
        TzvfrmDtTm full;
        fullWidth = full.width();
    }
    EXPECT_TRUE(run(dialog, [&](TzvfrmDtTm &form) {
        for (QWidget *part : std::initializer_list<QWidget *>{form.edtTime, form.lstHour, form.lstMinute,
                                                              form.btnNow, form.btnMidnight})
            EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
        // The form gets narrower by the width of the time box and 8 pixels more, and the two
        // buttons share one left edge.
        EXPECT_EQ(form.width(), fullWidth - form.edtTime->width() - 8);
        EXPECT_EQ(form.btnCancel->x(), form.btnOK->x());
        EXPECT_LT(form.btnOK->geometry().right(), form.width());
        form.btnOK->click();
    }));
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040103);
}

TEST_F(DateTimeDlg, FutureDatesRefusedInTheCalendar)
{
    TzvDateTimeDlg dialog;
    dialog.SetAllowFutureDates(false);
    dialog.SetFMDateTime(3040201); // after today: the calendar will not take it
    EXPECT_TRUE(run(dialog, [](TzvfrmDtTm &form) {
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 5));
        // From 5 January the next month would be 5 February, past today, so the calendar stays
        // put. Going back to 5 December 2003 is allowed.
        form.btnNextMonth->click();
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 5));
        form.btnPrevMonth->click();
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2003, 12, 5));
        form.btnOK->click();
    }));
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3031205);
}

TEST_F(DateTimeDlg, CancelAndTheTitleBarCloseChangeNothing)
{
    TzvDateTimeDlg dialog;
    dialog.SetFMDateTime(3040101.12);
    EXPECT_FALSE(run(dialog, [](TzvfrmDtTm &form) {
        form.edtTime->setText(QStringLiteral("13:00"));
        form.btnCancel->click();
    }));
    EXPECT_FALSE(run(dialog, [](TzvfrmDtTm &form) {
        form.btnToday->click();
        // Closing the window counts as a cancel: Execute returns false although Today had already
        // moved the calendar.
        form.close();
    }));
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3040101.12);
    // Once Execute has returned, the dialog no longer gives out a form.
    EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(DateTimeDlg, KeyboardOnly)
{
    TzvDateTimeDlg dialog;
    EXPECT_TRUE(run(dialog, [](TzvfrmDtTm &form) {
        auto *view = form.calSelect->findChild<QAbstractItemView *>();
        // Left goes from 5 to 4 January, and Up a week back to 28 December 2003, so the keys also
        // cross the month and the year.
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2003, 12, 28));
        EXPECT_EQ(form.lblDate->text(), QStringLiteral("December 28, 2003"));
        // Return in the calendar accepts the date as OK does, and Escape in the second run
        // cancels.
        QTest::keyClick(view, Qt::Key_Return);
    }));
    EXPECT_DOUBLE_EQ(dialog.FMDateTime(), 3031228);
    EXPECT_FALSE(run(dialog, [](TzvfrmDtTm &form) {
        QTest::keyClick(form.calSelect->findChild<QAbstractItemView *>(), Qt::Key_Escape);
    }));
}

TEST_F(DateTimeDlg, TheMonthHeaderShowsEveryMonthsLongestDateWhole)
{
    TzvfrmDtTm form;
    form.show();
    const QFontMetrics metrics(form.lblDate->font());
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // Day 28 exists in all twelve months and has two digits, so the loop needs no special case
        // for February.
        form.calSelect->SetCalendarDate(QDate(2028, month, 28));
        const QString text = form.lblDate->text();
        EXPECT_LE(metrics.horizontalAdvance(text), form.lblDate->contentsRect().width());
    }
    // The arrows keep their place beside it (overlapping its frame by two pixels, as laid out),
    // and every part stays inside the form.
    EXPECT_EQ(form.btnNextMonth->x(), form.lblDate->geometry().right() - 1);
    EXPECT_LE(form.btnNextYear->geometry().right(), form.calSelect->geometry().right());
    EXPECT_LT(form.calSelect->geometry().right(), form.edtTime->x());
    EXPECT_LT(form.lstMinute->geometry().right(), form.btnOK->x());
    EXPECT_LT(form.btnOK->geometry().right(), form.width());
}
