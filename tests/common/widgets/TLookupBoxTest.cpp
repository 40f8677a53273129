/*
 * Checks that TLookupBox, a read-only edit with a button beside it, sizes the button to its
 * caption and passes text changes and clicks to the installed handlers.
 */
#include "common/widgets/TLookupBox.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zv;

TEST(TLookupBox, ButtonTakesTheCaptionAndItsWidth)
{
    TLookupBox box;
    EXPECT_EQ(box.Caption(), QStringLiteral("..."));
    box.SetCaption(QStringLiteral("Find"));
    EXPECT_EQ(box.Button()->text(), QStringLiteral("Find"));
    EXPECT_TRUE(box.Button()->font().bold());
    // The button is as wide as its caption plus 5 pixels, measured in its own bold font; another
    // font would give a different width.
    EXPECT_EQ(box.Button()->width(), QFontMetrics(box.Button()->font()).horizontalAdvance(QStringLiteral("Find")) + 5);
    EXPECT_TRUE(box.Edit()->isReadOnly());
    EXPECT_FALSE(box.Edit()->focusPolicy() & Qt::TabFocus);
}

TEST(TLookupBox, ChangeAndClickReachTheirHandlersWithTheBoxAsSender)
{
    TLookupBox box;
    QList<TLookupBox *> changes, clicks;
    box.SetOnChange([&](TLookupBox *sender) { changes << sender; });
    box.SetOnClick([&](TLookupBox *sender) { clicks << sender; });
    box.SetText(QStringLiteral("SMITH,JOHN"));
    EXPECT_EQ(box.Text(), QStringLiteral("SMITH,JOHN"));
    box.Click();
    EXPECT_EQ(changes, QList<TLookupBox *>({&box}));
    EXPECT_EQ(clicks, QList<TLookupBox *>({&box}));

    // Cleared handlers must be skipped, so the later text change and click leave both lists at one
    // entry.
    box.SetOnChange(nullptr);
    box.SetOnClick(nullptr);
    box.SetText(QStringLiteral("other"));
    box.Button()->click();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(clicks.size(), 1);
}
