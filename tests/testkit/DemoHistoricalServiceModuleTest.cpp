/*
 * Drives the historical service module through a loopback broker server, over the same wire calls
 * a client makes: list, save and delete services of patient 7. The history module is built on the
 * visit service module, and both serve the TAVVCPT calls, so the shape of the argument decides
 * whose data a call reaches. A refusal arrives as a normal reply whose text starts with a minus
 * sign. The tests check that text together with two counts, the stored records and the events
 * waiting for session "0", because a refused call must move neither.
 */
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoHistoricalServiceModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSupport.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

// The members must stay in this order, since C++ initialises them as declared: services takes site
// and diagnoses, history takes services, and calls needs the port of a server that already exists.
// GoogleTest builds a new fixture for each test, so saves and deletes do not carry over.
class DemoHistoricalServiceModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(site);
        server.installModule(diagnoses);
        server.installModule(services);
        server.installModule(history);
        // Subscribing before the first call lets events() count from zero.
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.CPT"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    int events() { return server.pendingCount(QStringLiteral("0")); }
    // Days are counted from the demo's own today, so day(-10) stays in the past whenever the test
    // runs. The FileMan form is the year less 1700, then month and day: 2610101 is 1 January 1961.
    static QByteArray day(int offset) { return demo::fileManDay(demo::today().addDays(offset)).toLatin1(); }
    // A historical service as the form sends it: sixteen pieces.
    static QByteArray historical(const QByteArray &cpt, const QByteArray &date, const QByteArray &location,
                                 const QByteArray &place, const QByteArray &narrative = "")
    {
        // The CPT is piece 2, the date piece 4, the narrative piece 11, the location piece 13 and
        // the typed place piece 14.
        return "456^" + cpt + "^7^" + date + "^1^^^9^^^" + narrative + "^^" + location + "^" + place + "^1^1";
    }

    SiteModule site;
    DemoDiagnosisModule diagnoses;
    DemoServiceModule services{site, diagnoses};
    DemoHistoricalServiceModule history{services};
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

} // namespace

TEST_F(DemoHistoricalServiceModuleTest, TheTypeListsTheOpenVisitsAndThePastServicesOfIt)
{
    const struct
    {
        const char *type;
        QList<QByteArray> codes;
    } rows[] = {
        {"Radiology", {"71046"}},
        {"Laboratory", {"82962", "81002"}},
        // As the form files a saved service: 90000 to 99999 with the numbers below 70000.
        {"Surgical", {"99213", "90658", "11042", "99213"}},
        {"Medical", {}},
        {"Dental", {}},
        {"All", {"99213", "82962", "90658", "CHG1", "71046", "81002", "11042", "99213"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        QList<QByteArray> codes;
        // The type is piece 4, so piece 3, where the visit form puts its visit, must stay empty.
        for (const QByteArray &r : records("TAVVCPT GET", QByteArray("7^250^^") + row.type))
            codes << DemoModuleCalls::pieceOf(r, 4);
        // For All just the number is compared, so the order of that row is not checked. The eight
        // are the seven of the typed rows plus CHG1, which none of the other types lists.
        if (QByteArray(row.type) == "All")
            EXPECT_EQ(codes.size(), row.codes.size());
        else
            EXPECT_EQ(codes, row.codes);
    }
    const QList<QByteArray> radiology = records("TAVVCPT GET", "7^250^^Radiology");
    ASSERT_EQ(radiology.size(), 1);
    EXPECT_EQ(radiology[0].count('^'), 18);
    EXPECT_EQ(DemoModuleCalls::pieceOf(radiology[0], 12), "9001");
    EXPECT_EQ(DemoModuleCalls::pieceOf(radiology[0], 19), "9000010.18");
    // The visit services' own form still goes there.
    EXPECT_EQ(records("TAVVCPT GET", "7^100^456").size(), 4);
    // A known type without services, such as Dental, gives an empty list, while an unknown type or
    // another patient is refused.
    EXPECT_TRUE(text("TAVVCPT GET", "8^250^^All").startsWith("-1^"));
    EXPECT_TRUE(text("TAVVCPT GET", "7^250^^Vision").startsWith("-1^"));
}

TEST_F(DemoHistoricalServiceModuleTest, AHistoricalSaveIsCheckedStoredAndAnnounced)
{
    // A saved service needs exactly one of location and typed place: neither and both are refused.
    // The CPT may be empty when a narrative stands in for it.
    const struct
    {
        const char *name;
        QByteArray argument;
        bool stored;
    } rows[] = {
        {"typed place", historical("71046", day(-10), "", "St Mary", "Chest films"), true},
        {"facility", historical("81002", day(-10), "12", ""), true},
        {"uncoded", historical("", day(-10), "12", "", "Outside test"), true},
        {"today", historical("71046", day(0), "12", ""), false},
        {"before the birth", historical("71046", "2610101", "12", ""), false},
        {"a date text", historical("71046", "01/02/2020", "12", ""), false},
        {"unknown CPT", historical("12345", day(-10), "12", ""), false},
        {"unknown location", historical("71046", day(-10), "99", ""), false},
        {"no place", historical("71046", day(-10), "", ""), false},
        {"both places", historical("71046", day(-10), "12", "Home"), false},
        {"narrative of 81", historical("71046", day(-10), "12", "", QByteArray(81, 'n')), false},
        {"another patient", QByteArray(historical("71046", day(-10), "12", "")).replace("^7^", "^8^"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one server and stored ones pile up, so each row is judged by the
        // difference it makes.
        const int before = history.records().size();
        const int posted = events();
        const QByteArray reply = text("TAVVCPT SET", row.argument);
        EXPECT_EQ(!reply.startsWith('-'), row.stored) << reply.constData();
        EXPECT_EQ(history.records().size() - before, row.stored ? 1 : 0);
        EXPECT_EQ(events() - posted, row.stored ? 1 : 0);
    }
    // Twelve pieces put a service on the open visit, as before.
    EXPECT_FALSE(text("TAVVCPT SET", "456^71046^7^^^^^9^^^Chest films^").startsWith('-'));
    // Four services were on visit 456 and this save makes five. The historical saves also carry
    // 456 in piece 1 but must not count here.
    EXPECT_EQ(services.records(456).size(), 5);
}

TEST_F(DemoHistoricalServiceModuleTest, DeleteRemovesAnUnlockedEntryOnly)
{
    const QList<QByteArray> all = records("TAVVCPT GET", "7^250^^All");
    QByteArray unlocked, locked;
    for (const QByteArray &r : all) {
        // Piece 11 is the entry number, and those from 60001 up are the historical ones. Piece 18
        // tells a locked entry.
        if (DemoModuleCalls::pieceOf(r, 11).toInt() >= 60001)
            (DemoModuleCalls::pieceOf(r, 18) == "1" ? locked : unlocked) = DemoModuleCalls::pieceOf(r, 11);
    }
    ASSERT_FALSE(locked.isEmpty());
    EXPECT_TRUE(text("TAVVCPT DEL", locked + "^9000010.18").startsWith("-1^"));
    // The entry is unlocked, so this refusal can come only from the file number, which must match
    // the one the list gives in piece 19.
    EXPECT_TRUE(text("TAVVCPT DEL", unlocked + "^9000010.07").startsWith("-1^"));
    EXPECT_EQ(text("TAVVCPT DEL", unlocked + "^9000010.18"), "1");
    // Three delete calls were sent and one succeeded, so one event is waiting.
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(records("TAVVCPT GET", "7^250^^All").size(), all.size() - 1);
    // The open visit's entries are the visit services'.
    EXPECT_EQ(text("TAVVCPT DEL", "1^9000010.18"), "1");
}
