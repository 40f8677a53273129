#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv::testkit {

class ChildProcess;

// A session bus of a test's own (a dbus-daemon it starts and stops), so that what the context
// adapter announces is heard without the desktop's bus, and nothing reaches that one.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Starts the daemon and points the process's session bus at it; false (with
    // errorString()) when it did not start. Call it before anything in the process connects
    // to a session bus: Qt keeps the first connection for good.
    bool start();
    QString errorString() const { return m_error; }

    // The process's own bus, started by the first call and kept until the process ends: Qt
    // keeps its first session bus connection for good, so a suite run again in the same
    // process (--gtest_repeat) must find the bus it had. False, with *error, when it did not
    // start (and so on every later call).
    static bool startForProcess(QString *error);

private:
    std::unique_ptr<ChildProcess> m_daemon;
    QString m_error;
};

// Hears the context announcements ("Notify" of org.zovanti.Clinical.Context on
// /org/zovanti/Clinical) on a connection of its own, as another application would.
class ContextAnnouncements : public QObject
{
    Q_OBJECT
public:
    explicit ContextAnnouncements(const QString &connectionName);
    ~ContextAnnouncements() override;

    bool isListening() const { return m_listening; }
    // What was heard since the last call, each "message|sender|text", once count came (or the
    // wait's bound passed) and the event loop turned once more for anything behind them.
    QStringList hear(int count);

private Q_SLOTS:
    void onNotify(const QString &message, const QString &sender, const QString &text);

private:
    QString m_name;
    QDBusConnection m_bus{QString()};
    bool m_listening = false;
    QStringList m_heard;
};

} // namespace zv::testkit
