#include "testkit/demo/DemoEducationModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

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
    EXPECT_TRUE(text("TAVWEB SET", "4^^Diet^https://x.example.org/^9^^").startsWith("-1^")); // for no item
    EXPECT_TRUE(text("TAVWEB DEL", "99").startsWith("-1^"));
}

// The general lookup answers as the server does: the IEN, the .01 field, then each field asked
// for, so the hospital location mode, which shows piece 2, shows the name it stores.
TEST_F(DemoEducationModuleTest, TheGeneralLookupPutsTheNameWhereTheModesReadIt)
{
    EXPECT_EQ(records("TAVUTL DICLKUP", "44^^^^250^^I $$ACTHLOC(Y)^^"), QList<QByteArray>{"12^DEMO CLINIC^DEMO CLINIC"});
    EXPECT_EQ(records("TAVUTL DICLKUP", "44^DEMO^^^250^^I $$ACTHLOC(Y)^^.01;1"), QList<QByteArray>{"12^DEMO CLINIC^DEMO CLINIC^"});
    EXPECT_TRUE(records("TAVUTL DICLKUP", "44^WARD^^^250^^I $$ACTHLOC(Y)^^").isEmpty());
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

TEST_F(DemoEducationModuleTest, PickListsAreMadeFilledRenamedCopiedAndDeletedByTheirManagers)
{
    // The manager's lists (the user manages both), and the topic selector's at the visit's
    // location, where piece 4 marks the topic already taught at the visit.
    EXPECT_EQ(records("TAVEDTPR GETCATS", "^^^9^0").size(), 2);
    const QList<QByteArray> atVisit = records("TAVEDTPR GETITEMS", "1^456");
    ASSERT_EQ(atVisit.size(), 3);
    EXPECT_EQ(atVisit[0], "11^DM-DIET^4^1^^1^");

    const QByteArray list = text("TAVEDTPR SETCAT", "ASTHMA^^1^^9^^^2");
    ASSERT_EQ(list, "3");
    EXPECT_EQ(records("TAVEDTPR GETCATS", "^^^^1^2").value(2), "ASTHMA^3^^^GENERAL INTERNAL MEDICINE^1^^^DEMO,USER^9^NURSE PRACTITIONER^2");
    EXPECT_EQ(text("TAVEDTPR SETMGR", "3^10^1"), "1");
    EXPECT_EQ(text("TAVEDTPR SETMGR", "3^9^1"), "1");
    EXPECT_EQ(records("TAVEDTPR GETMGRS", "3"), (QList<QByteArray>{"SMITH,JANE^10", "DEMO,USER^9"}));
    EXPECT_TRUE(text("TAVEDTPR SETMGR", "3^9^0").startsWith("-1^")); // the owner stays
    EXPECT_EQ(text("TAVEDTPR SETMGR", "3^10^0"), "1");
    EXPECT_EQ(records("TAVEDTPR GETCATS", "^^^10^0").size(), 1); // only GENERAL is hers now

    const QByteArray item = text("TAVEDTPR SETITEM", "3^21^^^^^1");
    EXPECT_EQ(text("TAVEDTPR SETITEM", "3^21^^^^^1"), item); // a topic is on a list once
    EXPECT_EQ(text("TAVEDTPR GETLNAME", "21"), "HTN-LIFESTYLE ADAPTATIONS");
    EXPECT_EQ(text("TAVEDTPR SETNAME", "3^" + item + "^HTN-Lifestyle"), "1");
    const QByteArray imported = text("TAVEDTPR SETITEM", "3^22^HTN-MEDICATIONS^^^5"); // an imported line
    EXPECT_EQ(records("TAVEDTPR GETITEMS", "3"),
              (QList<QByteArray>{"22^HTN-MEDICATIONS^5^^^" + imported + "^", "21^HTN-Lifestyle^0^^^" + item + "^"}));
    EXPECT_EQ(text("TAVEDTPR SETFREQ", "3^^^0"), "1");
    for (const QByteArray &record : records("TAVEDTPR GETITEMS", "3"))
        EXPECT_EQ(field(record, 3), "0");
    EXPECT_EQ(text("TAVEDTPR SETITEM", "3^21^^1^^^^" + item), "1");
    EXPECT_EQ(records("TAVEDTPR GETITEMS", "3").size(), 1);

    EXPECT_EQ(text("TAVEDTPR CLONE", "1^3"), "1");
    EXPECT_EQ(records("TAVEDTPR GETITEMS", "3").size(), 4);
    EXPECT_EQ(text("TAVEDTPR SETCAT", "^^^^^3^1"), "1");
    EXPECT_TRUE(text("TAVEDTPR GETITEMS", "3").startsWith("-1^"));
}

TEST_F(DemoEducationModuleTest, AQueryCountsTheProvidersEventsBetweenTheDatesIntoAList)
{
    const QByteArray day = demo::fileManDay(demo::visit.when().date()).toLatin1();
    EXPECT_EQ(text("TAVEDTPR QUERY", "2^9^^^^" + day + "^" + day), "1");
    // DM-DIET, taught by the demo user at the visit, joins GENERAL; the earlier group class
    // was another provider's.
    const QList<QByteArray> items = records("TAVEDTPR GETITEMS", "2");
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(field(items[0], 1), "11");
    EXPECT_EQ(field(items[0], 3), "1");
}

TEST_F(DemoEducationModuleTest, APickListChangeTheServerRefusesIsAnErrorReplyAndChangesNothing)
{
    const QList<QByteArray> before = records("TAVEDTPR GETITEMS", "1");
    const struct
    {
        const char *rpc;
        const char *argument;
    } refused[] = {
        {"TAVEDTPR GETCATS", ""},                     // for no location and no user
        {"TAVEDTPR GETITEMS", "99"},                  // no such list
        {"TAVEDTPR SETITEM", "1^12"},                 // too few pieces
        {"TAVEDTPR SETITEM", "99^12^^^^^1"},          // no such list
        {"TAVEDTPR SETITEM", "1^1^^^^^1"},            // a category is no topic
        {"TAVEDTPR SETITEM", "1^^^^^^1"},             // no topic
        {"TAVEDTPR SETITEM", "1^12^^^^x"},            // a frequency that is no number
        {"TAVEDTPR SETITEM", "1^11^^1^^^^999"},       // deletes an item the list lacks
        {"TAVEDTPR SETFREQ", "1^11^1"},               // not a reset
        {"TAVEDTPR SETNAME", "1^999^NEW NAME"},       // no such item
        {"TAVEDTPR SETNAME", "1^1^"},                 // an empty name
        {"TAVEDTPR SETCAT", "ASTHMA^^^^9^^"},         // seven pieces
        {"TAVEDTPR SETCAT", "^^^^9^^^"},              // no name
        {"TAVEDTPR SETCAT", "GENERAL^^^^9^^^"},       // another list's name
        {"TAVEDTPR SETCAT", "ASTHMA^^77^^9^^^"},      // an unknown clinic
        {"TAVEDTPR SETCAT", "ASTHMA^^^^77^^^"},       // an unknown owner
        {"TAVEDTPR SETCAT", "ASTHMA^^^^9^99^^"},      // changes a list that is not there
        {"TAVEDTPR SETCAT", "^^^^^99^1"},             // deletes a list that is not there
        {"TAVEDTPR GETMGRS", "99"},                   // no such list
        {"TAVEDTPR SETMGR", "1^10"},                  // two pieces
        {"TAVEDTPR SETMGR", "1^77^1"},                // an unknown user
        {"TAVEDTPR CLONE", "1^1"},                    // onto itself
        {"TAVEDTPR CLONE", "1^99"},                   // onto no list
        {"TAVEDTPR QUERY", "2^9^^^^3261216"},         // six pieces
        {"TAVEDTPR QUERY", "2^^^^^3261216^3261216"},  // neither provider nor clinic
        {"TAVEDTPR QUERY", "2^9^^^^3261217^3261216"}, // From after To
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(std::string(row.rpc) + " " + row.argument);
        EXPECT_TRUE(text(row.rpc, row.argument).startsWith("-1^"));
    }
    EXPECT_EQ(records("TAVEDTPR GETITEMS", "1"), before);
    EXPECT_EQ(records("TAVEDTPR GETCATS", "^^^^1^2").size(), 2);
}
