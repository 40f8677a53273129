/*
 * Drives a picture frame through its actions, keys and labels, and compares zoom, page, status
 * text and change signal with fixed expectations. The fixture keeps its own handle on the picture
 * the frame shows; show() hands a new one over and waits until loading and sizing have ended, so
 * the checks see a settled state. The enabled states follow UpdateActions, which is called after a
 * change and before they are read.
 */
#include "imaging/frames/TfraImageFrame.h"

#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/graphics/TzvIndeterminateProgressBar.h"
#include "tests/imaging/ImagingSamples.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

class ImageFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.resize(800, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override
    {
        // The frame lets go of the picture first and the fixture's handle follows, so neither
        // still holds it when the check for workers runs.
        frame.SetGraphic(nullptr);
        graphic.reset();
        samples::expectNoWorkers();
    }

    // Shows the picture and waits until it has loaded and been sized.
    void show(const QByteArray &bytes)
    {
        graphic = samples::graphicOf(bytes);
        frame.SetGraphic(graphic);
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(samples::settled(graphic));
        // The picture can be loaded while the viewer is still busy with it, so both are waited
        // for.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !frame.Viewer->GetBusy(); }));
        QCoreApplication::processEvents();
        frame.UpdateActions();
    }

    TfraImageFrame frame;
    IGraphicPtr graphic;
};

} // namespace

TEST(ImageFrameTexts, ZoomStepsDataSizesAndZoomTexts)
{
    // Halfway between two whole steps the lower one wins: 1.5 gives 7, the index of 1, and 7.5
    // gives 13 while 7.51 already gives 14. At the small end 0.035, midway between 0.02 and 0.05,
    // gives 1.
    const struct
    {
        double scale;
        int index;
    } steps[] = {{0.02, 0}, {0.035, 1}, {0.25, 3}, {1.0 / 3, 4}, {0.5, 5}, {0.825, 6}, {1, 7}, {1.5, 7},
                 {2.5, 8}, {4.5, 10}, {7.5, 13}, {7.51, 14}, {8, 14}};
    for (const auto &row : steps) {
        SCOPED_TRACE(row.scale);
        EXPECT_EQ(TfraImageFrame::ZoomIndex(row.scale), row.index);
    }
    // The limits are sharp: 1024 still counts in bytes, and 1025 / 1024 = 1.001 shows as 1.0 KB.
    // 1048575 / 1024 = 1023.999 rounds to 1024.0 KB, because the unit is chosen from the byte
    // count and not from the rounded text.
    EXPECT_EQ(TfraImageFrame::DataSizeText(1024), QStringLiteral("1024 bytes"));
    EXPECT_EQ(TfraImageFrame::DataSizeText(1025), QStringLiteral("1.0 KB"));
    EXPECT_EQ(TfraImageFrame::DataSizeText(1048575), QStringLiteral("1024.0 KB"));
    EXPECT_EQ(TfraImageFrame::DataSizeText(1048576), QStringLiteral("1.0 MB"));
    // The decimal appears only where it says something: 33.3% for a third, but 25% and not 25.0%.
    EXPECT_EQ(TfraImageFrame::ZoomText(1.0 / 3), QStringLiteral("33.3%"));
    EXPECT_EQ(TfraImageFrame::ZoomText(1), QStringLiteral("100%"));
    EXPECT_EQ(TfraImageFrame::ZoomText(0.25), QStringLiteral("25%"));
}

TEST_F(ImageFrame, ZoomGoesByTheFixedSteps)
{
    show(samples::png(200, 100));
    const struct
    {
        const char *name;
        double from;
        double in; // 0: disabled
        double out;
    } rows[] = {
        {"actual size", 1, 2, 0.66},
        {"a quarter", 0.25, 0.33, 0.10},
        {"largest", 8, 0, 7},
        {"smallest", 0.02, 0.05, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto &[action, wanted] : {std::pair{frame.actZoomIn, row.in}, std::pair{frame.actZoomOut, row.out}}) {
            // Set again for each action, because a triggered zoom in has already moved the scale
            // that zoom out should start from.
            frame.Viewer->SetScale(row.from);
            frame.UpdateActions();
            EXPECT_EQ(action->isEnabled(), wanted != 0);
            if (wanted != 0) {
                action->trigger();
                EXPECT_DOUBLE_EQ(frame.Viewer->Scale(), wanted);
            }
        }
    }
    // The loop leaves another scale behind. At 1 the actual size action has nothing to do; once
    // best fit is chosen, the two actions swap their enabled states.
    frame.Viewer->SetScale(1);
    frame.UpdateActions();
    EXPECT_FALSE(frame.actActualSize->isEnabled());
    frame.actBestFit->trigger();
    EXPECT_EQ(frame.Viewer->ZoomMode(), TZoomMode::zmBestFit);
    frame.UpdateActions();
    EXPECT_FALSE(frame.actBestFit->isEnabled());
    EXPECT_TRUE(frame.actActualSize->isEnabled());
}

TEST_F(ImageFrame, ASmallPictureOpensAtActualSizeALargeOneFitted)
{
    show(samples::png(200, 100));
    EXPECT_EQ(frame.Viewer->ZoomMode(), TZoomMode::zmScale);
    EXPECT_DOUBLE_EQ(frame.Viewer->Scale(), 1);
    // The number of bytes depends on the encoder, so the expected text is built from the picture's
    // own size.
    const QString size = TfraImageFrame::DataSizeText(graphic->GetSize());
    EXPECT_EQ(frame.lblStatus->text(), QStringLiteral("image/png 200 x 100 pixels  ") + size + QStringLiteral("  100%"));

    show(samples::png(3000, 200)); // wider than the viewer, though not as high
    // One side that does not fit is enough: 3000 pixels exceed the 800 of the frame, although 200
    // would fit its height.
    EXPECT_EQ(frame.Viewer->ZoomMode(), TZoomMode::zmBestFit);
    EXPECT_LT(frame.Viewer->Scale(), 1);

    frame.SetGraphic(nullptr);
    EXPECT_EQ(frame.lblStatus->text(), QStringLiteral("No Image"));
    frame.UpdateActions();
    for (QAction *a : {frame.actZoomIn, frame.actZoomOut, frame.actBestFit, frame.actActualSize, frame.actRotateLeft})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->objectName());
}

TEST_F(ImageFrame, ManyPagesShowTheirButtonsAndTurnByKey)
{
    show(samples::png(200, 100));
    EXPECT_FALSE(frame.actPrior->isVisible());
    EXPECT_FALSE(frame.actNext->isVisible());
    EXPECT_FALSE(frame.btnPage->isVisible());

    show(samples::tiff(5, 120, 80));
    EXPECT_TRUE(frame.actPrior->isVisible());
    EXPECT_TRUE(frame.actNext->isVisible());
    EXPECT_EQ(frame.btnPage->text(), QStringLiteral("1"));
    EXPECT_EQ(frame.popPages->actions().size(), 5);
    EXPECT_FALSE(frame.actPrior->isEnabled());
    EXPECT_TRUE(frame.actNext->isEnabled());

    frame.Viewer->setFocus();
    // Presses a key, waits for the picture to settle and checks the page in the viewer, on the
    // button and in the picture itself. The width proves that the page really was loaded: page 4
    // is 120 + 4 - 1 = 123 pixels wide.
    const auto turn = [&](Qt::Key key, int page) {
        samples::settleAfter(graphic, [&] { QTest::keyClick(frame.Viewer, key); });
        QCoreApplication::processEvents();
        frame.UpdateActions();
        EXPECT_EQ(frame.Viewer->GetActiveFrame(), page);
        EXPECT_EQ(frame.btnPage->text(), QString::number(page));
        EXPECT_EQ(graphic->GetWidth(), 120 + page - 1); // each page is one pixel wider
    };
    turn(Qt::Key_PageDown, 2);
    turn(Qt::Key_Right, 3);
    turn(Qt::Key_Down, 4);
    turn(Qt::Key_Up, 3);
    turn(Qt::Key_Left, 2);
    turn(Qt::Key_PageUp, 1);

    // The menu counts from 0 and the pages from 1, so action 4 opens page 5, the last one, and
    // there is no next page to go to.
    samples::settleAfter(graphic, [&] { frame.popPages->actions().at(4)->trigger(); });
    frame.UpdateActions();
    EXPECT_EQ(frame.Viewer->GetActiveFrame(), 5);
    EXPECT_FALSE(frame.actNext->isEnabled());
}

TEST_F(ImageFrame, RotationTellsTheOwnerTheDataChanged)
{
    show(samples::png(200, 100));
    int changes = 0;
    QObject::connect(&frame, &TfraImageFrame::DataChanged, [&] { ++changes; });
    ASSERT_TRUE(frame.actRotateRight->isEnabled());
    samples::settleAfter(graphic, [&] { frame.actRotateRight->trigger(); });
    // The signal need not have come when the picture settles, so the count is waited for.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return changes > 0; }));
    EXPECT_EQ(QSize(graphic->GetWidth(), graphic->GetHeight()), QSize(100, 200));
    EXPECT_TRUE(frame.lblStatus->text().contains(QStringLiteral("100 x 200 pixels")));

    show(samples::gif()); // a GIF has a time dimension: it never rotates
    EXPECT_FALSE(frame.actRotateLeft->isEnabled());
    EXPECT_FALSE(frame.actRotateRight->isEnabled());
}

TEST_F(ImageFrame, EveryToolBarCommandHasAKey)
{
    show(samples::png(200, 100));
    frame.Viewer->setFocus();
    const struct
    {
        const char *name;
        Qt::Key key;
        double from;
        double scale; // 0: best fit
    } zooms[] = {
        {"zoom in", Qt::Key_Plus, 1, 2},
        {"zoom in, unshifted", Qt::Key_Equal, 1, 2},
        {"zoom out", Qt::Key_Minus, 1, 0.66},
        {"best fit", Qt::Key_0, 1, 0},
        {"actual size", Qt::Key_1, 0.5, 1},
    };
    for (const auto &row : zooms) {
        SCOPED_TRACE(row.name);
        // Each row sets its own start, so the zoom left by the row before does not matter.
        frame.Viewer->SetScale(row.from);
        frame.UpdateActions();
        QTest::keyClick(frame.Viewer, row.key, Qt::ControlModifier);
        if (row.scale == 0) {
            EXPECT_EQ(frame.Viewer->ZoomMode(), TZoomMode::zmBestFit);
        } else {
            EXPECT_EQ(frame.Viewer->ZoomMode(), TZoomMode::zmScale);
            EXPECT_DOUBLE_EQ(frame.Viewer->Scale(), row.scale);
        }
    }
    samples::settleAfter(graphic, [&] { QTest::keyClick(frame.Viewer, Qt::Key_R, Qt::ControlModifier); });
    EXPECT_EQ(QSize(graphic->GetWidth(), graphic->GetHeight()), QSize(100, 200));
    // The left turn undoes the right one: 200 x 100 becomes 100 x 200 and then 200 x 100 again.
    samples::settleAfter(graphic, [&] { QTest::keyClick(frame.Viewer, Qt::Key_L, Qt::ControlModifier); });
    EXPECT_EQ(QSize(graphic->GetWidth(), graphic->GetHeight()), QSize(200, 100));
}

TEST_F(ImageFrame, AStreamThatHoldsNoPictureChangesNothing)
{
    show(samples::png(200, 100));
    QBuffer garbage;
    garbage.setData("no picture here");
    garbage.open(QIODevice::ReadOnly);
    EXPECT_FALSE(frame.Load(garbage));
    // A refused stream must leave the very same picture object in place, not an equal copy.
    EXPECT_EQ(frame.Graphic(), graphic);

    // PreLoad puts up the waiting state before there are any bytes; it ends only when the picture
    // loaded afterwards is ready.
    frame.PreLoad();
    EXPECT_EQ(frame.lblStatus->text(), QStringLiteral("Loading..."));
    EXPECT_TRUE(frame.ProgressBar->isVisible());
    QBuffer good;
    good.setData(samples::jpeg(64, 48));
    good.open(QIODevice::ReadOnly);
    ASSERT_TRUE(frame.Load(good));
    // Load made a new picture, so the fixture's handle moves on to it. Otherwise the wait below
    // would look at the old one, which settled long ago.
    graphic = frame.Graphic();
    ASSERT_TRUE(samples::settled(graphic));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !frame.ProgressBar->isVisible(); }));
    EXPECT_TRUE(frame.lblStatus->text().startsWith(QStringLiteral("image/jpeg 64 x 48 pixels")));
}
