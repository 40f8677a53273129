/*
 * Runs a private dbus-daemon for a test process and records the context signals sent on it.
 * start() must succeed before a ContextAnnouncements is made, because the listener connects to
 * whichever session bus the environment names at that moment. Signals then gather in a list that
 * hear() hands over and empties.
 */
#include "testkit/dbus/PrivateSessionBus.h"

#include "testkit/ChildProcess.h"
#include "testkit/WaitFor.h"

#include <QCoreApplication>

namespace zv::testkit {

namespace {

const QString path = QStringLiteral("/org/zovanti/Clinical");
const QString interface = QStringLiteral("org.zovanti.Clinical.Context");
const QString signal = QStringLiteral("Notify");

} // namespace

PrivateSessionBus::PrivateSessionBus() = default;

PrivateSessionBus::~PrivateSessionBus() = default; // the daemon stops with its owner

bool PrivateSessionBus::start()
{
    // A member, so the daemon lives as long as this object, or until start() is called again.
    m_daemon = std::make_unique<ChildProcess>();
    if (!m_daemon->start(QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")})) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon->errorString();
        return false;
    }
    // The address is its first line.
    if (!m_daemon->waitForOutput([](const QByteArray &said) { return !said.isEmpty(); }, 10000 * waitScale())) {
        m_error = QStringLiteral("dbus-daemon gave no address: ") + m_daemon->endText() + QLatin1Char(' ')
                  + QString::fromLocal8Bit(m_daemon->standardError());
        return false;
    }
    const QByteArray output = m_daemon->standardOutput();
    const QByteArray address = output.left(output.indexOf('\n')).trimmed();
    if (address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    // libdbus reads this variable when a session connection is opened, so connections made earlier
    // are not moved.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool PrivateSessionBus::startForProcess(QString *error)
{
    static PrivateSessionBus bus;
    // Initialised once, so a failed start is remembered and not retried.
    static const bool started = bus.start();
    if (!started && error)
        *error = bus.errorString();
    return started;
}

ContextAnnouncements::ContextAnnouncements(const QString &connectionName)
    : m_name(connectionName)
{
    // A named connection is separate from QDBusConnection::sessionBus(), so each listener needs a
    // name of its own.
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
    // The empty service name accepts the signal from any sender.
    m_listening = m_bus.isConnected()
                  && m_bus.connect(QString(), path, interface, signal, this, SLOT(onNotify(QString, QString, QString)));
}

ContextAnnouncements::~ContextAnnouncements()
{
    if (m_listening)
        m_bus.disconnect(QString(), path, interface, signal, this, SLOT(onNotify(QString, QString, QString)));
    QDBusConnection::disconnectFromBus(m_name);
}

QStringList ContextAnnouncements::hear(int count)
{
    waitFor([&] { return m_heard.size() >= count; });
    // Delivers signals beyond the expected count too, so a test can notice a surplus announcement.
    QCoreApplication::processEvents();
    return std::exchange(m_heard, {});
}

void ContextAnnouncements::onNotify(const QString &message, const QString &sender, const QString &text)
{
    m_heard << message + QLatin1Char('|') + sender + QLatin1Char('|') + text;
}

} // namespace zv::testkit
