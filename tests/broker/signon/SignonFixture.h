/*
 * Gives the sign-on tests two layers of setup: settings that begin blank, and on top of them a
 * broker connected to a loopback server. The base fixture also has helpers that fill in the server
 * list and press form buttons by object name. The derived one runs the base setup first, then
 * connects, and at teardown fails the test if the server recorded violations.
 */
#pragma once

#include "broker/BrokerSettings.h"
#include "broker/TzvRPCBroker.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace zv::signontest {

// Each test starts from an empty settings file.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(BrokerSettingsFile());
    }

    static void setServers(const QStringList &entries, int editLevel, const QString &defaultServer = {})
    {
        for (const QString &entry : entries) {
            // Splits at the first equals sign, so "A=host=1" is stored under "A" with the value
            // "host=1".
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            WriteSetting(ssServers, entry.left(eq), entry.mid(eq + 1));
        }
        WriteSetting(ssSettings, QStringLiteral("ServerEdit"), QString::number(editLevel));
        if (!defaultServer.isEmpty())
            WriteSetting(ssSettings, QStringLiteral("DefaultServer"), defaultServer);
    }

    static void click(QDialog &form, const char *name)
    {
        auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
        // A fatal assertion leaves only this helper, so the calling test runs on after a missing
        // button.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

// A broker signed on to a loopback server by a stand-in sign-on.
class BrokerFormTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        server = std::make_unique<testkit::LoopbackBrokerServer>();
        broker = std::make_unique<TzvRPCBroker>();
        broker->SetServer(server->address());
        broker->SetPort(server->port());
        broker->SetSignonHandler([](TzvRPCBroker &b, bool) {
            b.SetSessionInfo(QStringLiteral("42^value^OLD DIVISION"));
            return true;
        });
        ASSERT_TRUE(broker->ConnectBroker());
    }

    void TearDown() override
    {
        // The broker goes before the violations are read, so that anything its destruction sets
        // off is counted too.
        broker.reset();
        if (server) {
            EXPECT_TRUE(server->violations().isEmpty()) << server->violations().join(u'\n').toStdString();
        }
        server.reset();
    }

    // The requests the server saw for one procedure.
    int callsOf(const QString &rpc) const
    {
        int n = 0;
        for (const testkit::LoggedRequest &r : server->requests())
            n += r.request.type == 'R' && r.request.rpcName() == rpc ? 1 : 0;
        return n;
    }

    // Declared before the broker, so that plain member destruction also ends the broker first.
    std::unique_ptr<testkit::LoopbackBrokerServer> server;
    std::unique_ptr<TzvRPCBroker> broker;
};

} // namespace zv::signontest
