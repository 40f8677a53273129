/*
 * Pins down how the calendar control treats the current day, which it takes from the server's
 * session, or from the workstation when there is none. The fixture feeds it a fake session reading
 * 5 January 2004 and records the selected date at every change event. LookOf is checked alone with
 * a day passed in, while the painting tests grab the widget and count pixels of one exact colour.
 * Tests that look for a refusal switch future dates off first and empty the recorded changes just
 * before the step under test.
 */
#include "controls/dates/TzvCalendar.h"

#include "DateHostFixture.h"
#include "platform/ui/PaletteColours.h"
#include "testkit/Contrast.h"

#include <QAbstractItemView>
#include <QImage>
#include <QTest>

using namespace zv;

namespace {

// Counts how often the server's time is asked.
class CountingSession : public testkit::FakeSession
{
public:
    // Counts and then delegates, so the calendar still gets the fake session's own time.
    double ServerNow() override
    {
        ++serverNowCalls;
        return FakeSession::ServerNow();
    }
    int serverNowCalls = 0;
};

class Calendar : public DateHostFixture
{
protected:
    void SetUp() override
    {
        DateHostFixture::SetUp();
        calendar.SetOnChange([this](TzvCalendar *sender) {
            // The date is read from the sender during the event, so the list shows both how often
            // the handler ran and what the calendar held at that moment.
            EXPECT_EQ(sender, &calendar);
            changes << sender->selectedDate();
        });
    }

    // Renders the widget to an image and compares colours exactly. Blended edge pixels of the text
    // are not counted, so callers compare against zero, a margin or an earlier count and never
    // expect a fixed number.
    int pixelsOf(const QColor &color)
    {
        const QImage image = calendar.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    }

    TzvCalendar calendar;
    QList<QDate> changes;
};

const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);

} // namespace

// No fixture is needed here: LookOf gets the day, today and the option as arguments and asks no
// session.
TEST(TzvCalendarLook, MarksTodayAndRefusedDays)
{
    const QDate today(2004, 1, 5);
    const struct
    {
        const char *name;
        QDate day;
        bool allowFuture;
        const char *text;
        bool bold;
        // An invalid QColor means the day keeps its normal colour.
        QColor color;
    } rows[] = {
        {"today", today, true, "[5]", true, kRed},
        {"today, future refused", today, false, "[5]", true, kRed},
        {"yesterday", today.addDays(-1), false, "4", false, QColor()},
        {"tomorrow allowed", today.addDays(1), true, "6", false, QColor()},
        {"tomorrow refused", today.addDays(1), false, "6", false, kSilver},
        {"next year refused", QDate(2005, 1, 5), false, "5", false, kSilver},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto look = TzvCalendar::LookOf(row.day, today, row.allowFuture);
        EXPECT_EQ(look.text, QString::fromLatin1(row.text));
        EXPECT_EQ(look.bold, row.bold);
        EXPECT_EQ(look.color, row.color);
    }
}

TEST_F(Calendar, RefusesTomorrowWithoutAChange)
{
    calendar.setSelectedDate(QDate(2004, 1, 5));
    calendar.SetAllowFutureDates(false);
    changes.clear();
    calendar.show();
    calendar.setFocus();
    // Arrow keys are sent to the item view inside the calendar, not to the calendar itself.
    auto *view = calendar.findChild<QAbstractItemView *>();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 1, 5));
    EXPECT_TRUE(changes.isEmpty());

    // The accepted step to the 4th also proves that keys reach the view, so the empty list above
    // comes from the refusal and not from a lost key press.
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 1, 4));
    EXPECT_EQ(changes, QList<QDate>{QDate(2004, 1, 4)});
}

TEST_F(Calendar, TurningFutureDatesOffBringsALaterDateBackToToday)
{
    calendar.setSelectedDate(QDate(2004, 3, 1));
    calendar.SetAllowFutureDates(false);
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 1, 5));
    // Allowing future dates again does not bring 1 March back: the date pulled back to today is
    // the selection from then on.
    calendar.SetAllowFutureDates(true);
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 1, 5));
    calendar.setSelectedDate(QDate(2004, 3, 1));
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 3, 1));
}

TEST_F(Calendar, ARevertToADateRefusedByNowLandsOnToday)
{
    setServerNow(QDate(2004, 1, 25), QTime(9, 0));
    calendar.SetAllowFutureDates(false);
    calendar.setSelectedDate(QDate(2004, 1, 20));
    // The server's day moves back (its clock was corrected): the last accepted date is now
    // in its future too.
    setServerNow(QDate(2004, 1, 10), QTime(9, 0));
    changes.clear();
    // The 21st is refused, and the 20th, which it would fall back to, is later than the 10th as
    // well. The calendar settles on the 10th and reports that once, with no event for the 20th.
    calendar.setSelectedDate(QDate(2004, 1, 21));
    EXPECT_EQ(calendar.selectedDate(), QDate(2004, 1, 10));
    EXPECT_EQ(changes, QList<QDate>{QDate(2004, 1, 10)});
}

// Today in red and refused days greyed as disabled ones, each in the colour the palette at hand
// reads them in: the red as dark as a light base needs, lighter on a dark one.
TEST_F(Calendar, PaintsTodayRedAndRefusedDaysGreyedInEveryPalette)
{
    calendar.resize(192, 160);
    calendar.show();
    for (const testkit::NamedPalette &p : testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const testkit::PaletteGuard palette(calendar, p.palette);
        const QColor red = ui::readableOn(kRed, p.palette.color(QPalette::Base));
        const QColor refused = p.palette.color(QPalette::Disabled, QPalette::Text);
        EXPECT_GE(ui::contrastRatio(red, p.palette.color(QPalette::Base)), ui::TextContrast);
        calendar.SetAllowFutureDates(true);
        // The selection stays off the 5th, so today's cell is painted unselected.
        calendar.setSelectedDate(QDate(2004, 1, 2));
        EXPECT_GT(pixelsOf(red), 0);
        // Text of the neighbouring months' days holds a few such pixels of its own.
        const int greyAllowed = pixelsOf(refused);
        calendar.SetAllowFutureDates(false);
        // With today on the 5th, the 6th to the 31st turn grey, 26 days in January alone, which
        // gives far more than the margin of 100 pixels.
        EXPECT_GT(pixelsOf(refused), greyAllowed + 100);

        calendar.setSelectedDate(QDate(2003, 10, 1)); // a month whose view holds neither
        EXPECT_EQ(pixelsOf(red), 0);
        // Future dates are still refused here. The count must not move when they are allowed,
        // because no day near October 2003 is later than today.
        const int octoberRefused = pixelsOf(refused);
        calendar.SetAllowFutureDates(true);
        EXPECT_EQ(pixelsOf(refused), octoberRefused);
    }
}

TEST_F(Calendar, AsksTheServersTodayOncePerPaint)
{
    auto counting = std::make_shared<CountingSession>();
    // The new session takes over the old one's time, so only the counting differs.
    counting->setServerNow(host.session()->ServerNow());
    host.server()->setSession(counting);
    ReleaseAll();

    calendar.resize(192, 160);
    calendar.grab();
    // One paint draws a whole page of days yet asks once. The second grab raises the count to 2,
    // so the day is not kept from one paint to the next.
    EXPECT_EQ(counting->serverNowCalls, 1);
    calendar.grab();
    EXPECT_EQ(counting->serverNowCalls, 2);
}

TEST_F(Calendar, PaintsWithTheWorkstationsDayWhenThereIsNoSession)
{
    host.setSessionAvailable(false);
    ReleaseAll();
    calendar.resize(192, 160);
    calendar.setSelectedDate(QDate(2004, 1, 2));
    // 4 January, the workstation's day, in today's red.
    EXPECT_GT(pixelsOf(ui::readableOn(kRed, calendar.palette().color(QPalette::Base))), 0);
    EXPECT_TRUE(prompts.messages().isEmpty());
}
