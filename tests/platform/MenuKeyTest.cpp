/*
 * Checks that Shift+F10 brings up a widget's context menu once the menu key has been installed on
 * the application. The fixture shows a window with a line box and a list and turns their menu
 * requests into class names in a shared list, so order and count can be compared. One test covers
 * the request itself, the other the position a view's request carries. The window must be active
 * before keys are sent, and the handler is removed after each test.
 */
#include "platform/ui/MenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a line box and a list whose menus record the requests they get.
class MenuKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        box = new QLineEdit(&window);
        list = new QListWidget(&window);
        list->addItems({QStringLiteral("first"), QStringLiteral("second")});
        layout->addWidget(box);
        layout->addWidget(list);
        // With this policy a widget emits a signal instead of opening a menu, so no popup holds up
        // the test.
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(list)}) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(w, &QWidget::customContextMenuRequested, w,
                             [this, w](const QPoint &) { requests << w->metaObject()->className(); });
        }
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The handler belongs to the application and would outlive the fixture; the first test begins
    // by expecting no requests, so it must start without one. Deleting null is harmless if none
    // was installed.
    void TearDown() override { delete qApp->findChild<QObject *>(QStringLiteral("zvMenuKey")); }

    QWidget window;
    QLineEdit *box = nullptr;
    QListWidget *list = nullptr;
    QStringList requests;
};

} // namespace

TEST_F(MenuKey, ShiftF10AsksTheFocusWidgetForItsMenu)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(requests.isEmpty()) << "not installed: Qt asks for no menu";

    zv::ui::installMenuKey(qApp);
    zv::ui::installMenuKey(qApp); // once is enough
    QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // Two names after two installs: a second handler at work would have doubled the entries.
    EXPECT_EQ(requests, (QStringList{"QLineEdit", "QListWidget"}));

    // F10 alone and with other keys held is no request.
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
        QTest::keyClick(list, Qt::Key_F10, held);
    EXPECT_EQ(requests.size(), 2);
}

// A view's request comes at its current item, the point in its viewport as a click gives it.
TEST_F(MenuKey, ShiftF10AsksAViewAtItsCurrentItem)
{
    zv::ui::installMenuKey(qApp);
    list->setFocus();
    list->setCurrentRow(1);
    QPoint at;
    QPoint globalAt;
    struct Spy : QObject
    {
        QPoint *at;
        QPoint *globalAt;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ContextMenu) {
                *at = static_cast<QContextMenuEvent *>(event)->pos();
                *globalAt = static_cast<QContextMenuEvent *>(event)->globalPos();
            }
            // Returning false lets the event go on to the list; the spy only looks.
            return false;
        }
    } spy;
    spy.at = &at;
    spy.globalAt = &globalAt;
    list->installEventFilter(&spy);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    list->removeEventFilter(&spy);
    // The item's rectangle is in viewport coordinates, which is why the global point is mapped
    // from the viewport and not from the list with its frame.
    const QRect item = list->visualItemRect(list->item(1));
    EXPECT_EQ(at, item.center());
    EXPECT_EQ(globalAt, list->viewport()->mapToGlobal(item.center()));
}
