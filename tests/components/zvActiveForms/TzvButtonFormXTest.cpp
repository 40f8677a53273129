/*
 * Checks a clickable tile and a button control through subclasses that count clicks and can throw
 * from the click handler. A mouse click on the inner panel or button must reach the overridden
 * handler, and an error thrown there must end in a message box and leave the control usable.
 */
#include "components/zvActiveForms/TzvButtonFormX.h"
#include "components/zvActiveForms/TzvButtonX.h"
#include "platform/Error.h"
#include "testkit/ScriptedPrompts.h"

#include <QFrame>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CountingTile : public zvActiveForms::TzvButtonFormX
{
public:
    int clicks = 0;
    bool fail = false;

protected:
    void ClickEvent() override
    {
        // Counted before the throw, so a failing click counts as well.
        ++clicks;
        if (fail)
            throw zv::Error(QStringLiteral("The click failed"));
    }
};

class CountingButton : public zvActiveForms::TzvButtonX
{
public:
    int clicks = 0;

protected:
    void ButtonClick() override
    {
        // The base handler runs first, so the error comes after its normal work.
        TzvButtonX::ButtonClick();
        ++clicks;
        throw zv::Error(QStringLiteral("No report"));
    }
};

} // namespace

TEST(TzvButtonFormX, AClickOnThePanelIsAClickOnTheTileAndAFailureIsShown)
{
    CountingTile tile;
    tile.resize(120, 60);
    tile.show();
    QTest::mouseClick(tile.pnlButton, Qt::LeftButton);
    EXPECT_EQ(tile.clicks, 1);

    tile.fail = true;
    zv::testkit::ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDOK, QStringLiteral("The click failed"));
    QTest::mouseClick(tile.pnlButton, Qt::LeftButton);
    EXPECT_EQ(tile.clicks, 2);

    // Disabling a widget disables its children, so the panel takes no click and the count stays at
    // 2.
    tile.setEnabled(false);
    QTest::mouseClick(tile.pnlButton, Qt::LeftButton);
    EXPECT_EQ(tile.clicks, 2);
}

TEST(TzvButtonFormX, TheCaptionSitsAtTheTopOrInTheMiddle)
{
    CountingTile tile;
    tile.setCaption(QStringLiteral("<b>Postings</b>"));
    EXPECT_EQ(tile.Caption(), QStringLiteral("<b>Postings</b>"));
    EXPECT_EQ(tile.captionAlignment(), Qt::AlignTop);
    tile.setCaptionAlignment(Qt::AlignVCenter);
    EXPECT_EQ(tile.captionAlignment(), Qt::AlignVCenter);
}

TEST(TzvButtonX, AFailedButtonClickIsShownAndTheButtonStaysUsable)
{
    CountingButton button;
    button.setCaption(QStringLiteral("Detail"));
    button.show();
    zv::testkit::ScriptedPrompts prompts;
    // One answer for each of the two clicks below, as each one fails with its own message box.
    prompts.answer(zv::ui::IDOK, QStringLiteral("No report"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("No report"));
    QTest::mouseClick(button.Button, Qt::LeftButton);
    QTest::mouseClick(button.Button, Qt::LeftButton);
    EXPECT_EQ(button.clicks, 2);
    EXPECT_EQ(button.Button->text(), QStringLiteral("Detail"));
}
