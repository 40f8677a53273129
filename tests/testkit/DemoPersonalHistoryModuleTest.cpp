#include "testkit/demo/DemoPersonalHistoryModule.h"

#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoVaccinationModule.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoPersonalHistoryModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(vaccinations);
        server.installModule(history);
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7"));
        server.subscribe(QStringLiteral("0"), QStringLiteral("REFUSAL.7"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    int events() const { return server.pendingCount(QStringLiteral("0")); }

    DemoVaccinationModule vaccinations;
    DemoPersonalHistoryModule history;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

QByteArray today()
{
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
}

} // namespace

TEST_F(DemoPersonalHistoryModuleTest, ThePatientHasARecordOfEveryKind)
{
    EXPECT_FALSE(text("TAVREP GET", "7^^1").isEmpty());
    EXPECT_EQ(text("TAVREP GET", "7"), text("TAVREP GET", "7^^1"));
    EXPECT_FALSE(text("TAVBMSR GET", "7").isEmpty());
    for (const char *kind : {"TAVVIF GET", "TAVVELD GET", "TAVVAST GET", "TAVVTXC GET", "TAVREF GET"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(records(kind, "7").size(), 1);
    }
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVREF GET", "7").front(), 4), "MAMMOGRAM");
    EXPECT_EQ(records("TAVREF GET", "7^905").size(), 1);
    EXPECT_TRUE(records("TAVREF GET", "7^1").isEmpty());
    EXPECT_EQ(text("TAVREF REFLIST", "Mammogram"), "7101");
}

TEST_F(DemoPersonalHistoryModuleTest, AReproductiveHistoryIsStoredWholeAndPostsItsEvent)
{
    EXPECT_EQ(text("TAVREP SET", "7^G2P1LC1SA1TA0^11/2/2020^Oral Contraceptives^1/5/2019^1^3/1/2099^Sonogram"), "1");
    EXPECT_EQ(text("TAVREP GET", "7"), "G2P1LC1SA1TA0^11/02/2020^Oral Contraceptives^01/05/2019^Sonogram^03/01/2099");
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(text("TAVREP SET", "7^G2P1LC1SA1TA0^^^^0^3/1/2099^Sonogram"), "1");
    EXPECT_EQ(history.reproductive(7), "G2P1LC1SA1TA0^^^^^");
    EXPECT_EQ(text("TAVREP DEL", "7"), "1");
    EXPECT_TRUE(history.reproductive(7).isEmpty());
}

TEST_F(DemoPersonalHistoryModuleTest, ARefusalIsAddedEditedAndDeletedWithItsEvents)
{
    const QByteArray added = text("TAVREF SET", "^LAB^6001^7^" + today() + "^Fasting");
    ASSERT_FALSE(added.startsWith('-'));
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(records("TAVREF GET", "7").size(), 2);
    const QByteArray stored = records("TAVREF GET", "7^" + added).value(0);
    EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 6), "HEMOGLOBIN A1C");
    EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 12), "Fasting");
    EXPECT_EQ(text("TAVREF SET", added + "^MEASUREMENTS^702^7^^"), added);
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVREF GET", "7^" + added).value(0), 6), "WEIGHT");
    EXPECT_EQ(text("TAVREF DEL", added), "1");
    EXPECT_EQ(records("TAVREF GET", "7").size(), 1);
    EXPECT_EQ(events(), 3);
    // The vaccination form's refusals still go to the vaccinations.
    EXPECT_FALSE(text("TAVREF SET", "^IMMUNIZATION^1^7^" + today() + "^^9^R").startsWith('-'));
    EXPECT_EQ(records("TAVREF GET", "7").size(), 1);
}

TEST_F(DemoPersonalHistoryModuleTest, DeletesAndTheRegistryPostTheirKinds)
{
    EXPECT_EQ(text("TAVVAST SETREG", "7^I"), "1");
    EXPECT_FALSE(history.inAsthmaRegistry());
    EXPECT_EQ(text("TAVVAST DEL", "903"), "1");
    EXPECT_EQ(text("TAVVTXC DEL", "904"), "1");
    EXPECT_EQ(text("TAVBMSR DEL", "7"), "1");
    EXPECT_TRUE(records("TAVVAST GET", "7").isEmpty());
    EXPECT_EQ(events(), 4);
}

TEST_F(DemoPersonalHistoryModuleTest, WrongArgumentsAreRefusedAsTheServerRefusesThem)
{
    const struct
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
    } rows[] = {
        {"a history of six pieces", "TAVREP SET", "7^G1P0LC0SA0TA0^^^^0"},
        {"another patient", "TAVREP SET", "8^G1P0LC0SA0TA0^^^^"},
        {"a bad formula", "TAVREP SET", "7^G1P0^^^^"},
        {"a two-digit-month date", "TAVREP SET", "7^G1P0LC0SA0TA0^13/45/2020^^^"},
        {"an LMP ahead", "TAVREP SET", "7^G1P0LC0SA0TA0^1/1/2999^^^"},
        {"an unknown method", "TAVREP SET", "7^G1P0LC0SA0TA0^^Magic^^"},
        {"pregnant neither 0 nor 1", "TAVREP SET", "7^G1P0LC0SA0TA0^^^^2^^"},
        {"an unknown refusal type", "TAVREF SET", "^ZEBRA^1^7^^"},
        {"an unknown item", "TAVREF SET", "^LAB^1^7^^"},
        {"a refusal ahead", "TAVREF SET", "^LAB^6001^7^01/01/2999^"},
        {"an unknown refusal", "TAVREF SET", "999^LAB^6001^7^^"},
        {"a comment too long", "TAVREF SET", "^LAB^6001^7^^" + QByteArray(201, 'x')},
        {"an unknown list record", "TAVVAST DEL", "1"},
        {"a registry status", "TAVVAST SETREG", "7^X"},
        {"no fixed item", "TAVREF REFLIST", "Lab"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(text(row.rpc, row.argument).startsWith('-'));
    }
    EXPECT_EQ(events(), 0);
}

TEST_F(DemoPersonalHistoryModuleTest, AnInfantFeedingChoiceIsStoredOnTheOpenVisitAndReadAlone)
{
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^901").value(0), 4), "Exclusive Breastfeeding|1");
    const QByteArray added = text("TAVVIF SET", "^456^4");
    ASSERT_FALSE(added.startsWith('-'));
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^" + added).value(0), 4), "Mostly Formula|4");
    EXPECT_EQ(text("TAVVIF SET", "901^400^5"), "901");
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^901").value(0), 4), "Formula Only|5");
    EXPECT_EQ(events(), 2);
    for (const char *wrong : {"^455^4", "^456^6", "^456^x", "999^456^1", "^456"})
        EXPECT_TRUE(text("TAVVIF SET", wrong).startsWith('-')) << wrong;
    EXPECT_TRUE(text("TAVVIF GET", "^1").startsWith('-'));
}
