/*
 * Tests the date box, an edit field whose typed text, such as "T+1", is turned into a date by the
 * server. The fixture scripts the server's replies, and parsedTexts() shows which texts were sent,
 * so the tests can tell when the box asks and when it answers by itself. They cover validation,
 * the two opposed time options, relative texts and the dialog behind the button. A reply has to be
 * scripted before the box reads the text it belongs to.
 */
#include "controls/dates/TzvDateBox.h"

#include "common/utility/Utility.h"
#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "DateHostFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zv;

namespace {

class DateBox : public DateHostFixture
{
protected:
    void SetUp() override
    {
        DateHostFixture::SetUp();
        // Replies are numbers with the year counted from 1700, then month and day: 3040105 is 304
        // + 1700 = 2004, month 01, day 05. A time follows the point as hours and minutes, so .1405
        // is 14:05.
        serverReads(QStringLiteral("T"), QStringLiteral("3040105"));
        serverReads(QStringLiteral("T-1"), QStringLiteral("3040104"));
        serverReads(QStringLiteral("T@14:05"), QStringLiteral("3040105.1405"));
        serverReads(QStringLiteral("T+1"), QStringLiteral("3040106"));
        serverReads(QStringLiteral("T+1@14:05"), QStringLiteral("3040106.1405"));
        // A reply of zero is an answer without a date. The box has to treat it like a rejected
        // text.
        serverReads(QStringLiteral("ZERO"), QStringLiteral("0"));
    }

    // Opens the box's dialog and runs script on its form.
    void clickButton(std::function<void(TzvfrmDtTm &)> script)
    {
        // The script is registered before the click, because the dialog opens and closes within
        // it. The form name has to belong to a TzvfrmDtTm, as the cast result is used directly.
        prompts.onForm(QStringLiteral("zvfrmDtTm"), [script](QDialog &d) { script(*qobject_cast<TzvfrmDtTm *>(&d)); });
        box.Button()->click();
    }

    TzvDateBox box;
};

} // namespace

TEST_F(DateBox, ReadingTheValueAsksTheServerOnceWithTheTextAsTyped)
{
    box.setText(QStringLiteral("T+1@14:05"));
    EXPECT_DOUBLE_EQ(box.FMDateTime(), 3040106.1405);
    EXPECT_EQ(parsedTexts(), QStringList{QStringLiteral("T+1@14:05")});
    EXPECT_EQ(box.DateTime(), TDateTime::fromDate(QDate(2004, 1, 6), QTime(14, 5)));

    // Dropping the recorded calls lets the check below show that an empty box gives 0 without a
    // question to the server.
    host.session()->clearCalls();
    box.clear();
    EXPECT_EQ(box.FMDateTime(), 0);
    EXPECT_TRUE(parsedTexts().isEmpty());
}

TEST_F(DateBox, WithoutAConnectionEveryTypedTextIsInvalidAndNothingIsAsked)
{
    disconnect();
    box.setText(QStringLiteral("T+1"));
    QString message;
    box.Validate(message);
    EXPECT_EQ(message, QStringLiteral("Invalid Date/Time"));
    EXPECT_EQ(box.FMDateTime(), 0);
    EXPECT_FALSE(box.IsValid());
    EXPECT_TRUE(parsedTexts().isEmpty());
}

// When a text breaks several rules, the first one in this order is reported: unreadable or zero,
// time missing, time not allowed, future date. "T+1" with a time required and no future dates
// breaks two and gives "Time Required". An empty text passes even when a time is required.
TEST_F(DateBox, ValidateChecksInOrder)
{
    const struct
    {
        const char *text;
        bool requireTime, dateOnly, allowFuture;
        const char *message;
    } rows[] = {
        {"", true, false, false, ""},
        {"junk", false, false, true, "Invalid Date/Time"},
        {"ZERO", false, false, true, "Invalid Date/Time"},
        {"junk", true, false, false, "Invalid Date/Time"},
        {"T", true, false, true, "Time Required"},
        {"T+1", true, false, false, "Time Required"},
        {"T@14:05", false, true, true, "Time not Allowed"},
        {"T+1@14:05", false, true, false, "Time not Allowed"},
        {"T+1", false, false, false, "Future Dates not Allowed"},
        {"T+1@14:05", true, false, false, "Future Dates not Allowed"},
        {"T@14:05", true, false, false, ""},
        {"T", false, true, false, ""},
        {"T-1", false, false, false, ""},
        {"T+1", false, false, true, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " " << row.requireTime << row.dateOnly << row.allowFuture);
        // A new box for each row keeps options and text of the previous row out of the result.
        TzvDateBox b;
        b.SetRequireTime(row.requireTime);
        b.SetDateOnly(row.dateOnly);
        b.SetAllowFutureDates(row.allowFuture);
        b.setText(QString::fromLatin1(row.text));
        // A valid text has to empty the message, not just leave it alone.
        QString message = QStringLiteral("stale");
        b.Validate(message);
        EXPECT_EQ(message, QString::fromLatin1(row.message));
        // No message is not enough to be valid: an empty box gives none, yet IsValid() is false.
        EXPECT_EQ(b.IsValid(), message.isEmpty() && !b.text().isEmpty());
    }
}

TEST_F(DateBox, ShowsTheValueWithOrWithoutItsTime)
{
    box.SetFMDateTime(3040105);
    EXPECT_EQ(box.text(), QStringLiteral("05-Jan-2004"));
    box.SetFMDateTime(3040105.1405);
    EXPECT_EQ(box.text(), QStringLiteral("05-Jan-2004 14:05"));
    box.SetDateTime(TDateTime::fromDate(QDate(2004, 2, 29)));
    EXPECT_EQ(box.text(), QStringLiteral("29-Feb-2004"));
    box.SetFMDateTime(0);
    EXPECT_EQ(box.text(), QString());
}

TEST_F(DateBox, DateOnlyAndRequireTimeExcludeEachOther)
{
    box.SetFMDateTime(3040105.1405);
    box.SetRequireTime(true);
    // The option set last wins and clears the other, here in one direction and below in the other.
    box.SetDateOnly(true);
    EXPECT_FALSE(box.RequireTime());
    EXPECT_EQ(box.text(), QStringLiteral("05-Jan-2004")); // the time is dropped and the value shown
    box.SetRequireTime(true);
    EXPECT_FALSE(box.DateOnly());
}

TEST_F(DateBox, TheOptionsShowTheValueAgainOnlyWhenItChangesAndKeepTypedText)
{
    int changes = 0;
    box.SetOnChange([&](TzvDateBox *) { ++changes; });
    box.SetFMDateTime(3040105.1405);
    // SetFMDateTime has raised a change of its own, which must not count for the options.
    changes = 0;
    box.SetDateOnly(false); // no change: nothing shown again
    box.SetRequireTime(false);
    box.SetRequireTime(true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box.text(), QStringLiteral("05-Jan-2004 14:05"));

    box.show();
    // Selecting everything first makes the typed keys replace the shown date.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("T+1@14:05"));
    changes = 0;
    // The second pass sets RequireTime and then DateOnly, which clears RequireTime again. The box
    // ends as date only with a time still in its text, hence "Time not Allowed" below.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        box.SetRequireTime(on);
        box.SetDateOnly(on);
        EXPECT_EQ(box.text(), QStringLiteral("T+1@14:05"));
    }
    EXPECT_EQ(changes, 0);
    QString message;
    box.Validate(message);
    EXPECT_EQ(message, QStringLiteral("Time not Allowed")); // what was typed is what is checked

    box.SetFMDateTime(3040106.1405); // shown, a change of the options shows it again
    // DateOnly is still on from the loop, so it is switched off first. Only then is switching it
    // on a real change that drops 14:05 from the text.
    box.SetDateOnly(false);
    box.SetDateOnly(true);
    EXPECT_EQ(box.text(), QStringLiteral("06-Jan-2004"));
}

TEST_F(DateBox, RelativeTexts)
{
    const struct
    {
        const char *text;
        const char *relative;
    } rows[] = {
        {"T-1", "T-1"}, {"T+1@14:05", "T+1@14:05"}, {"T", "T"}, {"now", "NOW"}, {"Now", "NOW"},
        {"", ""}, {"junk", ""}, {"ZERO", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        box.setText(QString::fromLatin1(row.text));
        // The old content shows that a text without a relative form empties the argument.
        QString relative = QStringLiteral("stale");
        box.GetRelativeTime(relative);
        EXPECT_EQ(relative, QString::fromLatin1(row.relative));
    }
    // "now" is known without asking the server.
    EXPECT_FALSE(parsedTexts().contains(QStringLiteral("now")));
}

// The date comes from the typed text, and the missing time is left for the user to fill in. OK
// then writes the full date and time into the box, and only "T-1" has been sent to the server by
// that point.
TEST_F(DateBox, TheButtonOpensTheDialogOnTheTypedDate)
{
    box.SetRequireTime(true);
    box.SetAllowFutureDates(false);
    box.setText(QStringLiteral("T-1"));
    clickButton([](TzvfrmDtTm &form) {
        EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 4));
        EXPECT_TRUE(form.edtTime->text().isEmpty());
        EXPECT_TRUE(form.edtTime->isVisible());
        form.edtTime->setText(QStringLiteral("14:05"));
        form.btnOK->click();
    });
    EXPECT_EQ(box.text(), QStringLiteral("04-Jan-2004 14:05"));
    EXPECT_EQ(parsedTexts(), QStringList{QStringLiteral("T-1")});
    QString relative;
    // The box now holds a text the server has not been asked about, so its reply is needed before
    // the relative form is read. 4 January is one day before the server's 5 January, which gives
    // "T-1" with the time added.
    serverReads(QStringLiteral("04-Jan-2004 14:05"), QStringLiteral("3040104.1405"));
    box.GetRelativeTime(relative);
    EXPECT_EQ(relative, QStringLiteral("T-1@14:05"));
}

TEST_F(DateBox, ARejectedOrZeroReplyOpensTheDialogOnTheServersToday)
{
    for (const char *typed : {"junk", "ZERO"}) {
        SCOPED_TRACE(typed);
        box.setText(QString::fromLatin1(typed));
        clickButton([](TzvfrmDtTm &form) {
            EXPECT_EQ(form.calSelect->selectedDate(), QDate(2004, 1, 5));
            form.btnCancel->click();
        });
        EXPECT_EQ(box.text(), QString::fromLatin1(typed)); // Cancel keeps the text
    }
}

TEST_F(DateBox, NowFromTheDialogStaysNowUntilTheUserEdits)
{
    setServerNow(QDate(2004, 1, 5), QTime(14, 5));
    clickButton([](TzvfrmDtTm &form) {
        form.btnNow->click();
        form.btnOK->click();
    });
    EXPECT_EQ(box.text(), QStringLiteral("05-Jan-2004 14:05"));
    QString relative;
    box.GetRelativeTime(relative);
    EXPECT_EQ(relative, QStringLiteral("NOW"));
    // The box remembers that its text came from Now; the server is not asked to read the shown
    // date back.
    EXPECT_TRUE(parsedTexts().isEmpty());

    serverReads(QStringLiteral("05-Jan-2004 14:0"), QStringLiteral("3040105.14"));
    box.setFocus();
    // The key removes the last digit and leaves "14:0", which the scripted reply reads as .14, or
    // 14:00. The edit ends the "NOW" state, so the text is read like any other.
    QTest::keyClick(&box, Qt::Key_Backspace);
    box.GetRelativeTime(relative);
    EXPECT_EQ(relative, QStringLiteral("T@14:00"));
}

TEST_F(DateBox, AFailingServerCallIsReportedNotThrownFromTheButton)
{
    // The failure is set for the connection check made during the click. It has to end as one
    // message, with the typed text untouched.
    host.session()->failNext(QStringLiteral("ConnectionState"), QStringLiteral("The host went away"));
    box.setText(QStringLiteral("T"));
    prompts.answer(ui::IDOK, QStringLiteral("The host went away"));
    box.Button()->click();
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(box.text(), QStringLiteral("T"));
}

TEST_F(DateBox, ChangesReachTheHandler)
{
    int changes = 0;
    box.SetOnChange([&](TzvDateBox *sender) {
        EXPECT_EQ(sender, &box);
        ++changes;
    });
    QTest::keyClicks(&box, QStringLiteral("T+1"));
    // One change per key typed, while the whole text put in by SetFMDateTime below counts as one.
    EXPECT_EQ(changes, 3);
    box.SetFMDateTime(3040105);
    EXPECT_EQ(changes, 4);
}

TEST_F(DateBox, TemplateFieldIsCompactAndBorderless)
{
    box.resize(121, 24);
    const int normal = box.Button()->width();
    // The compact sizes derive from the height of this sample text. With a height of 16, the box
    // is 16 high, the button 18 wide and the right text margin 20; the normal box is 24 high.
    const int textHeight = TextSizeByFont(QStringLiteral("BEFHILMSTVWXZfgjmpqtyk"), box.font()).height();
    box.SetTemplateField(true);
    EXPECT_FALSE(box.hasFrame());
    EXPECT_EQ(box.height(), textHeight);
    EXPECT_EQ(box.Button()->width(), textHeight + 2);
    // QRect::right() is the last column inside the rectangle, so this puts the button flush with
    // the box's right edge.
    EXPECT_EQ(box.Button()->geometry().right(), box.width() - 1);
    EXPECT_EQ(box.textMargins().right(), textHeight + 4);
    box.SetTemplateField(false);
    EXPECT_TRUE(box.hasFrame());
    EXPECT_EQ(box.height(), textHeight + 8);
    EXPECT_EQ(box.Button()->width(), normal);
}
