/*
 * Checks that TRzAnimatorEx steps through an image list on a timer and wraps within optional
 * starting and ending indexes. A fake clock supplies the time, so frames advance without waiting.
 * It is created before the animator in each test and therefore outlives it.
 */
#include "common/widgets/TRzAnimatorEx.h"

#include "testkit/FakeClock.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QList<QPixmap> images(int count)
{
    QList<QPixmap> list;
    for (int i = 0; i < count; ++i) {
        QPixmap pm(8, 8);
        // The red value identifies the image: index 3 gives 60. It must stay within 255, so the
        // scheme holds for up to 13 images.
        pm.fill(QColor(i * 20, 0, 0));
        list << pm;
    }
    return list;
}

QList<int> frames(testkit::FakeClock &clock, TRzAnimatorEx &animator, int count)
{
    QList<int> seen;
    for (int i = 0; i < count; ++i) {
        // Each step lets one delay pass before reading, so the list starts with the frame after
        // the first tick, not with the one shown at the start.
        clock.advance(animator.Delay());
        seen << animator.ImageIndex();
    }
    return seen;
}

} // namespace

TEST(TRzAnimatorEx, CyclesOnlyThroughTheRange)
{
    testkit::FakeClock clock;
    TRzAnimatorEx animator;
    animator.SetImageList(images(8));
    animator.SetStartingIndex(2);
    animator.SetEndingIndex(5);
    animator.SetAnimate(true);
    EXPECT_EQ(frames(clock, animator, 9), (QList<int>{2, 3, 4, 5, 2, 3, 4, 5, 2}));
}

TEST(TRzAnimatorEx, WithoutLimitsCyclesThroughAllImages)
{
    testkit::FakeClock clock;
    TRzAnimatorEx animator;
    animator.SetImageList(images(3));
    animator.SetAnimate(true);
    EXPECT_EQ(frames(clock, animator, 5), (QList<int>{1, 2, 0, 1, 2}));
}

TEST(TRzAnimatorEx, EndingIndexAloneWrapsToTheFirstImage)
{
    testkit::FakeClock clock;
    TRzAnimatorEx animator;
    animator.SetImageList(images(8));
    animator.SetEndingIndex(2);
    animator.SetAnimate(true);
    EXPECT_EQ(frames(clock, animator, 5), (QList<int>{1, 2, 0, 1, 2}));
}

TEST(TRzAnimatorEx, StoppingHaltsTheFramesAndLimitsApplyOnlyWhileAnimating)
{
    testkit::FakeClock clock;
    TRzAnimatorEx animator;
    animator.SetImageList(images(8));
    animator.SetStartingIndex(2);
    animator.SetEndingIndex(5);
    // 7 lies outside 2 to 5 but is kept while the animation is off. The first tick then jumps to
    // the starting index.
    animator.SetImageIndex(7);
    EXPECT_EQ(animator.ImageIndex(), 7);
    animator.SetDelay(50);
    animator.SetAnimate(true);
    clock.advance(50);
    EXPECT_EQ(animator.ImageIndex(), 2);
    animator.SetAnimate(false);
    EXPECT_EQ(clock.activeTimers(), 0);
    clock.advance(500);
    EXPECT_EQ(animator.ImageIndex(), 2);
}

TEST(TRzAnimatorEx, ShowsTheCurrentImageAndSurvivesAnEmptyList)
{
    testkit::FakeClock clock;
    TRzAnimatorEx animator;
    animator.resize(8, 8);
    animator.SetImageList(images(4));
    animator.SetImageIndex(3);
    EXPECT_EQ(animator.grab().toImage().pixelColor(4, 4), QColor(60, 0, 0));
    // With no images the index falls back to 0, and ticks must neither move it nor fail.
    animator.SetImageList({});
    animator.SetAnimate(true);
    clock.advance(1000);
    EXPECT_EQ(animator.ImageIndex(), 0);
}
