/*
 * Tests the date service through its public interface: conversions between date formats, the
 * date-time form and the date-range form. A form opens and closes inside the service call, so each
 * form test first queues a script that fills it and clicks a button, then makes the call and
 * checks the TDateTime or record it passed in. Typed texts are read by the fake server, so a test
 * has to state beforehand how each text reads. The last test replaces that table with a server
 * that fails midway, and expects an exception with the caller's values untouched.
 */
#include "common/components/DateClassIds.h"
#include "common/components/IzvDates.h"
#include "common/session/zvInit.h"
#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvDateBox.h"
#include "controls/dates/TzvfrmDateRange.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "platform/com/ClassRegistry.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Leaving out the time passes a null QTime, which is how these tests write a date with no time of
// day. A date-only pick that began at 10:00 on 20 December must therefore equal dateOf(2003, 12,
// 20).
TDateTime dateOf(int y, int m, int d, QTime time = QTime())
{
    return TDateTime::fromDate(QDate(y, m, d), time);
}

// The service as a client makes it, by class name, on a host whose server reads typed dates
// from a table; the server's day is 5 January 2004.
class zvDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseAll();
        // Registration has to come before the create call below, which finds the class by its
        // ProgID.
        testkit::registerDateService();
        // The server stands at 9:30 and the local fake clock at 8:00, but both on the same day, so
        // a result that depends only on the day, such as an age, is the same by either clock.
        host.session()->setServerNow(dateOf(2004, 1, 5, QTime(9, 30)).value());
        // The table is looked up at the time of the call, so readings added after SetUp still
        // count. Any other RPC, and any text without a reading, gets a failure instead of an empty
        // answer, so an unexpected call can't pass for a successful one.
        host.session()->setFallback([this](const testkit::FakeCall &call) {
            if (call.name != QLatin1String("XANQMRPC STRTODAT"))
                return testkit::FakeReply::failure(QStringLiteral("no such RPC: ") + call.name);
            const QString text = call.params.array()->at(0).toString();
            if (!m_readings.contains(text))
                return testkit::FakeReply::failure(QStringLiteral("The server cannot read ") + text);
            return testkit::FakeReply::text(m_readings.value(text));
        });
        service = com::ClassRegistry::instance().create<IzvDates>(dateids::zvDatesProgId());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use service
        // without checking it.
        ASSERT_TRUE(service);
    }
    void TearDown() override { ReleaseAll(); }

    void serverReads(const QString &text, const QString &fmDate) { m_readings.insert(text, fmDate); }
    void serverForgets(const QString &text) { m_readings.remove(text); }

    // Runs script on the date-time form of the next DateSelect.
    void onDateForm(std::function<void(TzvfrmDtTm &)> script)
    {
        // Must be called before the service call that opens the form. The cast result is
        // dereferenced at once, so the form answering to this name has to be a TzvfrmDtTm. Each
        // script ends by clicking OK or Cancel, which lets the service call return.
        prompts.onForm(QStringLiteral("zvfrmDtTm"), [script](QDialog &d) { script(*qobject_cast<TzvfrmDtTm *>(&d)); });
    }
    void onRangeForm(std::function<void(TzvfrmDateRange &)> script)
    {
        prompts.onForm(QStringLiteral("zvfrmDateRange"),
                       [script](QDialog &d) { script(*qobject_cast<TzvfrmDateRange *>(&d)); });
    }
    // The range form answered with two typed dates and OK.
    void chooseRange(const QString &start, const QString &stop)
    {
        // The texts are captured by value because the script runs later, inside the service call,
        // when the caller's temporary strings are already gone.
        onRangeForm([start, stop](TzvfrmDateRange &form) {
            form.dtStart->setText(start);
            form.dtStop->setText(stop);
            form.btnOK->click();
        });
    }

    testkit::FakeClock clock{QDateTime(QDate(2004, 1, 5), QTime(8, 0))};
    // Members are destroyed in reverse order, so the service, declared last of the public ones,
    // lets go of its object while the prompts, host and clock still exist.
    testkit::FakeHost host;
    testkit::ScriptedPrompts prompts;
    std::shared_ptr<IzvDates> service;

private:
    QHash<QString, QString> m_readings;
};

} // namespace

TEST_F(zvDates, EveryRequestMakesANewObject)
{
    // Asks by class id where SetUp asked by ProgID. Both objects are alive when compared, so
    // different pointers really mean different objects and not a reused address.
    auto other = com::ClassRegistry::instance().create<IzvDates>(dateids::zvDatesClass());
    ASSERT_TRUE(other);
    EXPECT_NE(other, service);
}

TEST_F(zvDates, ConvertsAsTheDateFunctions)
{
    // A FileMan date counts years from 1700 and puts the time after the point: 2024 - 1700 = 324,
    // so 15 January 2024 at 14:30:05 is 3240115.143005.
    const TDateTime withTime = dateOf(2024, 1, 15, QTime(14, 30, 5));
    EXPECT_EQ(service->DateToFMDateStr(withTime), QStringLiteral("3240115.143005"));
    EXPECT_DOUBLE_EQ(service->DateToFMDate(dateOf(2024, 1, 15)), 3240115);
    EXPECT_EQ(service->FMDateStrToDate(QStringLiteral("3240115.143005")), withTime);
    EXPECT_EQ(service->FMDateStrToDate(QStringLiteral("x")), NULLDATE);
    // As a number the time loses its trailing zero: .1430 and .143 are the same value, both
    // meaning 14:30.
    EXPECT_DOUBLE_EQ(service->FMDateStrToFMDate(QStringLiteral("3240115.1430")), 3240115.143);
    EXPECT_EQ(service->FMDateToDate(3240100), NULLDATE); // an imprecise date is no date-time
    EXPECT_EQ(service->FMDateToFMDateStr(0), QString());
    EXPECT_EQ(service->DefaultDateFormat(withTime), QStringLiteral("15-Jan-2024 14:30"));
    // On 5 January 2004 the birthday of 1 June has not come round yet, so the age is 2004 - 1989 -
    // 1 = 14. Subtracting the years alone would give 15.
    EXPECT_EQ(service->FormatAge(dateOf(1989, 6, 1)), QStringLiteral("14"));
    // The expected time is the clock time as written, 14:30, with no shift for the -0500 after it.
    EXPECT_EQ(service->HL7DateToDate(QStringLiteral("20240115143000-0500")), dateOf(2024, 1, 15, QTime(14, 30)));
    // The first number counts days, with day 1 being 1 January 1841, and the second counts seconds
    // since midnight: 3600 seconds is 01:00.
    EXPECT_EQ(service->HODateToDate(QStringLiteral("66854,3600")), dateOf(2024, 1, 15, QTime(1, 0)));
}

TEST_F(zvDates, DateSelect2OpensOnTheDateAndReturnsThePick)
{
    // The variable is both input and output: the form opens on 20 December, and after OK the call
    // has replaced it with the picked day joined to the typed time, 24 December at 14:05.
    TDateTime date = dateOf(2003, 12, 20);
    onDateForm([](TzvfrmDtTm &form) {
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2003, 12, 20));
        EXPECT_FALSE(form.calSelect->AllowFutureDates());
        form.calSelect->setSelectedDate(QDate(2003, 12, 24));
        form.edtTime->setText(QStringLiteral("14:05"));
        form.btnOK->click();
    });
    EXPECT_TRUE(service->DateSelect2(date, false, false, false));
    EXPECT_EQ(date, dateOf(2003, 12, 24, QTime(14, 5)));
}

TEST_F(zvDates, DateSelect2CancelledLeavesTheDate)
{
    TDateTime date = dateOf(2003, 12, 20, QTime(10, 0));
    onDateForm([](TzvfrmDtTm &form) {
        // The selection is moved before cancelling, so the test would notice a form that writes
        // each pick straight into the caller's date.
        form.calSelect->setSelectedDate(QDate(2003, 12, 24));
        form.btnCancel->click();
    });
    EXPECT_FALSE(service->DateSelect2(date, false, false, true));
    EXPECT_EQ(date, dateOf(2003, 12, 20, QTime(10, 0)));
}

TEST_F(zvDates, DateSelect2SetsDateOnlyLast)
{
    // Both asked for: date only wins, so no time is shown or required.
    TDateTime date = dateOf(2003, 12, 20, QTime(10, 0));
    onDateForm([](TzvfrmDtTm &form) {
        EXPECT_TRUE(form.edtTime->isHidden());
        form.btnOK->click();
    });
    EXPECT_TRUE(service->DateSelect2(date, true, true, true));
    // The 10:00 it came in with is gone as well: with date only, OK returns the bare day instead
    // of keeping the old time.
    EXPECT_EQ(date, dateOf(2003, 12, 20));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'\n').toStdString();

    // A time required alone is required.
    onDateForm([](TzvfrmDtTm &form) {
        // The script clicks OK with the time cleared, which must leave the form open, and then
        // needs Cancel to close it. That Cancel is why the call returns false.
        EXPECT_FALSE(form.edtTime->isHidden());
        form.edtTime->clear();
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible()) << "OK without a time";
        form.btnCancel->click();
    });
    // The answer is queued before the call because the message appears inside it, while the script
    // is still in its click on OK.
    prompts.answer(ui::IDOK, QStringLiteral("An entry for time is required."));
    EXPECT_FALSE(service->DateSelect2(date, false, true, true));
}

TEST_F(zvDates, DateSelectAllowsFutureDates)
{
    // Unlike DateSelect2, this call is given no flag about future dates, and the calendar must
    // allow them anyway.
    TDateTime date = dateOf(2004, 1, 5);
    onDateForm([](TzvfrmDtTm &form) {
        EXPECT_TRUE(form.calSelect->AllowFutureDates());
        form.btnCancel->click();
    });
    EXPECT_FALSE(service->DateSelect(date, true, false));
}

TEST_F(zvDates, DateRange2OrdersTheDatesAsAsked)
{
    // Seven days before the server's day, 5 January 2004, is 29 December 2003, so T-7 reads as
    // 3031229 and T as 3040105.
    serverReads(QStringLiteral("T-7"), QStringLiteral("3031229"));
    serverReads(QStringLiteral("T"), QStringLiteral("3040105"));
    struct Row
    {
        const char *name;
        // The rule the returned pair must satisfy. With Date1LTEDate2, a typed start of T and stop
        // of T-7 come back exchanged as 3031229 and 3040105; None returns them as typed, even with
        // the start later.
        DateRangeLogic logic;
        const char *start;
        const char *stop;
        QString date1FM;
        QString date2FM;
    } rows[] = {
        {"none keeps a late start", DateRangeLogic::None, "T", "T-7", "3040105", "3031229"},
        {"start after stop is exchanged", DateRangeLogic::Date1LTEDate2, "T", "T-7", "3031229", "3040105"},
        {"start before stop stays", DateRangeLogic::Date1LTEDate2, "T-7", "T", "3031229", "3040105"},
        {"stop after start is exchanged", DateRangeLogic::Date2LTEDate1, "T-7", "T", "3040105", "3031229"},
        {"stop before start stays", DateRangeLogic::Date2LTEDate1, "T", "T-7", "3040105", "3031229"},
        {"equal dates are never exchanged", DateRangeLogic::Date2LTEDate1, "T", "T", "3040105", "3040105"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new record for each row, so no date or flag from the previous row can make this one
        // pass.
        DateStruct2 rec;
        rec.DateOnly = true;
        rec.Instruction = QStringLiteral("Clinic visits between:");
        chooseRange(QString::fromLatin1(row.start), QString::fromLatin1(row.stop));
        ASSERT_TRUE(service->DateRange2(rec, row.logic));
        EXPECT_EQ(rec.Date1FM, row.date1FM);
        EXPECT_EQ(rec.Date2FM, row.date2FM);
        // An exchange has to move each date together with its FileMan text. Swapping only the
        // texts would pass the two checks above and fail here.
        EXPECT_EQ(rec.Date1, FMDateStrToDate(row.date1FM)) << "each date with its FileMan text";
        EXPECT_EQ(rec.Date2, FMDateStrToDate(row.date2FM));
        EXPECT_EQ(rec.Instruction, QStringLiteral("Clinic visits between:")) << "texts and flags stay";
        EXPECT_TRUE(rec.DateOnly);
    }
}

TEST_F(zvDates, DateRange2GivesTheDialogTheRecordsTextsAndDates)
{
    DateStruct2 rec;
    // With this flag the dialog's starting dates come from the FileMan texts. Date1 is
    // deliberately set to a different day, so the form showing 29-Dec-2003 proves which field was
    // read.
    rec.UseFMDateStr = true;
    rec.Date1FM = QStringLiteral("3031229");
    rec.Date2FM = QStringLiteral("3040102.1405");
    rec.Date1 = dateOf(1999, 1, 1); // not read while UseFMDateStr is set
    rec.Date1Label = QStringLiteral("From");
    rec.AllowFutureDates = false;
    onRangeForm([](TzvfrmDateRange &form) {
        EXPECT_EQ(form.lblInstruct->text(), QStringLiteral("Enter a date range:")) << "empty keeps the dialog's own";
        EXPECT_EQ(form.lblStart->text(), QStringLiteral("From"));
        // Date2Label was left empty, so the dialog's own label remains, while Date1Label replaces
        // the other one.
        EXPECT_EQ(form.lblStop->text(), QStringLiteral("End Date"));
        EXPECT_EQ(form.dtStart->text(), QStringLiteral("29-Dec-2003"));
        EXPECT_EQ(form.dtStop->text(), QStringLiteral("02-Jan-2004 14:05"));
        EXPECT_FALSE(form.dtStart->AllowFutureDates());
        form.btnCancel->click();
    });
    EXPECT_FALSE(service->DateRange2(rec, DateRangeLogic::Date1LTEDate2));
    EXPECT_EQ(rec.Date1FM, QStringLiteral("3031229")) << "cancelled, the record stays";
    EXPECT_EQ(rec.Date1, dateOf(1999, 1, 1));
}

TEST_F(zvDates, DateRangeAllowsFutureDatesAndCopiesTheRecordBack)
{
    serverReads(QStringLiteral("T-7"), QStringLiteral("3031229"));
    serverReads(QStringLiteral("T+1"), QStringLiteral("3040106"));
    DateStruct rec;
    rec.Date1 = dateOf(2003, 12, 1);
    // No FileMan texts are set here, so the dialog has to open on Date1 and Date2 themselves,
    // shown without a time because of DateOnly.
    rec.Date2 = dateOf(2003, 12, 2);
    rec.DateOnly = true;
    rec.Date2Label = QStringLiteral("Until");
    onRangeForm([](TzvfrmDateRange &form) {
        EXPECT_TRUE(form.dtStart->AllowFutureDates());
        EXPECT_EQ(form.dtStart->text(), QStringLiteral("01-Dec-2003"));
        EXPECT_EQ(form.lblStop->text(), QStringLiteral("Until"));
        // Typed in the wrong order on purpose: T+1 is 6 January and T-7 is 29 December, so
        // Date1LTEDate2 must exchange them before the record is filled.
        form.dtStart->setText(QStringLiteral("T+1"));
        form.dtStop->setText(QStringLiteral("T-7"));
        form.btnOK->click();
    });
    ASSERT_TRUE(service->DateRange(rec, DateRangeLogic::Date1LTEDate2));
    EXPECT_EQ(rec.Date1FM, QStringLiteral("3031229"));
    EXPECT_EQ(rec.Date2FM, QStringLiteral("3040106"));
    EXPECT_EQ(rec.Date2, dateOf(2004, 1, 6));
    EXPECT_EQ(rec.Date2Label, QStringLiteral("Until"));
    EXPECT_TRUE(rec.DateOnly);
}

TEST_F(zvDates, AFailureInsideIsAComErrorNeverABox)
{
    // The OK button's check reads both texts; the server is gone when the dialog takes them.
    int reads = 0;
    // Replaces the table from SetUp. The first two reads succeed, so OK accepts both texts and the
    // form closes; the third read fails, after the user's part is over but before the record is
    // written.
    host.session()->setFallback([&reads](const testkit::FakeCall &call) {
        if (++reads > 2)
            return testkit::FakeReply::failure(QStringLiteral("Connection lost"));
        const bool today = call.params.array()->at(0).toString() == QLatin1String("T");
        return testkit::FakeReply::text(today ? QStringLiteral("3040105") : QStringLiteral("3031229"));
    });
    DateStruct2 rec;
    chooseRange(QStringLiteral("T-7"), QStringLiteral("T"));
    try {
        service->DateRange2(rec, DateRangeLogic::None);
        FAIL() << "no failure";
    } catch (const com::ComError &e) {
        // The server's own message has to reach the caller inside the exception, since no box
        // shows it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Connection lost"))) << e.message().toStdString();
    }
    EXPECT_TRUE(rec.Date1FM.isEmpty()) << "nothing written";

    // Without a host session the dialog cannot start.
    ReleaseAll();
    host.setSessionAvailable(false);
    // The starting value is checked again after the throw: a call that cannot open its form must
    // leave the caller's date alone.
    TDateTime date = dateOf(2004, 1, 1);
    EXPECT_THROW(service->DateSelect2(date, true, false, true), com::ComError);
    EXPECT_EQ(date, dateOf(2004, 1, 1));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'\n').toStdString();
}
