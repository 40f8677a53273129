/*
 * Tests the control that builds a date from separate year, month and day parts, where a missing
 * part counts as 0. A month needs a year and a day needs a month, so changing one part can clear,
 * shorten or disable the ones after it. The fixture records the value at every change event, which
 * lets the tests tell a change from one that was undone. Two clocks are in play: future dates are
 * judged by the server's 5 January 2004, while starting points come from the workstation's 4
 * January.
 */
#include "controls/dates/TzvDateCombo.h"

#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvDateComboEdit.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "controls/lists/ControlSingletons.h"
#include "controls/lists/TzvComboBox.h"
#include "DateHostFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zv;

namespace {

class DateCombo : public DateHostFixture
{
protected:
    void SetUp() override
    {
        DateHostFixture::SetUp();
        combo.SetOnChange([this](TzvDateCombo *sender) {
            EXPECT_EQ(sender, &combo);
            changes << sender->FMDate();
        });
    }
    // The combo is a fixture member and is destroyed only after this, so it still exists while the
    // singletons are reset.
    void TearDown() override
    {
        DateHostFixture::TearDown();
        ResetControlSingletons();
    }

    // Goes from year to day, because without a year there is no month and without a month no day.
    // Each setter is a change of its own, so a half-built date is also subject to the future
    // check.
    void set(int year, int month, int day)
    {
        combo.SetYear(year);
        combo.SetMonth(month);
        combo.SetDay(day);
    }
    // Includes the blank first item, so a month of 31 days gives 32. It needs the day part to be
    // included, as DayCombo() is null otherwise.
    int dayItems() const { return combo.DayCombo()->List()->Count(); }

    TzvDateCombo combo;
    QList<double> changes;
};

} // namespace

TEST_F(DateCombo, TheValueAndItsTexts)
{
    const struct
    {
        int year, month, day;
        bool longMonths;
        // The year is counted from 1700 and missing parts stay 00: 31 December 1800 is 100, 12,
        // 31, or 1001231, and January 2004 without a day is 3040100.
        double fmDate;
        const char *dateText;
        const char *text;
    } rows[] = {
        {2004, 1, 5, false, 3040105, "Jan 5, 2004", "Jan 5, 2004"},
        {2004, 1, 0, true, 3040100, "January, 2004", "January, 2004"},
        {2004, 0, 0, false, 3040000, "2004", "2004"},
        {1800, 12, 31, true, 1001231, "December 31, 1800", "December 31, 1800"},
        {0, 0, 0, false, 0, "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dateText);
        combo.SetLongMonths(row.longMonths);
        // Clears the parts of the previous row, which would otherwise mix with the new year.
        combo.SetFMDate(0);
        set(row.year, row.month, row.day);
        EXPECT_DOUBLE_EQ(combo.FMDate(), row.fmDate);
        EXPECT_EQ(combo.DateText(), QString::fromLatin1(row.dateText));
        EXPECT_EQ(combo.Text(), QString::fromLatin1(row.text));
    }
}

// Years run from 1800 to 2200. Anything outside becomes 0, and the arrows' position then rests at
// 1799, one below the first real year.
TEST_F(DateCombo, YearsOutsideTheRangeAreNoYear)
{
    for (int outside : {1799, 2201, 5}) {
        SCOPED_TRACE(outside);
        combo.SetYear(2004);
        combo.SetYear(outside);
        EXPECT_EQ(combo.Year(), 0);
        EXPECT_EQ(combo.YearEdit()->displayText(), QStringLiteral("    "));
        EXPECT_EQ(combo.UpDownPosition(), 1799);
    }
    // The first step from no year starts at the workstation's year.
    combo.StepUpDown(1);
    EXPECT_EQ(combo.Year(), 2004);
    EXPECT_EQ(combo.UpDownPosition(), 2004);
    EXPECT_EQ(combo.YearEdit()->text(), QStringLiteral("2004"));
    combo.StepUpDown(-1);
    EXPECT_EQ(combo.Year(), 2003);
    for (int inside : {1800, 2200}) {
        combo.SetYear(inside);
        EXPECT_EQ(combo.Year(), inside);
        EXPECT_EQ(combo.UpDownPosition(), inside);
    }
    combo.SetYear(1800);
    // Stepping below 1800 reaches that resting position and so leaves no year.
    combo.StepUpDown(-1);
    EXPECT_EQ(combo.Year(), 0);
    EXPECT_EQ(combo.UpDownPosition(), 1799);
}

TEST_F(DateCombo, EitherYearArrowStartsAtTheCurrentYearWhenThereIsNone)
{
    combo.show();
    for (const char *arrow : {"btnYearDown", "btnYearUp"}) {
        SCOPED_TRACE(arrow);
        combo.SetYear(0);
        auto *button = combo.findChild<QToolButton *>(QString::fromLatin1(arrow));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(combo.Year(), 2004);
        EXPECT_EQ(combo.YearEdit()->text(), QStringLiteral("2004"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The first click gives 2004 for either arrow; only the second one shows the direction.
        EXPECT_EQ(combo.Year(), QString::fromLatin1(arrow) == QLatin1String("btnYearUp") ? 2005 : 2003);
    }
}

TEST_F(DateCombo, TheDayListFollowsTheMonth)
{
    set(2000, 2, 0);
    EXPECT_EQ(dayItems(), 30); // a blank and 29 days
    // 1900 is divisible by 100 but not by 400, so it is no leap year: 28 days and the blank make
    // 29. 2000 above is one and gives 30.
    combo.SetYear(1900);
    EXPECT_EQ(dayItems(), 29);
    set(2004, 3, 31);
    EXPECT_EQ(combo.Day(), 31);
    // 31 March moves to the last day of February, here the 29th, instead of losing its day. The
    // item index equals the day because the blank sits at index 0.
    combo.SetMonth(2);
    EXPECT_EQ(combo.Day(), 29);
    EXPECT_EQ(dayItems(), 30);
    EXPECT_EQ(combo.DayCombo()->GetItemIndex(), 29);
    // A day set directly is not shortened to fit, unlike one carried over by a change of month.
    combo.SetDay(30);
    EXPECT_EQ(combo.Day(), 0); // beyond the month
    combo.SetMonth(13);
    EXPECT_EQ(combo.Month(), 0);
    EXPECT_EQ(combo.Day(), 0);
    EXPECT_EQ(dayItems(), 1);
}

TEST_F(DateCombo, MonthAndDayWaitForWhatTheyNeed)
{
    EXPECT_FALSE(combo.MonthCombo()->isEnabled());
    EXPECT_FALSE(combo.DayCombo()->isEnabled());
    combo.SetYear(2004);
    EXPECT_TRUE(combo.MonthCombo()->isEnabled());
    EXPECT_FALSE(combo.DayCombo()->isEnabled());
    combo.SetMonth(6);
    EXPECT_TRUE(combo.DayCombo()->isEnabled());
    combo.SetDay(15);
    // Taking the year away clears the month and day with it.
    combo.SetYear(0);
    EXPECT_EQ(combo.Month(), 0);
    EXPECT_EQ(combo.Day(), 0);
    EXPECT_EQ(combo.FMDate(), 0);
}

TEST_F(DateCombo, AFutureChangeIsUndoneWithoutAChangeEvent)
{
    combo.SetAllowFutureDates(false);
    set(2004, 1, 5);
    // 5 January was accepted although the workstation's day is the 4th, so the limit is the
    // server's day.
    changes.clear();
    // Would give 5 February. The refusal has to put back the list's selection as well as the
    // value, and for the year below also its text.
    combo.SetMonth(2);
    EXPECT_EQ(combo.Month(), 1);
    EXPECT_EQ(combo.MonthCombo()->GetItemIndex(), 1);
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040105);
    combo.SetDay(6);
    EXPECT_EQ(combo.Day(), 5);
    combo.SetYear(2005);
    EXPECT_EQ(combo.Year(), 2004);
    EXPECT_EQ(combo.YearEdit()->text(), QStringLiteral("2004"));
    EXPECT_TRUE(changes.isEmpty());
    combo.SetDay(4);
    EXPECT_EQ(changes, QList<double>{3040104});
}

TEST_F(DateCombo, AWholeDateGoesInAtOnce)
{
    combo.SetAllowFutureDates(false);
    set(2003, 12, 15);
    changes.clear();
    // Year first would make 15 December 2004, in the future, and be undone.
    combo.SetFMDate(3040103.1405);
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040103);
    // All three parts arrive as a single event, and the time after the point is dropped.
    EXPECT_EQ(changes, QList<double>{3040103});

    combo.SetFMDate(30401); // not seven digits: ignored
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040103);
    combo.SetFMDate(3040231); // February 2004 is after today: undone
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040103);
    combo.SetAllowFutureDates(true);
    // With future dates allowed the month is accepted, but day 31 does not exist in it and becomes
    // 0 rather than 29.
    combo.SetFMDate(3040231); // no 31 February: no day
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040200);
    combo.SetFMDate(0);
    EXPECT_EQ(combo.Year(), 0);
    EXPECT_EQ(combo.Month(), 0);
}

TEST_F(DateCombo, PartsSwitchedOff)
{
    set(2004, 5, 6);
    const int fullWidth = combo.width();
    // A part switched off has no control, so its accessor returns null and its value counts as 0.
    combo.SetIncludeDay(false);
    EXPECT_EQ(combo.DayCombo(), nullptr);
    EXPECT_EQ(combo.Day(), 0);
    EXPECT_LT(combo.width(), fullWidth);
    combo.SetIncludeMonth(false);
    EXPECT_EQ(combo.MonthCombo(), nullptr);
    EXPECT_EQ(combo.Month(), 0);
    combo.SetIncludeDay(true); // refused without a month
    EXPECT_FALSE(combo.IncludeDay());
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3040000);
    combo.SetIncludeBtn(false);
    EXPECT_EQ(combo.Button(), nullptr);
    // The month comes back before the day, since the day is refused without it.
    combo.SetIncludeMonth(true);
    combo.SetIncludeDay(true);
    combo.SetIncludeBtn(true);
    EXPECT_NE(combo.DayCombo(), nullptr);
    EXPECT_EQ(combo.width(), fullWidth);
}

TEST_F(DateCombo, TypingTheYearAndChoosingTheMonth)
{
    combo.show();
    combo.YearEdit()->setFocus();
    // Puts the caret in the middle of the blank mask to show that typing does not continue from
    // there.
    combo.YearEdit()->setCursorPosition(2);
    QTest::keyClick(combo.YearEdit(), Qt::Key_2); // starts at the left wherever the caret was
    EXPECT_EQ(combo.YearEdit()->displayText(), QStringLiteral("2   "));
    // An unfinished year counts as no year; the value follows once the fourth digit is in.
    EXPECT_EQ(combo.Year(), 0);
    QTest::keyClicks(combo.YearEdit(), QStringLiteral("003"));
    EXPECT_EQ(combo.Year(), 2003);
    EXPECT_EQ(combo.UpDownPosition(), 2003);

    QTest::keyClicks(combo.MonthCombo()->Edit(), QStringLiteral("Mar"));
    EXPECT_EQ(combo.Month(), 3);
    EXPECT_EQ(dayItems(), 32);
    QTest::keyClicks(combo.DayCombo()->Edit(), QStringLiteral("17"));
    EXPECT_EQ(combo.Day(), 17);
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3030317);
    // Only the last event is compared, because typing passes through intermediate values.
    EXPECT_EQ(changes.last(), 3030317);
}

// The dialog opens on the most exact date the parts allow, with missing ones taken as the first.
// The exception is the workstation's current year on its own, which opens on today instead of 1
// January.
TEST_F(DateCombo, TheButtonOpensADateOnlyDialog)
{
    const struct
    {
        const char *name;
        int year, month, day;
        QDate opens;
    } rows[] = {
        {"no year: the workstation's today", 0, 0, 0, QDate(2004, 1, 4)},
        {"this year only: today", 2004, 0, 0, QDate(2004, 1, 4)},
        {"another year only: its first day", 2002, 0, 0, QDate(2002, 1, 1)},
        {"a month: its first day", 2002, 6, 0, QDate(2002, 6, 1)},
        {"a whole date", 2002, 6, 9, QDate(2002, 6, 9)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the row in one step, so no part of the previous row takes part in the new date.
        combo.SetFMDate(TzvDateCombo::FMDateOf(row.year, row.month, row.day));
        const double before = combo.FMDate();
        prompts.onForm(QStringLiteral("zvfrmDtTm"), [&](QDialog &d) {
            auto &form = *qobject_cast<TzvfrmDtTm *>(&d);
            EXPECT_EQ(form.calSelect->selectedDate(), row.opens);
            EXPECT_FALSE(form.edtTime->isVisible());
            form.btnCancel->click();
        });
        combo.Button()->click();
        // Cancel must not fill in the missing parts from the date the dialog opened on.
        EXPECT_DOUBLE_EQ(combo.FMDate(), before);
    }
    prompts.onForm(QStringLiteral("zvfrmDtTm"), [](QDialog &d) {
        auto &form = *qobject_cast<TzvfrmDtTm *>(&d);
        form.calSelect->setSelectedDate(QDate(2001, 7, 20));
        form.btnOK->click();
    });
    changes.clear();
    combo.Button()->click();
    EXPECT_DOUBLE_EQ(combo.FMDate(), 3010720);
    EXPECT_EQ(combo.DateText(), QStringLiteral("Jul 20, 2001"));
    EXPECT_EQ(changes, QList<double>{3010720});
}

TEST_F(DateCombo, TheYearComesFirstInTheTabOrder)
{
    QWidget form;
    // Qt's default tab order follows creation, so the edit is created before the combo to make Tab
    // lead into it.
    auto *before = new QLineEdit(&form);
    auto *inForm = new TzvDateCombo(&form);
    form.show();
    // Focus is only given to widgets of the active window, so the form is made active before the
    // key is sent.
    QApplication::setActiveWindow(&form);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inForm->YearEdit());
}

TEST_F(DateCombo, TemplateFieldIsCompact)
{
    const int normal = combo.height();
    combo.SetTemplateField(true);
    EXPECT_EQ(combo.height(), normal - 8);
    EXPECT_FALSE(combo.YearEdit()->hasFrame());
    EXPECT_TRUE(combo.MonthCombo()->TemplateField());
    combo.SetTemplateField(false);
    EXPECT_EQ(combo.height(), normal);
}
