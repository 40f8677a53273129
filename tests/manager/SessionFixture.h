#pragma once

#include "ManagerFixture.h"

#include "broker/TPoll.h"
#include "manager/ManagerFrames.h"
#include "testkit/broker/SessionModule.h"
#include "testkit/broker/ShutdownModule.h"

#include <QTreeWidget>

namespace zvManager::test {

// The page of a caption in the main form's fixed order.
inline int pageIndex(const QString &caption)
{
    const auto &frames = ManagerFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].caption == caption)
            return int(i);
    }
    return -1;
}

// The utility on a server that also knows its sessions, virtual workstations and the
// shutdown procedures.
class SessionTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        server.installModule(sessions);
        server.installModule(shutdownModule);
    }

    // Signs on with the page of the caption active.
    void startOn(const QString &caption)
    {
        start(hostArguments() << QStringLiteral("-tab=") + QString::number(pageIndex(caption)));
        ASSERT_TRUE(signedOn());
    }

    QString ownSession() const { return QString::number(shared->RPCBroker().SessionID); }

    // Waits for a condition that a server event satisfies, asking the poller not to wait
    // out its interval.
    template <class Cond>
    bool waitForEvent(Cond cond, int timeoutMs = 5000)
    {
        return zv::testkit::waitFor([&] {
            if (shared)
                if (zv::TPoll *poller = shared->RPCBroker().Poller())
                    poller->Wake();
            return cond();
        }, timeoutMs);
    }

    static QTreeWidgetItem *rowOf(QTreeWidget *list, int session)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == QString::number(session))
                return list->topLevelItem(i);
        }
        return nullptr;
    }

    static QStringList sessionsListed(QTreeWidget *list)
    {
        QStringList numbers;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            numbers << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
        numbers.sort();
        return numbers;
    }

    static zv::testkit::VirtualWorkstation workstation(int session, const QString &user)
    {
        zv::testkit::VirtualWorkstation ws;
        ws.session = session;
        ws.user = user;
        ws.station = QStringLiteral("WS-%1").arg(session);
        ws.process = QString::number(session + 7000);
        return ws;
    }

    zv::testkit::SessionModule sessions{signon};
    zv::testkit::ShutdownModule shutdownModule{signon};
};

} // namespace zvManager::test
