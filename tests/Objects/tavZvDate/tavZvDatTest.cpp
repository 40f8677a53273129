/*
 * Drives the control through its interface and checks the value, the Validated flag, the error
 * boxes and the events that come back. A written text is either accepted and put into the box's
 * own form, or refused with one box, after which the last accepted text returns and Validated is
 * false. Tests that expect a box call answerAnyWith first. Readings of short years and of future
 * dates depend on the fixture's clock, 15 January 2024. The rest covers the options that switch
 * one another, the host's reference day, colours, mouse moves, a failing host handler, layout and
 * the end of the window.
 */
#include "DateControlFixture.h"

#include "platform/com/ComError.h"
#include "platform/com/OleColor.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>

using zv::TDateTime;

namespace {

class tavZvDat : public DateControlFixture
{
};

// The defaults are those a new control starts with, as OptionFlagsAreCoupled checks, so a set of
// flags names only what differs.
struct Flags
{
    bool dateOnly = true;
    bool requireTime = false;
    bool exactOnly = true;
    bool pastOnly = false;
};

// The wording for ExactOnly on. Rows with ExactOnly off need invalidDate(false), because the
// message lists the forms the box takes at that moment.
const QString kInvalid = DateControlFixture::invalidDate();
const QString kNoTime = QStringLiteral("Time not Permitted: Time is not permitted.");
const QString kNeedTime = QStringLiteral("Missing Time: Time is required.");
const QString kNoFuture = QStringLiteral("No Future Dates: Future dates are not permitted.");
// Takes the year as a number, so the row that writes 0999 expects the message to say 999.
QString earlyYear(int year)
{
    return QStringLiteral("Invalid Date: Date entered is invalid. The year %1 lies before 1701: dates before 1701 cannot be "
                          "entered.")
        .arg(year);
}

} // namespace

TEST_F(tavZvDat, ValidatesWhatTheHostWrites)
{
    Flags exact;
    Flags partial;
    partial.exactOnly = false;
    Flags withTime;
    withTime.dateOnly = false;
    Flags timeRequired;
    // A required time rules out DateOnly; the control would turn it off by itself when RequireTime
    // is set.
    timeRequired.dateOnly = false;
    timeRequired.requireTime = true;
    Flags past;
    past.pastOnly = true;
    // A one- or two-digit year is put in the 2000s unless that lies after the clock's year: 24
    // gives 2024, 25 gives 1925 and 5 gives 2005. Year 00 is refused. Three and four digits are
    // taken as written, so 202 is the year 202 and too early. The message about an early year goes
    // before the one about an impossible day, as 02/30/1650 shows.
    struct Row
    {
        const char *name;
        Flags flags;
        const char *written;
        // Empty for the refused rows, because each row has a new control with no accepted text to
        // go back to.
        const char *shown; // the box's text afterwards
        QString box;       // the error box, if any
    } rows[] = {
        {"full date", exact, "1/5/2024", "01/05/2024", {}},
        {"dashes", exact, "1-5-2024", "01/05/2024", {}},
        {"two-digit year not after this year", exact, "3/4/24", "03/04/2024", {}},
        {"two-digit year after this year", exact, "3/4/25", "03/04/1925", {}},
        {"2045 lies ahead", exact, "3/4/45", "03/04/1945", {}},
        {"one-digit year", exact, "3/4/5", "03/04/2005", {}},
        {"three-digit year: before any FileMan year", exact, "3/4/202", "", earlyYear(202)},
        {"first FileMan year as written", exact, "3/4/1701", "03/04/1701", {}},
        {"year 1700: before any FileMan year", partial, "1700", "", earlyYear(1700)},
        {"1650: said to lie before 1701", exact, "7/4/1650", "", earlyYear(1650)},
        {"1650 alone", partial, "1650", "", earlyYear(1650)},
        {"a four-digit year before 1000", exact, "01/01/0999", "", earlyYear(999)},
        {"no such day in 1650: the year said first", exact, "02/30/1650", "", earlyYear(1650)},
        {"beyond a third separator ignored", exact, "1/2/2024/7", "01/02/2024", {}},
        {"blanks around", exact, "  1/5/2024 ", "01/05/2024", {}},
        {"zero means empty", exact, "0", "", {}},
        {"empty", exact, "", "", {}},
        {"no such day", exact, "02/30/2024", "", kInvalid},
        {"month zero", exact, "0/5/2024", "", kInvalid},
        {"month 13", exact, "13/1/2024", "", kInvalid},
        {"year zero", exact, "1/5/00", "", kInvalid},
        {"letters", exact, "a/b/c", "", kInvalid},
        {"month/year needs ExactOnly off", exact, "5/2024", "", kInvalid},
        {"year alone needs ExactOnly off", exact, "2024", "", kInvalid},
        {"month/year", partial, "5/2024", "05/2024", {}},
        {"month-year", partial, "5-2024", "05/2024", {}},
        {"year alone", partial, "2024", "2024", {}},
        {"last year of the date type", partial, "9999", "9999", {}},
        {"digits beyond any year", partial, "121026", "", DateControlFixture::invalidDate(false)},
        {"five-digit year", exact, "1/5/20242", "", kInvalid},
        {"partial two-digit year", partial, "5/99", "05/1999", {}},
        {"time under DateOnly", exact, "1/5/2024 10:00", "", kNoTime},
        {"time allowed", withTime, "1/5/2024 2:05 PM", "01/05/2024 2:05 PM", {}},
        {"time that is none", withTime, "1/5/2024 25:00", "", kInvalid},
        {"time required and missing", timeRequired, "1/5/2024", "", kNeedTime},
        {"time required and given", timeRequired, "1/5/2024 14:05", "01/05/2024 2:05 PM", {}}, // as the box shows times
        {"today under PastOnly", past, "1/15/2024", "01/15/2024", {}},
        {"tomorrow under PastOnly", past, "1/16/2024", "", kNoFuture},
    };
    prompts.answerAnyWith(zv::ui::IDOK);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The new control is hosted before the old one is destroyed by the assignment, so neither
        // accepted text nor flags pass from row to row.
        date = host();
        prompts.clearShown();
        // The order matters. SetDateOnly(true) clears RequireTime, and SetRequireTime(true) turns
        // DateOnly off and ExactOnly on. Writing ExactOnly after RequireTime lets the row's own
        // value stand.
        date->control->SetDateOnly(row.flags.dateOnly);
        date->control->SetRequireTime(row.flags.requireTime);
        date->control->SetExactOnly(row.flags.exactOnly);
        date->control->SetPastOnly(row.flags.pastOnly);
        date->control->SetValue(QString::fromLatin1(row.written));
        EXPECT_EQ(date->control->Value(), QString::fromLatin1(row.shown));
        EXPECT_EQ(boxes(), row.box.isEmpty() ? QStringList() : QStringList{row.box});
        // An emptied box counts as valid: the rows "0" and "" bring up no box and leave Validated
        // true.
        EXPECT_EQ(date->control->Validated(), row.box.isEmpty());
    }
}

TEST_F(tavZvDat, TheTwoDigitYearWindowFollowsTheClock)
{
    // 2045 lies after the clock's 2024, so 45 is read as 1945.
    date->control->SetValue(QStringLiteral("3/4/45"));
    EXPECT_EQ(date->control->Value(), QStringLiteral("03/04/1945"));
    // 10980 days are 22 more than the thirty years, so the clock lands in February 2054 and 2045
    // is no longer ahead. The product is about 949 billion milliseconds, which needs the 64-bit
    // type.
    clock.advance(qint64(30) * 366 * 24 * 3600 * 1000); // 2054
    date->control->SetValue(QStringLiteral("3/4/45"));
    EXPECT_EQ(date->control->Value(), QStringLiteral("03/04/2045"));
}

TEST_F(tavZvDat, ARejectionRestoresTheLastAcceptedTextWithOneBox)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetValue(QStringLiteral("01/05/2024"));
    ASSERT_TRUE(date->control->Validated());
    // 30 February is refused, and the accepted 01/05/2024 is written back without a box of its
    // own.
    date->control->SetValue(QStringLiteral("02/30/2024"));
    EXPECT_EQ(boxes(), QStringList{kInvalid});
    EXPECT_EQ(date->control->Value(), QStringLiteral("01/05/2024"));
    EXPECT_FALSE(date->control->Validated()) << "set after the restore";
    EXPECT_EQ(date->txtDate->cursorPosition(), 0);
}

TEST_F(tavZvDat, RequireTimeSetAfterADateWasAcceptedGivesOneBoxAndNoLoop)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetValue(QStringLiteral("01/05/2024"));
    date->control->SetRequireTime(true);
    // The new date lacks a time, and so does the accepted 01/05/2024 it would be replaced by. The
    // control empties the box instead of refusing the restored text with a second message.
    date->control->SetValue(QStringLiteral("01/06/2024"));
    EXPECT_EQ(boxes(), QStringList{kNeedTime});
    EXPECT_EQ(date->control->Value(), QString()) << "the last accepted text no longer passes";
    EXPECT_FALSE(date->control->Validated());

    // The emptied text is what is restored next time.
    prompts.clearShown();
    date->control->SetValue(QStringLiteral("01/06/2024"));
    EXPECT_EQ(boxes(), QStringList{kNeedTime});
    EXPECT_EQ(date->control->Value(), QString());
}

TEST_F(tavZvDat, OptionFlagsAreCoupled)
{
    auto &c = *date->control;
    EXPECT_TRUE(c.DateOnly());
    EXPECT_FALSE(c.RequireTime());
    EXPECT_TRUE(c.ExactOnly());
    EXPECT_FALSE(c.PastOnly());
    c.SetExactOnly(false);
    // ExactOnly was turned off just before, so the checks below show that this call turns it on
    // again and DateOnly off.
    c.SetRequireTime(true);
    EXPECT_FALSE(c.DateOnly());
    EXPECT_TRUE(c.ExactOnly());
    c.SetDateOnly(true);
    EXPECT_FALSE(c.RequireTime());
    c.SetRequireTime(false);
    EXPECT_TRUE(c.DateOnly()) << "clearing RequireTime touches nothing else";
    // The coupling does not run backwards: permitting a time does not require one.
    c.SetDateOnly(false);
    EXPECT_FALSE(c.RequireTime());
    c.SetPastOnly(true);
    EXPECT_TRUE(c.PastOnly());
}

TEST_F(tavZvDat, PastOnlyAsksTheHostForTheReferenceDay)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetPastOnly(true);
    referenceDate = TDateTime::fromDate(QDate(2024, 1, 10), QTime(16, 45)); // only the day counts
    date->control->SetValue(QStringLiteral("01/10/2024"));
    EXPECT_EQ(date->control->Value(), QStringLiteral("01/10/2024"));
    EXPECT_TRUE(events.contains(QStringLiteral("ReferenceDate")));
    // By the clock 11 January is already past, yet it is refused, because the host's 10 January
    // takes the place of today. With referenceDate left unset, as in ValidatesWhatTheHostWrites,
    // the clock's 15 January is the limit.
    date->control->SetValue(QStringLiteral("01/11/2024"));
    EXPECT_EQ(boxes(), QStringList{kNoFuture});
    EXPECT_EQ(date->control->Value(), QStringLiteral("01/10/2024"));

    events.clear();
    date->control->SetPastOnly(false);
    // A date after both the host's day and the clock's, which PastOnly would have refused.
    date->control->SetValue(QStringLiteral("01/11/2030"));
    EXPECT_FALSE(events.contains(QStringLiteral("ReferenceDate"))) << "asked only under PastOnly";
}

TEST_F(tavZvDat, WritingAFullDateRaisesChangeThenNewDateEntered)
{
    date->control->SetValue(QStringLiteral("1/5/2024"));
    // Only one Change is logged although the text shown differs from the one written; a typed date
    // raises one for each key and one for the rewrite.
    EXPECT_EQ(events, (QStringList{"Change", "NewDateEntered 01/05/2024"}));
    EXPECT_FALSE(date->txtDate->hasSelectedText());
    events.clear();
    date->control->SetValue(QStringLiteral("01/05/2024"));
    EXPECT_TRUE(events.isEmpty()) << "the same text again is no change";
    EXPECT_FALSE(date->control->HasTime());
}

TEST_F(tavZvDat, BackColorIsAnOleColourNumber)
{
    auto &c = *date->control;
    EXPECT_EQ(c.BackColor(), QStringLiteral("-2147483643"));
    c.SetBackColor(QStringLiteral("255"));
    EXPECT_EQ(c.BackColor(), QStringLiteral("255"));
    // The lowest byte of an OLE colour is red, so 255 is pure red.
    EXPECT_EQ(date->txtDate->palette().color(QPalette::Base), QColor(255, 0, 0));
    c.SetBackColor(QStringLiteral("-2147483633")); // button face
    EXPECT_EQ(date->txtDate->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_THROW(c.SetBackColor(QStringLiteral("red")), zv::com::ComError);
    // This one is a number, unlike "red", and is refused all the same: being readable as a number
    // is not enough.
    EXPECT_THROW(c.SetBackColor(QStringLiteral("-2147483000")), zv::com::ComError);
    EXPECT_EQ(c.BackColor(), QStringLiteral("-2147483633")) << "a refused colour changes nothing";
}

TEST_F(tavZvDat, EnabledCoversTheBoxAndTheButton)
{
    date->control->SetEnabled(false);
    EXPECT_FALSE(date->control->Enabled());
    EXPECT_FALSE(date->txtDate->isEnabled());
    EXPECT_FALSE(date->cmdDate->isEnabled());
    date->control->SetEnabled(true);
    EXPECT_TRUE(date->cmdDate->isEnabled());
    EXPECT_TRUE(date->control->Enabled());
}

TEST_F(tavZvDat, MouseMovesReachTheHostUnchanged)
{
    QList<QList<float>> moves;
    // The event hands over references; the handler copies the values, so that they can be compared
    // after the event is over.
    date->sink->setOnMouseMove([&](qint16 &button, qint16 &shift, float &x, float &y) {
        moves << QList<float>{float(button), float(shift), x, y};
    });
    // A move has no button of its own, so the held ones are passed separately. The left button
    // reaches the host as 1, and Shift with Control as 3 (1 + 2). The position 4, 6 arrives
    // without conversion.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 6), QPointF(4, 6), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(date->cmdDate, &move);
    QMouseEvent plain(QEvent::MouseMove, QPointF(2, 3), QPointF(2, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(date->txtDate, &plain);
    EXPECT_EQ(moves, (QList<QList<float>>{{1, 3, 4, 6}, {0, 0, 2, 3}}));
}

TEST_F(tavZvDat, AHostsFailingHandlerIsReportedAndTheControlGoesOn)
{
    // Takes the place of the fixture's handler, so Change is not logged in this test.
    date->sink->setOnChange([] { throw zv::Error(QStringLiteral("host handler failed")); });
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetValue(QStringLiteral("1/5/2024"));
    ASSERT_FALSE(prompts.messages().isEmpty());
    // Equal lists mean that each message shown carries the handler's text, so no other failure was
    // reported.
    EXPECT_EQ(prompts.messages().filter(QStringLiteral("host handler failed")), prompts.messages());
    EXPECT_EQ(date->control->Value(), QStringLiteral("01/05/2024"));
    // The event raised after the failed Change still reaches the host.
    EXPECT_EQ(newDates(), QStringList{QStringLiteral("NewDateEntered 01/05/2024")});
}

TEST_F(tavZvDat, TheWindowGoesWithTheControl)
{
    QPointer<QWidget> widget = date->site.widget();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->parentWidget(), &window);
    // A reference of its own keeps the control object alive after its site and window are gone.
    auto control = date->control;
    date.reset();
    // The window may be destroyed only from the event loop, so the test waits for the pointer to
    // turn null.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return widget.isNull(); }));
    EXPECT_THROW(control->Value(), zv::com::ComError) << "a window destroyed is reported, not read as empty";
}

TEST_F(tavZvDat, TheButtonStaysAsHighAsTheBoxInATallerHost)
{
    for (int height : {0, 40, 120}) {
        SCOPED_TRACE(height);
        // Height 0 stands for the window's own preferred height.
        window.resize(220, height ? height : window.sizeHint().height());
        window.show();
        // Lets the layout place the widgets before their positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(date->cmdDate->height(), date->txtDate->height());
        EXPECT_EQ(date->cmdDate->y(), date->txtDate->y());
        EXPECT_EQ(date->cmdDate->width(), 20);
        EXPECT_GT(date->cmdDate->x(), date->txtDate->geometry().right());
    }
}
