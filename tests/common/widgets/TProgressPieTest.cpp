/*
 * Checks TProgressPie, a round gauge that fills clockwise as its position moves from Min to Max.
 * Painting is tested by grabbing the widget and sampling pixels in the four quarters of the face.
 * The other tests cover the numbers behind it: clamping, rounding, refused values and the geometry
 * of face and radial point. Setters depend on the values already in force, so the order of calls
 * within a test matters.
 */
#include "common/widgets/TProgressPie.h"

#include "platform/Error.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Colours at the middle of each quarter of the face: top-right, bottom-right, bottom-left,
// top-left.
struct Quarters
{
    QColor tr, br, bl, tl;
};

Quarters quarters(TProgressPie &pie)
{
    const QImage img = pie.grab().toImage();
    const int w = pie.width();
    const int h = pie.height();
    auto at = [&](double fx, double fy) { return img.pixelColor(int(w * fx), int(h * fy)); };
    // Sampled in the order of the struct's fields, clockwise from the top right, which the
    // expected rows rely on.
    return {at(0.68, 0.25), at(0.68, 0.75), at(0.32, 0.75), at(0.32, 0.25)};
}

} // namespace

TEST(TProgressPie, StartsWithItsDefaults)
{
    TProgressPie pie;
    EXPECT_EQ(pie.size(), QSize(50, 50));
    EXPECT_EQ(pie.Min(), 0);
    EXPECT_EQ(pie.Max(), 100);
    EXPECT_EQ(pie.Position(), 0);
    EXPECT_TRUE(pie.ShowPosition());
    EXPECT_EQ(pie.BackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(pie.ForegroundColor(), QColor(Qt::red));
    EXPECT_EQ(pie.GetBorderWidth(), 0);
}

TEST(TProgressPie, FaceFillsClockwiseFromTwelve)
{
    const QColor bg(Qt::black), fg(Qt::red);
    struct Row
    {
        const char *name;
        int min, max, position;
        Quarters expected;
    } rows[] = {
        {"at Min only the background", 0, 100, 0, {bg, bg, bg, bg}},
        {"a quarter fills the top right", 0, 100, 25, {fg, bg, bg, bg}},
        {"a quarter of an offset range", 100, 200, 125, {fg, bg, bg, bg}},
        {"a half fills the right side", 0, 100, 50, {fg, fg, bg, bg}},
        {"three quarters", 0, 100, 75, {fg, fg, fg, bg}},
        {"at Max the whole face", 0, 100, 100, {fg, fg, fg, fg}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TProgressPie pie;
        pie.resize(100, 100);
        pie.SetShowPosition(false);
        pie.SetMax(row.max);
        pie.SetMin(row.min);
        // The position comes last because it is clamped to the current range: 125 set before the
        // range became 100 to 200 would be cut to 100.
        pie.SetPosition(row.position);
        const Quarters q = quarters(pie);
        EXPECT_EQ(q.tr, row.expected.tr);
        EXPECT_EQ(q.br, row.expected.br);
        EXPECT_EQ(q.bl, row.expected.bl);
        EXPECT_EQ(q.tl, row.expected.tl);
    }
}

TEST(TProgressPie, RadialPointRunsAroundTheDiamond)
{
    struct Row
    {
        int position;
        // The point runs straight between the middles of the sides. Position 90 is 15/25 = 0.6 of
        // the way from (0, 50) to (50, 0), which gives (30, 20).
        QPoint expected;
    } rows[] = {{0, {50, 0}}, {25, {100, 50}}, {50, {50, 100}}, {75, {0, 50}}, {90, {30, 20}}};
    TProgressPie pie;
    pie.resize(100, 100);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.position);
        pie.SetPosition(row.position);
        EXPECT_EQ(pie.RadialPoint(), row.expected);
    }
}

TEST(TProgressPie, PositionIsClampedToTheRange)
{
    TProgressPie pie;
    pie.SetPosition(80);
    // Lowering Max below the position pulls the position down with it, from 80 to 50.
    pie.SetMax(50);
    EXPECT_EQ(pie.Position(), 50);
    pie.SetPosition(-5);
    EXPECT_EQ(pie.Position(), 0);
    pie.SetPosition(500);
    EXPECT_EQ(pie.Position(), 50);
    pie.SetMin(20);
    pie.SetPosition(10);
    EXPECT_EQ(pie.Position(), 20);
}

TEST(TProgressPie, PercentIsRoundedAndSurvivesWideRanges)
{
    TProgressPie pie;
    pie.SetMax(3);
    pie.SetPosition(2);
    // 2 of 3 is 66.7 percent and rounds up to 67.
    EXPECT_EQ(pie.PercentDone(), 67);
    pie.SetMax(std::numeric_limits<int>::max());
    pie.SetMin(std::numeric_limits<int>::min());
    // Here the distance from Min is 2^31 and the whole range 2^32 - 1. Neither fits in an int, so
    // the calculation needs a wider type to arrive at 50.
    pie.SetPosition(0);
    EXPECT_EQ(pie.PercentDone(), 50);
}

TEST(TProgressPie, RefusesInvalidValuesAndKeepsTheOldOne)
{
    TProgressPie pie;
    pie.SetMin(10);
    pie.SetMax(60);
    pie.SetBorderWidth(3);
    // True only for an Error with the expected message; a call that goes through counts as not
    // refused.
    auto refused = [](auto &&f) {
        try {
            f();
        } catch (const Error &e) {
            return QString::fromUtf8(e.what()) == QStringLiteral("Invalid property value");
        }
        return false;
    };
    // Max must be greater than Min, so even an equal value is refused. SetMin is more lenient and
    // lets Min rise to Max.
    EXPECT_TRUE(refused([&] { pie.SetMax(10); }));
    EXPECT_TRUE(refused([&] { pie.SetMax(5); }));
    EXPECT_TRUE(refused([&] { pie.SetMin(61); }));
    EXPECT_TRUE(refused([&] { pie.SetBorderWidth(-1); }));
    EXPECT_TRUE(refused([&] { pie.SetBorderWidth(21); }));
    EXPECT_EQ(pie.Min(), 10);
    EXPECT_EQ(pie.Max(), 60);
    EXPECT_EQ(pie.GetBorderWidth(), 3);
    // Both ends of the border range, 0 and 20, are allowed.
    EXPECT_NO_THROW(pie.SetBorderWidth(20));
    EXPECT_NO_THROW(pie.SetBorderWidth(0));
}

TEST(TProgressPie, MinRaisedToMaxShowsAFullFaceWithoutFailing)
{
    TProgressPie pie;
    pie.resize(100, 100);
    pie.SetShowPosition(false);
    pie.SetPosition(30);
    // Min now equals Max and the position is raised from 30 to 100. The range is zero wide, so the
    // percentage cannot come from a plain division; it is defined as 100.
    pie.SetMin(100);
    EXPECT_EQ(pie.Position(), 100);
    EXPECT_EQ(pie.PercentDone(), 100);
    const Quarters q = quarters(pie);
    EXPECT_EQ(q.tl, QColor(Qt::red));
    EXPECT_EQ(q.br, QColor(Qt::red));
}

TEST(TProgressPie, BorderWidthShrinksTheFace)
{
    TProgressPie pie;
    pie.resize(100, 80);
    pie.SetBorderWidth(5);
    // The border is taken off all four sides: 100 - 2 * 5 = 90 wide and 80 - 2 * 5 = 70 high.
    EXPECT_EQ(pie.FaceRect(), QRect(5, 5, 90, 70));
    pie.SetBorderColor(Qt::blue);
    pie.SetShowPosition(false);
    const QImage img = pie.grab().toImage();
    // The outline is a pen of the border width, centred on the face's edge.
    EXPECT_EQ(img.pixelColor(50, 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(50, 40), QColor(Qt::black));
}

TEST(TProgressPie, ShowsThePositionNumber)
{
    TProgressPie pie;
    pie.resize(100, 100);
    pie.SetBackgroundColor(Qt::white);
    pie.SetPosition(8);
    QImage shown = pie.grab().toImage();
    pie.SetShowPosition(false);
    QImage hidden = pie.grab().toImage();
    // Only the flag changes between the two grabs, so a difference in pixels has to come from the
    // number.
    EXPECT_NE(shown, hidden);
}

TEST(TProgressPie, ReportsClicksAndDoubleClicks)
{
    TProgressPie pie;
    QSignalSpy clicks(&pie, &TProgressPie::Click);
    QSignalSpy doubles(&pie, &TProgressPie::DblClick);
    QTest::mouseClick(&pie, Qt::LeftButton, {}, QPoint(25, 25));
    QTest::mouseDClick(&pie, Qt::LeftButton, {}, QPoint(25, 25));
    // A simulated double click includes ordinary presses and releases too, so clicks get only a
    // lower bound.
    EXPECT_GE(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
}
