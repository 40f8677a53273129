#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

namespace {

// Qt asks the factory about objects of every library, the browser engine's among them, built
// without the type information a checked member call needs, or half made: under a class name
// of Qt's other than the two it serves, it must read nothing of the object. Here the object
// is no object at all: zeroed memory, whose first read of it would follow a null pointer.
TEST(AccessibilityFactory, ReadsNothingOfAnObjectUnderAClassNameOfQtsItDoesNotServe)
{
    alignas(QObject) std::array<std::byte, sizeof(QObject) * 4> none{};
    auto *notAnObject = reinterpret_cast<QObject *>(none.data());
    for (const char *name : {"QtWebEngineCore::RenderWidgetHostViewQtDelegateItem", "QQuickItem", "QObject", "QWidget",
                             "QLineEdit", "QScrollBar", "QDialog", "QWindow"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zv::ui::accessibleFactory(QString::fromLatin1(name), notAnObject), nullptr);
    }
    EXPECT_EQ(zv::ui::accessibleFactory(QStringLiteral("zv::Anything"), nullptr), nullptr);
}

// What it does serve it still serves, each at the object's own class only.
TEST(AccessibilityFactory, AnswersAPlainListViewAndTabWidgetAtTheirOwnClassOnly)
{
    // Made by the factory alone, so handed to Qt's registry to be deleted.
    const auto roleOf = [](const char *name, QObject *object) {
        QAccessibleInterface *iface = zv::ui::accessibleFactory(QString::fromLatin1(name), object);
        if (!iface)
            return QAccessible::NoRole;
        const QAccessible::Role role = iface->role();
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(iface));
        return role;
    };
    QListView list;
    QListWidget derived;
    QTabWidget tabs;
    EXPECT_EQ(roleOf("QListView", &list), QAccessible::List);
    EXPECT_NE(roleOf("QTabWidget", &tabs), QAccessible::NoRole);
    // Asked under a base's name, a class derived from it is Qt's own to serve.
    EXPECT_EQ(roleOf("QListView", &derived), QAccessible::NoRole);
    EXPECT_EQ(roleOf("QListWidget", &derived), QAccessible::NoRole);
}

} // namespace
