/*
 * Opens the date-time dialog from the date box and checks what it leaves in the box and in the
 * event log. A test that expects the dialog first queues a script with onCalendar; the script runs
 * when the dialog comes up and ends it with OK or Cancel. An empty prompts.unused() afterwards
 * shows that the queued script really ran. Tests that expect no dialog queue none and look at the
 * prompts shown instead.
 */
#include "DateControlFixture.h"

#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvfrmDtTm.h"

#include <QAccessible>
#include <QTest>

#include <functional>

namespace {

// The "..." button: the real date service, created by class name, its dialog scripted.
class tavZvDatCalendar : public DateControlFixture
{
protected:
    void SetUp() override
    {
        // The base set-up starts with zv::ReleaseAll(), so the server time is set after it. It
        // falls on the same day as the fixture's clock: today is 15 January 2024 whichever of the
        // two is read.
        DateControlFixture::SetUp();
        fakeHost.session()->setServerNow(
            zv::TDateTime::fromDate(QDate(2024, 1, 15), QTime(9, 30)).value());
    }
    void TearDown() override
    {
        // Puts back what AMissingServiceChangesNothing revokes. It runs after each test, also
        // after one that failed half way, so the next test finds the service registered.
        zv::testkit::registerDateService();
        DateControlFixture::TearDown();
    }

    // Picks date (and time, when given) in the next date-time dialog; empty date: Cancel.
    void onCalendar(QDate date, const QString &time = {}, std::function<void(zv::TzvfrmDtTm &)> check = {})
    {
        // Captures by copy: the script runs after onCalendar has returned, when its parameters are
        // gone.
        prompts.onForm(QStringLiteral("zvfrmDtTm"), [=](QDialog &dialog) {
            auto &form = *qobject_cast<zv::TzvfrmDtTm *>(&dialog);
            // Runs before anything is picked, so the check sees the dialog as it opened.
            if (check)
                check(form);
            if (!date.isValid()) {
                form.btnCancel->click();
                return;
            }
            form.calSelect->setSelectedDate(date);
            if (!time.isEmpty())
                form.edtTime->setText(time);
            form.btnOK->click();
        });
    }

    // Built with the fixture object, so its session exists by the time SetUp sets the server time.
    zv::testkit::FakeHost fakeHost;
};

} // namespace

TEST_F(tavZvDatCalendar, OkRaisesNewDateEnteredTwiceAndWritesTheDate)
{
    date->control->SetValue(QStringLiteral("01/05/2024"));
    // SetValue logs events of its own; from here on the log holds only what the dialog causes.
    events.clear();
    onCalendar(QDate(2024, 1, 10), {}, [](zv::TzvfrmDtTm &form) {
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2024, 1, 5)) << "opens on the box's date";
        EXPECT_TRUE(form.edtTime->isHidden()) << "DateOnly";
        EXPECT_TRUE(form.calSelect->AllowFutureDates());
    });
    date->cmdDate->click();
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/10/2024"));
    // The first while the box still shows the old text, the second from writing the new one.
    EXPECT_EQ(newDates(), (QStringList{"NewDateEntered 01/05/2024", "NewDateEntered 01/10/2024"}));
    // The caret ends at the start of the box, whereas a date completed while typing leaves it at
    // the end.
    EXPECT_EQ(date->txtDate->cursorPosition(), 0);
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(tavZvDatCalendar, OpensOnTodayWithATimeWhenOneIsRequired)
{
    // Requiring a time also turns DateOnly off, which is why the dialog shows its time field
    // without a call to SetDateOnly.
    date->control->SetRequireTime(true);
    date->control->SetPastOnly(true);
    // 12 January lies before the clock's 15 January, so PastOnly lets it through. The time is
    // typed as 14:05 and comes back in the box's form, 2:05 PM.
    onCalendar(QDate(2024, 1, 12), QStringLiteral("14:05"), [](zv::TzvfrmDtTm &form) {
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2024, 1, 15)) << "an empty box opens on today";
        EXPECT_FALSE(form.edtTime->isHidden());
        EXPECT_FALSE(form.calSelect->AllowFutureDates()) << "PastOnly";
    });
    date->cmdDate->click();
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/12/2024 2:05 PM"));
    EXPECT_TRUE(date->control->HasTime());
}

TEST_F(tavZvDatCalendar, CancelChangesNothing)
{
    date->control->SetValue(QStringLiteral("01/05/2024"));
    events.clear();
    // An invalid date makes the script press Cancel.
    onCalendar(QDate());
    date->cmdDate->click();
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(tavZvDatCalendar, AMissingServiceChangesNothing)
{
    zv::testkit::revokeDateService();
    date->control->SetValue(QStringLiteral("01/05/2024"));
    events.clear();
    date->cmdDate->click();
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(prompts.shown().isEmpty()) << "no dialog and no box";
}

TEST_F(tavZvDatCalendar, ARefusedTextOpensNoCalendar)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetValue(QStringLiteral("01/05/2024"));
    // Set on the line edit itself, past SetValue, so the refused text is still in the box when the
    // button is clicked. The click checks it first and brings back the last accepted date.
    date->txtDate->setText(QStringLiteral("02/30/2024"));
    date->cmdDate->click();
    EXPECT_EQ(boxes(), QStringList{invalidDate()});
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    for (const auto &shown : prompts.shown())
        EXPECT_NE(shown.kind, QStringLiteral("form"));
}

// The date box is one Tab stop: the keyboard opens the calendar from the box, as a combo box
// opens its list, and a screen reader has the same as an action of the box, told with its keys.
TEST_F(tavZvDatCalendar, AltDownOrF4InTheBoxOrTheBoxsActionOpensItAndTheButtonIsNoStop)
{
    EXPECT_EQ(date->cmdDate->focusPolicy(), Qt::NoFocus);
    struct Row
    {
        const char *name;
        std::function<void()> open;
        // Differs from row to row, so the text found afterwards can only come from that row's own
        // dialog.
        int day;
    } rows[] = {
        {"Alt+Down", [&] { QTest::keyClick(date->txtDate, Qt::Key_Down, Qt::AltModifier); }, 10},
        {"F4", [&] { QTest::keyClick(date->txtDate, Qt::Key_F4); }, 11},
        {"the action", [&] {
             QAccessibleInterface *box = QAccessible::queryAccessibleInterface(date->txtDate);
             // A failed ASSERT leaves only this lambda. The loop goes on, and the row's text check
             // then fails as well.
             ASSERT_TRUE(box && box->actionInterface());
             const QString open = QAccessibleActionInterface::showMenuAction();
             EXPECT_EQ(box->actionInterface()->keyBindingsForAction(open).value(0), QStringLiteral("Alt+Down"));
             box->actionInterface()->doAction(open);
         }, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        date->control->SetValue(QStringLiteral("01/05/2024"));
        onCalendar(QDate(2024, 1, row.day));
        row.open();
        EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/%1/2024").arg(row.day));
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
    // Down alone still steps the field under the caret.
    date->txtDate->setCursorPosition(4);
    // The last row left 01/12/2024 in the box, and caret 4 stands in the day, so 12 becomes 11.
    QTest::keyClick(date->txtDate, Qt::Key_Down);
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/11/2024"));
}
