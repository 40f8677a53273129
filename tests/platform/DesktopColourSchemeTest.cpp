// The desktop's dark setting as its settings portal gives it, read over a session bus of the
// test's own from a stand-in for the portal.

#include "platform/ui/PaletteColours.h"

#include "testkit/dbus/PrivateSessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStyle>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// The portal's Settings interface with the one setting asked for. An older portal has Read
// alone, which wraps the value in one more variant.
class FakeSettingsPortal : public QDBusVirtualObject
{
public:
    std::atomic<uint> scheme{0};
    std::atomic<bool> hasReadOne{true};

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const bool asked = message.interface() == QLatin1String("org.freedesktop.portal.Settings")
                           && message.arguments().size() == 2
                           && message.arguments().at(0).toString() == QLatin1String("org.freedesktop.appearance")
                           && message.arguments().at(1).toString() == QLatin1String("color-scheme");
        const QDBusVariant value{QVariant::fromValue(uint(scheme))};
        if (asked && message.member() == QLatin1String("ReadOne") && hasReadOne)
            connection.send(message.createReply(QVariant::fromValue(value)));
        else if (asked && message.member() == QLatin1String("Read"))
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
        return true;
    }
};

class DesktopColourScheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A bus of the test's own, started before anything in the process connects to one.
        ASSERT_TRUE(bus.start()) << bus.errorString().toStdString();
        saved = QApplication::palette();
        theme = qgetenv("GTK_THEME");
        qunsetenv("GTK_THEME");
        // The portal answers from a thread of its own, as another process would, while the
        // program's call waits.
        portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        ASSERT_TRUE(portalBus.isConnected()) << portalBus.lastError().message().toStdString();
        portal = std::make_unique<FakeSettingsPortal>();
        portal->moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get()));
    }
    void TearDown() override
    {
        portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        portalBus.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        thread.quit();
        thread.wait();
        portal.reset();
        QApplication::setPalette(saved);
        if (!theme.isNull())
            qputenv("GTK_THEME", theme);
    }

    zv::testkit::PrivateSessionBus bus;
    QDBusConnection portalBus{QString()};
    QThread thread;
    std::unique_ptr<FakeSettingsPortal> portal;
    QPalette saved;
    QByteArray theme;
};

} // namespace

// Dark through the portal's colour scheme gives the dark palette, with the portal of today and
// an older one alike; light, no preference or no portal at all keep the palette as it was.
TEST_F(DesktopColourScheme, ThePortalsDarkSchemeGivesTheDarkPalette)
{
    const struct
    {
        const char *name;
        bool running; // the portal is on the bus
        uint scheme;
        bool hasReadOne;
        bool dark;
    } rows[] = {
        {"prefers dark", true, 1, true, true},
        {"prefers dark, an older portal", true, 1, false, true},
        {"prefers light", true, 2, true, false},
        {"no preference", true, 0, true, false},
        {"no portal", false, 1, true, false},
    };
    const QPalette light = QApplication::style()->standardPalette();
    ASSERT_GE(zv::ui::relativeLuminance(light.color(QPalette::Window)), 0.5);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        portal->scheme = row.scheme;
        portal->hasReadOne = row.hasReadOne;
        if (row.running)
            ASSERT_TRUE(portalBus.registerService(portalService)) << portalBus.lastError().message().toStdString();
        else
            portalBus.unregisterService(portalService);
        QApplication::setPalette(light);
        EXPECT_EQ(zv::ui::desktopColourScheme(), row.running ? std::optional<uint>(row.scheme) : std::nullopt);
        zv::ui::followDesktopColourScheme();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  (row.dark ? zv::ui::darkPalette() : light).color(QPalette::Window));
    }
}
