/*
 * Checks that a button's alignment can be read through TResizer, as an edit's can, and that the
 * button reports size changes to a callback.
 */
#include "controls/layout/TzvAlignSpeedButton.h"

#include "common/widgets/Resizer.h"
#include "controls/layout/TzvAlignEdit.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvAlignSpeedButton, AlignIsWhatTheSizingGripsRead)
{
    QWidget form;
    auto *button = new TzvAlignSpeedButton(&form);
    auto *edit = new TzvAlignEdit(&form);
    EXPECT_EQ(button->Align(), alNone);
    button->SetAlign(alRight);
    edit->SetAlign(alClient);
    TResizer resizer;
    resizer.SetTarget(button);
    EXPECT_EQ(resizer.TargetAlign(), alRight);
    resizer.SetTarget(edit);
    EXPECT_EQ(resizer.TargetAlign(), alClient);
}

TEST(TzvAlignSpeedButton, ReportsItsResizes)
{
    TzvAlignSpeedButton button;
    QList<QSize> sizes;
    button.SetOnResize([&](TzvAlignSpeedButton *sender) { sizes << sender->size(); });
    button.show();
    button.resize(40, 22);
    // Only the last report is compared, since showing the button may already have caused others.
    EXPECT_EQ(sizes.last(), QSize(40, 22));
}
