#include "controls/listviews/TzvListGroupAccessible.h"

#include "controls/listviews/TzvListGroup.h"
#include "testkit/AccessibleTree.h"
#include "testkit/WaitFor.h"

#include <QAccessible>
#include <QApplication>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace zv;

namespace {

// What a screen reader reads of the list, top to bottom: "# heading" and item names.
QStringList read(QAccessibleInterface *list)
{
    QStringList out;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *entry = list->child(i);
        out << (entry->role() == QAccessible::Heading ? QStringLiteral("# ") : QString()) + entry->text(QAccessible::Name);
    }
    return out;
}

// Patient images as their window lists them: tiles under the names of their classes, the
// groups added as their images come (each new group goes before the others).
class ListGroupAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = std::make_unique<TzvListGroup>();
        list->setColumnCount(2);
        list->SetTileView();
        list->setAccessibleName(QStringLiteral("Images"));
        list->AddGroup(1, QStringLiteral("General"));
        list->AddGroup(2, QStringLiteral("Progress Note"));
        add(QStringLiteral("Consent for treatment"), QStringLiteral("01/02/2024"), 1);
        add(QStringLiteral("Wound, day 3"), QStringLiteral("03/04/2024"), 2);
        add(QStringLiteral("Referral letter"), QStringLiteral("05/06/2024"), 1);
        list->resize(420, 400);
        list->show();
        iface = QAccessible::queryAccessibleInterface(list.get());
        ASSERT_TRUE(iface);
    }

    void add(const QString &caption, const QString &date, int group)
    {
        auto *item = new QTreeWidgetItem(list.get());
        item->setText(0, caption);
        item->setText(1, date);
        list->SetGroup(item, group);
        list->SetTileColumns(item, {1});
    }

    std::unique_ptr<TzvListGroup> list;
    QAccessibleInterface *iface = nullptr;
};

} // namespace

TEST_F(ListGroupAccessible, HeadingsBeforeTheirItemsInTheOrderOnScreen)
{
    EXPECT_EQ(iface->role(), QAccessible::List);
    // The rows of the list are in another order: the groups were put before one another.
    EXPECT_EQ(read(iface), (QStringList{"# Progress Note", "Wound, day 3, 03/04/2024", "# General",
                                        "Consent for treatment, 01/02/2024", "Referral letter, 05/06/2024"}));
    QList<int> tops;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *entry = iface->child(i);
        EXPECT_EQ(entry->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(entry), i);
        tops << entry->rect().top();
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));

    // Groups hidden, the list is the items alone, still as shown.
    list->SetShowGroups(false);
    EXPECT_EQ(read(iface).size(), 3);
    EXPECT_FALSE(read(iface).join(u'|').contains(u'#'));
    EXPECT_EQ(testkit::findAccessibilityProblems(list.get()).problems, QStringList());
}

TEST_F(ListGroupAccessible, TheFocusIsOnTheCurrentItemCountedAsShown)
{
    list->activateWindow();
    QApplication::setActiveWindow(list.get());
    list->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return list->hasFocus(); }));
    list->setCurrentItem(list->topLevelItem(2));
    QAccessibleInterface *focused = iface->focusChild();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Referral letter, 05/06/2024"));
    EXPECT_EQ(iface->indexOfChild(focused), 4);
    EXPECT_EQ(TzvListGroupAccessible::childIndexOf(*list, list->currentIndex()), 4);
    EXPECT_TRUE(focused->state().focused);
}
