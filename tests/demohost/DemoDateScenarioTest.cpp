/*
 * Enters dates by keyboard in three places and checks what becomes of them: a date box on its own,
 * the date service's range form, and the date control hosted by its ProgID. The first two are
 * compared as FileMan numbers, built by fileManDay from the demo server's today; the third is
 * compared by its text. Answers to message boxes and forms are registered with prompts before the
 * key press or call that brings them up.
 */
#include "DemoScenario.h"

#include "common/components/DateClassIds.h"
#include "common/components/IzvDates.h"
#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvDateBox.h"
#include "controls/dates/TzvfrmDateRange.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "platform/com/ClassRegistry.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zv;

namespace {

// The FileMan day of a date as the demo server writes it.
double fileManDay(QDate date)
{
    // Years count from 1700, so 5 January 2024 is 324 * 10000 + 1 * 100 + 5 = 3240105. A time of
    // day is added as a fraction by the callers.
    return (date.year() - 1700) * 10000 + date.month() * 100 + date.day();
}

// typeInto is static so that the form handlers below, lambdas that capture nothing, can call it as
// well.
class DemoDateScenario : public DemoScenario
{
protected:
    // Types text into an emptied box, as a user does.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // Real key events, one per character, let the box react to each keystroke as it would for
        // a user, which setText would not do.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(DemoDateScenario, ADateBoxReadsTypedDatesOnTheDemoServer)
{
    TzvDateBox box(window.get());
    box.show();
    const QDate today = zv::testkit::demo::today();

    typeInto(&box, QStringLiteral("T+3"));
    EXPECT_DOUBLE_EQ(box.FMDateTime(), fileManDay(today.addDays(3)));
    typeInto(&box, QStringLiteral("t-1@14:00"));
    // The time follows the decimal point as hours and minutes: 14:00 adds 0.14, not a fraction of
    // a day.
    EXPECT_DOUBLE_EQ(box.FMDateTime(), fileManDay(today.addDays(-1)) + 0.14);
    QString relative;
    box.GetRelativeTime(relative);
    EXPECT_EQ(relative, QStringLiteral("T-1@14:00"));

    typeInto(&box, QStringLiteral("NOW"));
    const double now = box.FMDateTime();
    // The whole part is the day, so dropping the fraction leaves today.
    EXPECT_EQ(std::floor(now), fileManDay(today));
    EXPECT_GT(now, fileManDay(today)); // with the time of day
    QString message;
    box.Validate(message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    typeInto(&box, QStringLiteral("13/45/2024"));
    box.Validate(message);
    EXPECT_EQ(message, QStringLiteral("Invalid Date/Time"));
    // Text that is no date leaves a value of zero or below, never the last good date.
    EXPECT_LE(box.FMDateTime(), 0);
    EXPECT_FALSE(box.IsValid());
    // Shows that typed text is read by the server; it is a lower bound, not an exact count.
    EXPECT_GE(calls(QStringLiteral("XANQMRPC STRTODAT")), 5);
}

TEST_F(DemoDateScenario, TheDateServicesRangeFormRefusesAnImpossibleDateAndTakesRelativeOnes)
{
    auto service = com::ClassRegistry::instance().create<IzvDates>(dateids::zvDatesProgId());
    ASSERT_TRUE(service);
    const QDate today = zv::testkit::demo::today();
    // DateRange2 returns after the form is closed, so both the refusal's answer and the form's
    // handler must be in place before it is called. The refusal comes up while the handler is
    // still running, at its first press of OK.
    prompts.answer(ui::IDOK, QStringLiteral("Invalid Date/Time"), QStringLiteral("Start Date Error"));
    prompts.onForm(QStringLiteral("zvfrmDateRange"), [](QDialog &dialog) {
        auto &form = static_cast<TzvfrmDateRange &>(dialog);
        typeInto(form.dtStart, QStringLiteral("13/45/2024"));
        typeInto(form.dtStop, QStringLiteral("T+3"));
        QTest::keyClick(form.btnOK, Qt::Key_Space);
        ASSERT_TRUE(form.isVisible()) << "an impossible start date stays to be mended";
        typeInto(form.dtStart, QStringLiteral("T-1@14:00"));
        QTest::keyClick(form.btnOK, Qt::Key_Space);
    });
    DateStruct2 range;
    range.Instruction = QStringLiteral("Visits between:");
    // The stop date T+3 lies in the future.
    range.AllowFutureDates = true;
    ASSERT_TRUE(service->DateRange2(range));
    // Fixed notation keeps all seven digits, where the default would round to an exponent form.
    // Were today 10 January 2024, the two results would be "3240109.14" and "3240113".
    EXPECT_EQ(range.Date1FM, QString::number(fileManDay(today.addDays(-1)), 'f', 0) + QStringLiteral(".14"));
    EXPECT_EQ(range.Date2FM, QString::number(fileManDay(today.addDays(3)), 'f', 0));
}

TEST_F(DemoDateScenario, TheDateControlIsHostedByItsProgIdAndTakesADateTypedOrPicked)
{
    ASSERT_TRUE(show(QStringLiteral("tavZvDate.tavZvDat")));
    auto *text = find<QLineEdit>(QStringLiteral("txtDate"));
    auto *calendar = find<QPushButton>(QStringLiteral("cmdDate"));
    ASSERT_TRUE(text && calendar);

    typeInto(text, QStringLiteral("1/5/2024"));
    // The zeros are filled in while typing, before Return is pressed.
    EXPECT_EQ(text->text(), QStringLiteral("01/05/2024"));
    // Letters stay, to be refused as no date (other signs are dropped); a day that does not
    // exist is refused too, and the last date accepted comes back.
    QTest::keyClick(text, Qt::Key_Return);
    // No Return follows this text, and the next typeInto empties the box, so the one refusal
    // answered below belongs to 13/45/2024.
    typeInto(text, QStringLiteral("T+3"));
    EXPECT_EQ(text->text(), QStringLiteral("T3"));
    prompts.answer(ui::IDOK, QStringLiteral("Date entered is invalid"), QStringLiteral("Invalid Date"));
    typeInto(text, QStringLiteral("13/45/2024"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->text(), QStringLiteral("01/05/2024"));

    // The calendar is the date service's, opened on the box's date.
    prompts.onForm(QStringLiteral("zvfrmDtTm"), [](QDialog &dialog) {
        auto &form = static_cast<TzvfrmDtTm &>(dialog);
        // The text is month first: 01/05/2024 opens the calendar on 5 January, and picking the 9th
        // gives 01/09/2024.
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2024, 1, 5));
        form.calSelect->setSelectedDate(QDate(2024, 1, 9));
        QTest::keyClick(form.btnOK, Qt::Key_Space);
    });
    QTest::keyClick(calendar, Qt::Key_Space);
    EXPECT_EQ(text->text(), QStringLiteral("01/09/2024"));
}
