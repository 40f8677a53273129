/*
 * Checks that TMenuBar turns the top-level items of a QMenuBar into tool buttons that open the
 * matching submenus, and that the buttons follow when the menu is replaced, cleared or destroyed.
 */
#include "common/widgets/TMenuBar.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

std::unique_ptr<QMenuBar> mainMenu(const QStringList &captions)
{
    auto menu = std::make_unique<QMenuBar>();
    for (const QString &caption : captions)
        menu->addMenu(caption)->addAction(caption + QStringLiteral(" item"));
    return menu;
}

QStringList buttonTexts(const TMenuBar &bar)
{
    QStringList out;
    for (QToolButton *b : bar.Buttons())
        out << b->text();
    return out;
}

// Buttons on the bar, the bar's own overflow button aside.
int buttonChildren(const TMenuBar &bar)
{
    int n = 0;
    // Looks at the real child widgets, so a button left behind by an earlier menu is counted even
    // if Buttons() no longer lists it. QToolBarExtension is the class of Qt's own overflow button.
    for (QToolButton *b : bar.findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        n += b->inherits("QToolBarExtension") ? 0 : 1;
    return n;
}

} // namespace

TEST(TMenuBar, OneButtonPerTopLevelItemOpeningItsSubMenu)
{
    TMenuBar bar;
    auto menu = mainMenu({"&File", "&Edit", "&Help"});
    bar.SetMenu(menu.get());
    EXPECT_EQ(buttonTexts(bar), QStringList({"&File", "&Edit", "&Help"}));
    for (int i = 0; i < 3; ++i) {
        QToolButton *button = bar.Buttons().at(i);
        // The button opens the very QMenu of the source menu, not a copy.
        EXPECT_EQ(button->menu(), menu->actions().at(i)->menu<QMenu *>());
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    }
}

TEST(TMenuBar, ReplacingOrClearingTheMenuLeavesOneButtonPerItem)
{
    TMenuBar bar;
    auto three = mainMenu({"A", "B", "C"});
    auto two = mainMenu({"X", "Y"});
    bar.SetMenu(three.get());
    bar.SetMenu(two.get());
    EXPECT_EQ(buttonTexts(bar), QStringList({"X", "Y"}));
    EXPECT_EQ(buttonChildren(bar), 2);

    bar.SetMenu(nullptr);
    EXPECT_TRUE(bar.Buttons().isEmpty());
    EXPECT_EQ(buttonChildren(bar), 0);

    bar.SetMenu(two.get());
    // The bar is still attached to this menu when it is destroyed, so it must drop the buttons
    // without any call to SetMenu.
    two.reset(); // a menu that goes away takes its buttons along
    EXPECT_TRUE(bar.Buttons().isEmpty());
}
