#pragma once

#include "common/dates/DateFunctions.h"
#include "common/session/zvInit.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

// The date controls' tests: a fake host whose server reads typed dates from a table, its
// day 5 January 2004 09:30, and a workstation clock a day behind it.
class DateHostFixture : public ::testing::Test
{
protected:
    static constexpr const char *kParse = "XANQMRPC STRTODAT";

    void SetUp() override
    {
        zv::ReleaseAll();
        setServerNow(QDate(2004, 1, 5), QTime(9, 30));
        host.session()->setFallback([this](const zv::testkit::FakeCall &call) {
            if (call.name != QLatin1String(kParse))
                return zv::testkit::FakeReply::failure(QStringLiteral("no such RPC: ") + call.name);
            const QString text = call.params.array()->at(0).toString();
            return zv::testkit::FakeReply::text(m_readings.value(text, QStringLiteral("-1")));
        });
    }

    void TearDown() override { zv::ReleaseAll(); }

    void setServerNow(QDate date, QTime time)
    {
        host.session()->setServerNow(zv::TDateTime::fromDate(date, time).value());
    }
    // What the server answers for a typed text; anything not listed reads as -1.
    void serverReads(const QString &text, const QString &reply) { m_readings.insert(text, reply); }
    void disconnect() { host.session()->setConnectionState(0); }

    // The texts sent to be read, in order; every one must carry the flags "PTSX".
    QStringList parsedTexts() const
    {
        QStringList texts;
        for (const auto &call : host.session()->callsOf(QLatin1String(kParse))) {
            EXPECT_EQ(call.method, QStringLiteral("RPCStr"));
            EXPECT_EQ(call.params.array()->at(1).toString(), QStringLiteral("PTSX"));
            texts << call.params.array()->at(0).toString();
        }
        return texts;
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2004, 1, 4), QTime(8, 0))};
    zv::testkit::FakeHost host;
    zv::testkit::ScriptedPrompts prompts;

private:
    QHash<QString, QString> m_readings;
};
