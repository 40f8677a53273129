/*
 * Checks how a TSystemMenu attached to a form pops up and what it lists, by driving a small form
 * the way a user does and reading the menu back. The fixture builds a form with a label and one
 * Properties entry; a right click on the label or Alt+Space opens the menu, and OpenMenu() then
 * gives the popup, or null when none is up. RebuildMenus() is also called directly, to look at the
 * separator without a popup.
 */
#include "common/widgets/TSystemMenu.h"

#include "testkit/WaitFor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class SystemMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.resize(200, 100);
        label = new QLabel(QStringLiteral("text"), &form);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(label);
        menu = new TSystemMenu(&form);
        properties = menu->addAction(QStringLiteral("Properties..."));
        QObject::connect(properties, &QAction::triggered, [this] { ++triggered; });
        form.show();
    }

    // A right click on the label, which has no menu of its own, reaches the form.
    void rightClickLabel()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers before it returns, so a test can ask for OpenMenu() straight after
        // the click.
        QApplication::sendEvent(label, &event);
    }

    static QStringList texts(const QMenu *m)
    {
        QStringList out;
        for (QAction *a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    QWidget form;
    QLabel *label = nullptr;
    TSystemMenu *menu = nullptr;
    QAction *properties = nullptr;
    int triggered = 0;
};

} // namespace

TEST_F(SystemMenuTest, ContextMenuOffersTheEntriesAndRunsThem)
{
    QAction *hidden = menu->addAction(QStringLiteral("Hidden"));
    hidden->setVisible(false);
    QMenu *sub = menu->addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Inner"));

    rightClickLabel();
    QMenu *open = menu->OpenMenu();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(texts(open), QStringList({"Properties...", "More"}));
    // The popup holds the very submenu that addMenu returned, not a copy of its entries.
    EXPECT_EQ(open->actions().at(1)->menu<QMenu *>(), sub);

    properties->trigger();
    EXPECT_EQ(triggered, 1);
    open->close();
    EXPECT_TRUE(testkit::waitFor([&] { return menu->OpenMenu() == nullptr; }));
}

TEST_F(SystemMenuTest, ShortcutOpensTheSameEntries)
{
    EXPECT_EQ(menu->Shortcut(), QKeySequence(Qt::ALT | Qt::Key_Space));
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(testkit::waitFor([&] { return QApplication::activeWindow() == &form; }));
    // Qt matches a shortcut against the active window, so the key press has to wait for the
    // activation above.
    QTest::keyClick(label, Qt::Key_Space, Qt::AltModifier);
    ASSERT_NE(menu->OpenMenu(), nullptr);
    EXPECT_EQ(texts(menu->OpenMenu()), QStringList({"Properties..."}));
    menu->OpenMenu()->close();
}

TEST_F(SystemMenuTest, PopupEventRunsBeforeTheEntriesAreTaken)
{
    QAction *late = menu->addAction(QStringLiteral("Late"));
    late->setVisible(false);
    int popups = 0;
    // Late is hidden until this handler shows it, so it can be listed below only if the entries
    // are read after the handler has run.
    menu->OnPopup = [&](TSystemMenu *sender) {
        EXPECT_EQ(sender, menu);
        ++popups;
        late->setVisible(true);
    };
    rightClickLabel();
    EXPECT_EQ(popups, 1);
    ASSERT_NE(menu->OpenMenu(), nullptr);
    EXPECT_EQ(texts(menu->OpenMenu()), QStringList({"Properties...", "Late"}));
    menu->OpenMenu()->close();
}

TEST_F(SystemMenuTest, SeparatorOnlyBetweenStandardEntriesAndVisibleOnes)
{
    QMenu target;
    target.addAction(QStringLiteral("Close"));
    // The result counts the entries added and leaves the separator out: one for Properties,
    // although two actions join Close.
    EXPECT_EQ(menu->RebuildMenus(target), 1);
    EXPECT_EQ(texts(&target), QStringList({"Close", "-", "Properties..."}));

    properties->setVisible(false);
    QMenu allHidden;
    allHidden.addAction(QStringLiteral("Close"));
    EXPECT_EQ(menu->RebuildMenus(allHidden), 0);
    EXPECT_EQ(texts(&allHidden), QStringList({"Close"}));

    // With nothing visible no menu opens at all.
    rightClickLabel();
    EXPECT_EQ(menu->OpenMenu(), nullptr);
}
