/*
 * Tests the object that asks the user for a start and a stop date in a modal form. Each end is
 * held as a text together with a date, and setting one from code replaces or clears the other.
 * Execute() shows the texts in two date boxes; OK validates and reads them through the server, and
 * Cancel leaves the object as it was. The scripted replies have to be in place before OK, because
 * the boxes send their text as it stands.
 */
#include "controls/dates/TzvDateRangeDlg.h"

#include "controls/dates/TzvDateBox.h"
#include "controls/dates/TzvfrmDateRange.h"
#include "DateHostFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

class DateRange : public DateHostFixture
{
protected:
    void SetUp() override
    {
        DateHostFixture::SetUp();
        // Seven days before 5 January 2004 is 29 December 2003, written 303 for the year.
        serverReads(QStringLiteral("T-7"), QStringLiteral("3031229"));
        serverReads(QStringLiteral("T"), QStringLiteral("3040105"));
        // .093 is 09:30, as the number drops its trailing zero.
        serverReads(QStringLiteral("NOW"), QStringLiteral("3040105.093"));
        serverReads(QStringLiteral("T+1"), QStringLiteral("3040106"));
        serverReads(QStringLiteral("01-Jan-2004"), QStringLiteral("3040101"));
        serverReads(QStringLiteral("02-Jan-2004 14:05"), QStringLiteral("3040102.1405"));
    }

    // Registers the script and then runs the form, which executes the script while it is open. The
    // result is true when the form was confirmed with OK.
    bool run(std::function<void(TzvfrmDateRange &)> script)
    {
        prompts.onForm(QStringLiteral("zvfrmDateRange"),
                       [script](QDialog &d) { script(*qobject_cast<TzvfrmDateRange *>(&d)); });
        return range.Execute();
    }

    TzvDateRangeDlg range;
};

} // namespace

TEST_F(DateRange, Defaults)
{
    EXPECT_TRUE(range.AllowFutureDates());
    EXPECT_FALSE(range.DateOnly());
    EXPECT_FALSE(range.RequireTime());
    EXPECT_EQ(range.Instruction(), QStringLiteral("Enter a date range:"));
    EXPECT_EQ(range.LabelStart(), QStringLiteral("Begin Date"));
    EXPECT_EQ(range.LabelStop(), QStringLiteral("End Date"));
    EXPECT_EQ(range.Format(), QStringLiteral("dd-mmm-yyyy hh:nn"));
    EXPECT_EQ(range.FMDateStart(), 0);
    EXPECT_EQ(range.TextOfStart(), QString());
}

// A date set from code is formatted into the text. A text set from code has no date until the
// server has read it at OK, so the date goes back to 0.
TEST_F(DateRange, DatesBecomeTextsAndTextsClearDates)
{
    range.SetFMDateStart(3040102.1405);
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("02-Jan-2004 14:05"));
    // A date without time shows no "00:00", which the server could read as the day before.
    range.SetFMDateStop(3040105);
    EXPECT_EQ(range.TextOfStop(), QStringLiteral("05-Jan-2004"));
    range.SetTextOfStart(QStringLiteral("T-7"));
    EXPECT_EQ(range.FMDateStart(), 0);
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("T-7"));
    range.SetFMDateStop(0);
    EXPECT_EQ(range.TextOfStop(), QString());
}

TEST_F(DateRange, DateOnlyAndRequireTimeMoveTheFormat)
{
    range.SetFMDateStart(3040102.1405);
    range.SetTextOfStop(QStringLiteral("T"));
    range.SetDateOnly(true);
    EXPECT_EQ(range.Format(), QStringLiteral("dd-mmm-yyyy"));
    // The time is cut from the stored date itself, not just hidden by the format, so switching the
    // option back would not restore 14:05.
    EXPECT_DOUBLE_EQ(range.FMDateStart(), 3040102);
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("02-Jan-2004"));
    EXPECT_EQ(range.TextOfStop(), QStringLiteral("T")); // a text without a date is kept

    range.SetRequireTime(true);
    EXPECT_FALSE(range.DateOnly());
    EXPECT_EQ(range.Format(), QStringLiteral("dd-mmm-yyyy hh:nn"));
    range.SetDateOnly(true);
    EXPECT_FALSE(range.RequireTime());

    // A format chosen by the caller is kept whichever option is set afterwards.
    range.SetFormat(QStringLiteral("mm/dd/yyyy"));
    range.SetRequireTime(true);
    EXPECT_EQ(range.Format(), QStringLiteral("mm/dd/yyyy")); // only the default formats move
}

TEST_F(DateRange, TheFormShowsTheRangeAndOKReadsItBack)
{
    range.SetInstruction(QStringLiteral("Visits between:"));
    range.SetLabelStart(QStringLiteral("From"));
    range.SetFMDateStart(3040102.1405);
    range.SetTextOfStop(QStringLiteral("T"));
    range.SetAllowFutureDates(false);
    EXPECT_TRUE(run([](TzvfrmDateRange &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Date Range"));
        EXPECT_EQ(form.lblInstruct->text(), QStringLiteral("Visits between:"));
        EXPECT_EQ(form.lblStart->text(), QStringLiteral("From"));
        EXPECT_EQ(form.lblStop->text(), QStringLiteral("End Date"));
        EXPECT_EQ(form.dtStart->text(), QStringLiteral("02-Jan-2004 14:05"));
        EXPECT_EQ(form.dtStop->text(), QStringLiteral("T"));
        EXPECT_FALSE(form.dtStart->AllowFutureDates());
        // Only the start is edited, so the stop text has to come back from OK just as it went in.
        form.dtStart->setText(QStringLiteral("T-7"));
        form.btnOK->click();
    }));
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("T-7"));
    EXPECT_EQ(range.TextOfStop(), QStringLiteral("T"));
    // After OK both forms stand side by side: the text as typed and the date the server gave for
    // it.
    EXPECT_DOUBLE_EQ(range.FMDateStart(), 3031229);
    EXPECT_DOUBLE_EQ(range.FMDateStop(), 3040105);
    EXPECT_EQ(range.RelativeStart(), QStringLiteral("T-7"));
    EXPECT_EQ(range.RelativeStop(), QStringLiteral("T"));
    // Each box: validated, read and made relative, each time with the text as typed.
    EXPECT_EQ(parsedTexts(), QStringList({QStringLiteral("T-7"), QStringLiteral("T"), QStringLiteral("T-7"),
                                          QStringLiteral("T"), QStringLiteral("T-7"), QStringLiteral("T")}));
}

TEST_F(DateRange, ADateOnlyRangeShowsDatesOnly)
{
    range.SetFMDateStart(3040101);
    range.SetFMDateStop(3040102.1405);
    range.SetDateOnly(true);
    // Date only has cut the stop date to 3040102, so the form shows and sends a text without a
    // time, which needs a reply of its own.
    serverReads(QStringLiteral("02-Jan-2004"), QStringLiteral("3040102"));
    EXPECT_TRUE(run([](TzvfrmDateRange &form) {
        EXPECT_EQ(form.dtStart->text(), QStringLiteral("01-Jan-2004"));
        EXPECT_EQ(form.dtStop->text(), QStringLiteral("02-Jan-2004"));
        EXPECT_TRUE(form.dtStart->DateOnly());
        form.btnOK->click();
    }));
    EXPECT_DOUBLE_EQ(range.FMDateStart(), 3040101);
    EXPECT_DOUBLE_EQ(range.FMDateStop(), 3040102);
}

// The start box is checked before the stop box, and checking ends at the first fault. With "junk"
// in both, only the start is reported, while "T-7" passes and leaves the error to the future
// "T+1".
TEST_F(DateRange, TheFirstInvalidBoxIsNamedAndTheFormStaysOpen)
{
    const struct
    {
        const char *start;
        const char *stop;
        bool requireTime;
        const char *message;
        const char *caption;
    } rows[] = {
        {"junk", "junk", false, "Invalid Date/Time", "Start Date Error"},
        {"T", "junk", false, "Invalid Date/Time", "Stop Date Error"},
        {"T", "T", true, "Time Required", "Start Date Error"},
        {"T-7", "T+1", false, "Future Dates not Allowed", "Stop Date Error"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        // A separate object per row keeps the options and texts of one case away from the next.
        TzvDateRangeDlg dialog;
        dialog.SetAllowFutureDates(false);
        dialog.SetRequireTime(row.requireTime);
        dialog.SetTextOfStart(QString::fromLatin1(row.start));
        dialog.SetTextOfStop(QString::fromLatin1(row.stop));
        // Emptied so that the two entries counted below are this row's form, at index 0, and its
        // message, at index 1.
        prompts.clearShown();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.message), QString::fromLatin1(row.caption));
        prompts.onForm(QStringLiteral("zvfrmDateRange"), [](QDialog &d) {
            auto &form = *qobject_cast<TzvfrmDateRange *>(&d);
            form.btnOK->click();
            // OK has already been handled here, so a visible form shows that the error did not
            // close it.
            EXPECT_TRUE(form.isVisible());
            form.btnCancel->click();
        });
        EXPECT_FALSE(dialog.Execute());
        ASSERT_EQ(prompts.shown().size(), 2);
        EXPECT_EQ(prompts.shown().at(1).caption, QString::fromLatin1(row.caption));
        // The mask picks the icon bits out of the message box flags, leaving buttons and other
        // options aside.
        EXPECT_EQ(prompts.shown().at(1).flags & 0xF0, unsigned(ui::MB_ICONERROR));
        EXPECT_EQ(dialog.TextOfStart(), QString::fromLatin1(row.start));
        // Nothing left over means that the prepared message and the form script were both used.
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
}

TEST_F(DateRange, EmptyBoxesConfirmAnEmptyRange)
{
    // Gives the range a date first, so the zeros below show that confirming an empty box removes
    // what was there.
    range.SetFMDateStart(3040101);
    EXPECT_TRUE(run([](TzvfrmDateRange &form) {
        form.dtStart->clear();
        form.btnOK->click();
    }));
    EXPECT_EQ(range.FMDateStart(), 0);
    EXPECT_EQ(range.FMDateStop(), 0);
    EXPECT_EQ(range.TextOfStart(), QString());
    EXPECT_EQ(range.RelativeStart(), QString());
    EXPECT_EQ(range.RelativeStop(), QString());
    EXPECT_TRUE(parsedTexts().isEmpty());
}

TEST_F(DateRange, CancelLeavesEverythingAsItWas)
{
    range.SetFMDateStart(3040101);
    range.SetTextOfStop(QStringLiteral("T"));
    EXPECT_FALSE(run([](TzvfrmDateRange &form) {
        form.dtStart->setText(QStringLiteral("T-7"));
        form.dtStop->clear();
        form.btnCancel->click();
    }));
    // Closing the window counts as Cancel.
    EXPECT_FALSE(run([](TzvfrmDateRange &form) { form.close(); }));
    EXPECT_DOUBLE_EQ(range.FMDateStart(), 3040101);
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("01-Jan-2004"));
    EXPECT_EQ(range.TextOfStop(), QStringLiteral("T"));
    // The relative texts are filled only by OK, so they are still empty after two cancelled runs.
    EXPECT_EQ(range.RelativeStart(), QString());
    EXPECT_EQ(range.Form(), nullptr);
}

TEST_F(DateRange, WithoutAConnectionOnlyEmptyBoxesConfirm)
{
    disconnect();
    // The stored date does not help: the box holds it as text, and reading that back needs the
    // connection.
    range.SetFMDateStart(3040101);
    prompts.answer(ui::IDOK, QStringLiteral("Invalid Date/Time"), QStringLiteral("Start Date Error"));
    EXPECT_FALSE(run([](TzvfrmDateRange &form) {
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible());
        form.btnCancel->click();
    }));
    EXPECT_TRUE(parsedTexts().isEmpty());
}

TEST_F(DateRange, KeyboardOnly)
{
    EXPECT_TRUE(run([](TzvfrmDateRange &form) {
        form.dtStart->setFocus();
        QTest::keyClicks(form.dtStart, QStringLiteral("T-7"));
        QTest::keyClick(form.dtStart, Qt::Key_Tab);
        // Typing goes to whichever widget Tab reached, and the next check shows that it is the
        // stop box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NOW"));
        EXPECT_EQ(form.dtStop->text(), QStringLiteral("NOW"));
        // Return in the box confirms the form without the OK button being clicked.
        QTest::keyClick(form.dtStop, Qt::Key_Return);
    }));
    EXPECT_DOUBLE_EQ(range.FMDateStart(), 3031229);
    EXPECT_EQ(range.RelativeStop(), QStringLiteral("NOW"));
}

TEST_F(DateRange, AFailedServerCallAtOKKeepsTheFormAndTheEntries)
{
    range.SetTextOfStart(QStringLiteral("T-7"));
    prompts.answer(ui::IDOK, QStringLiteral("The connection to the server was lost"));
    EXPECT_FALSE(run([this](TzvfrmDateRange &form) {
        // The failure is armed while the form is already open, so it strikes the call made by OK
        // and not one made while opening.
        host.session()->failNext(QStringLiteral("RPCStr"), QStringLiteral("The connection to the server was lost"));
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.dtStart->text(), QStringLiteral("T-7"));
        form.btnCancel->click();
    }));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(range.TextOfStart(), QStringLiteral("T-7"));
    // The failed read must not leave a date behind, while the text stays as it was set.
    EXPECT_EQ(range.FMDateStart(), 0);
}
