#include "testkit/demo/DemoEducationModule.h"
#include "testkit/demo/DemoRecords.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoEducationModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { server.installModule(education); }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument)
    {
        const raw::Reply reply = raw::split(socket.request(++sequence, raw::rpcPayload(rpc, {{1, QByteArray(), argument}})));
        EXPECT_EQ(reply.code, 0) << reply.data.constData();
        return reply.data;
    }

    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument)
    {
        const QByteArray reply = text(rpc, argument);
        EXPECT_TRUE(reply.isEmpty() || reply.endsWith("\r\n")) << reply.constData();
        QList<QByteArray> out = reply.split('\n');
        out.removeLast();
        for (QByteArray &r : out)
            r.chop(1);
        return out;
    }

    DemoEducationModule education;
    LoopbackBrokerServer server;
    raw::Socket socket = raw::Socket::connectTo(server.port());
    quint8 sequence = 0;
};

QByteArray field(const QByteArray &record, int n)
{
    return record.split('^').value(n - 1);
}

} // namespace

TEST_F(DemoEducationModuleTest, TheDemoPatientHasTwoEventsEndingInCrLf)
{
    const QList<QByteArray> events = records("TAVVPED GET", QByteArray::number(demo::patient.dfn));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(field(events[0], 1), "DM-DIET");
    EXPECT_EQ(field(events[0], 15), QByteArray::number(demo::visit.ien));
    EXPECT_EQ(field(events[0], 12), "0");
    EXPECT_EQ(field(events[1], 12), "1"); // the earlier visit is closed
    EXPECT_EQ(field(events[1], 19), "E");
    EXPECT_TRUE(records("TAVVPED GET", "8").isEmpty());
}

TEST_F(DemoEducationModuleTest, AStoredOrDeletedEventPostsThePatientsEvent)
{
    server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.PED"));
    const QByteArray set = "^12^7^456^9^3^I^20^^Walked together^GM^Walk daily^^^^0^";
    EXPECT_EQ(text("TAVVPED SET", set), "3");
    EXPECT_EQ(server.pendingCount(QStringLiteral("0")), 1);
    const QList<QByteArray> events = records("TAVVPED GET", "7");
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(field(events[2], 1), "DM-EXERCISE");
    EXPECT_EQ(field(events[2], 10), "GOAL MET");
    EXPECT_EQ(field(events[2], 4), "DEMO,USER");

    EXPECT_EQ(text("TAVVPED DEL", "3"), "1");
    EXPECT_EQ(server.pendingCount(QStringLiteral("0")), 2);
    EXPECT_TRUE(text("TAVVPED DEL", "2").startsWith("-1^")); // a closed visit
    EXPECT_TRUE(text("TAVVPED SET", "^1^7^456^9^3^I^^^^^^^^^0^").startsWith("-1^")); // a category is no topic
    EXPECT_EQ(server.pendingCount(QStringLiteral("0")), 2);
}

TEST_F(DemoEducationModuleTest, ADiagnosisAndGenericTopicGiveOneTopic)
{
    const QByteArray first = text("TAVVPED SETDXTOP", "250^101");
    EXPECT_EQ(field(first, 2), "ICD 250-DIET");
    EXPECT_EQ(text("TAVVPED SETDXTOP", "250^101"), first);
    EXPECT_TRUE(text("TAVVPED SETPXTOP", "99213^999").startsWith("-1^"));
}

TEST_F(DemoEducationModuleTest, LinksAreSavedListedAndRemoved)
{
    EXPECT_EQ(text("TAVWEB SET", "2^77^Anemia^https://ref.example.org/anemia%5Ex^9^^"), "2");
    EXPECT_EQ(records("TAVWEB GET", "2^77"), QList<QByteArray>{"https://ref.example.org/anemia%5Ex^Anemia^2^77"});
    EXPECT_EQ(records("TAVWEB GET", "2^77^^^9"), QList<QByteArray>{"Anemia^https://ref.example.org/anemia%5Ex{2"});
    EXPECT_EQ(text("TAVWEB DEL", "2^77^2"), "1");
    EXPECT_TRUE(records("TAVWEB GET", "2^77").isEmpty());
    EXPECT_TRUE(text("TAVWEB SET", "2^77^^https://x.example.org/^9^^").startsWith("-1^"));
    EXPECT_TRUE(text("TAVWEB DEL", "99").startsWith("-1^"));
}

TEST_F(DemoEducationModuleTest, UserParametersRoundTrip)
{
    EXPECT_EQ(text("TAVUTL GETPARM", "VPatED-LookupOpt"), "");
    EXPECT_EQ(text("TAVUTL SETPARM", "VPatED-LookupOpt^3"), "1");
    EXPECT_EQ(text("TAVUTL GETPARM", "VPatED-LookupOpt"), "3");
    EXPECT_EQ(text("TAVUTL CHKSEC", "PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|^TAV DISABLE PAT EDU EDITING"), "1|0|0|0^0~");
}

TEST_F(DemoEducationModuleTest, AVisitsEventsAndATopicPairedWithAKnownDiagnosis)
{
    EXPECT_EQ(records("TAVVPED GET", "7^456").size(), 1);
    EXPECT_EQ(records("TAVVPED GET", "7^999").size(), 0);
    // A diagnosis the server knows names the topic by its code, and the event documented on
    // that topic carries the diagnosis in piece 22.
    const QByteArray topic = text("TAVVPED SETDXTOP", "1^101");
    EXPECT_EQ(field(topic, 2), "ICD 250.00-DIET");
    EXPECT_EQ(field(text("TAVVPED SETPXTOP", "99213^102"), 2), "CPT 99213-EXERCISE");
    ASSERT_EQ(text("TAVVPED SET", "^" + field(topic, 1) + "^7^456^9^3^I^10^^Diet talk^^^^^^0"), "3");
    const QList<QByteArray> events = records("TAVVPED GET", "7^456");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(field(events[1], 22), "1");
    EXPECT_EQ(field(events[0], 22), "");
}
