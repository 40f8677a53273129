/*
 * Gives a test its own server, record store and connected broker, so that both what a component
 * sends and what the store ends up holding can be checked. SetUp fills the store, installs the
 * module and then connects; a derived fixture has to call it before handing the broker to its
 * components. lastRequest and named read the server's request log, while storedValue looks
 * straight into the store.
 */
#pragma once

#include "broker/TzvRPCBroker.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv::fmtest {

inline const QString kFile = QStringLiteral("19930.2");

// A signed-on broker against a loopback server whose FileMan module holds a small registry
// file: .01 name (required), 1 count (numeric), 2 active (YES/NO), 99 notes (text).
class FileManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<testkit::LoopbackBrokerServer>();
        fileman.withStore([](testkit::FileManStore &store) {
            using testkit::FileManField;
            store.defineFile({kFile, QStringLiteral("OBJECT REGISTRY"), {},
                              {FileManField::freeText(QStringLiteral(".01"), QStringLiteral("NAME"), true, 30)
                                   .withHelp({QStringLiteral("Answer with 3-30 characters.")}),
                               FileManField::numeric(QStringLiteral("1"), QStringLiteral("COUNT"), 0, 99)
                                   .withHelp({QStringLiteral("Type a number from 0 to 99."),
                                              QStringLiteral("No decimals.")}),
                               FileManField::set(QStringLiteral("2"), QStringLiteral("ACTIVE"),
                                                 {{QStringLiteral("1"), QStringLiteral("YES")},
                                                  {QStringLiteral("0"), QStringLiteral("NO")}}),
                               FileManField::wordProcessing(QStringLiteral("99"), QStringLiteral("NOTES"))},
                              {},
                              {}});
            const char *names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};
            // Records are numbered from 1 in this order, and tests rely on it. COUNT equals the
            // record number and ACTIVE is its lowest bit: BRAVO is record 2 with "2" and "0",
            // CHARLIE is record 3 with "3" and "1". The next record added gets number 6.
            int count = 0;
            for (const char *name : names) {
                store.addRecord(kFile, {},
                                {{QStringLiteral(".01"), QString::fromLatin1(name)},
                                 {QStringLiteral("1"), QString::number(++count)},
                                 {QStringLiteral("2"), QString::number(count % 2)}});
            }
            store.setText(kFile, QStringLiteral("2,"), QStringLiteral("99"),
                          {QStringLiteral("First line"), QStringLiteral("second <b>line</b>")});
        });
        server->installModule(fileman);
        broker = std::make_unique<TzvRPCBroker>();
        broker->SetServer(server->address());
        broker->SetPort(server->port());
        // Answers the sign-on in code, so connecting needs no dialog; returning true accepts it.
        broker->SetSignonHandler([](TzvRPCBroker &b, bool) {
            b.SetSessionInfo(QStringLiteral("42^value^division"));
            return true;
        });
        // A fatal failure leaves only this function: a derived SetUp still runs on after its call,
        // though the test body is skipped.
        ASSERT_TRUE(broker->ConnectBroker());
    }

    void TearDown() override
    {
        // The broker goes first, while the server it is connected to still exists.
        broker.reset();
        server.reset();
    }

    // The last request of that procedure, as the server read it.
    testkit::BrokerRequest lastRequest(const QString &rpc) const
    {
        const auto log = server->requests();
        // Walks backwards so the newest call wins, for example the EDIT that follows an ADD of the
        // same procedure.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->request.rpcName() == rpc)
                return it->request;
        }
        // Not fatal: the caller goes on with an empty request, and its own checks then fail as
        // well.
        ADD_FAILURE() << "no request " << rpc.toStdString();
        return {};
    }

    // A named entry of parameter 1 ("FILE", "FIELDS", ...); absent reads as null.
    static std::optional<QString> named(const testkit::BrokerRequest &request, const QString &name, int index = 1)
    {
        const testkit::RpcParameter *p = request.param(index);
        // Subscripts are stored with their quotes, so FILE is looked up as "FILE" including the
        // quote characters.
        const QString key = QLatin1Char('"') + name + QLatin1Char('"');
        if (!p || !p->hasSubscript(key))
            return std::nullopt;
        return p->value(key);
    }

    // The iens carries its closing comma, as in "4,". A missing record gives a marker text, so it
    // can't be mistaken for an empty field.
    QString storedValue(const QString &iens, const QString &field)
    {
        return fileman.withStore([&](testkit::FileManStore &store) {
            const testkit::FileManRecord *r = store.record(kFile, iens);
            return r ? r->values.value(field) : QStringLiteral("<no record>");
        });
    }

    std::unique_ptr<testkit::LoopbackBrokerServer> server;
    // Tests keep reading and changing this store while the server answers from it, for example to
    // hold a lock between two calls.
    testkit::FileManModule fileman;
    std::unique_ptr<TzvRPCBroker> broker;
};

} // namespace zv::fmtest
