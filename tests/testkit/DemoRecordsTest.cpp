// The demo data set's two patients over the whole demo server: every module answers by the
// patient (or the visit) asked, refuses a save that names one patient's visit or record for
// the other, and posts a change under the patient it belongs to.

#include "testkit/demo/DemoDataSet.h"
#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The records point at a share; the list does not need one to be there.
        data.imaging().setShare(QStringLiteral("https://127.0.0.1:1/share/images/"), QStringLiteral("u"), QStringLiteral("p"));
        // The clinical modules in the data set's order (the later ones pass on the calls that
        // are not theirs), without its sign-on.
        server.installModule(data.site());
        server.installModule(data.education());
        server.installModule(data.diagnoses());
        server.installModule(data.services());
        server.installModule(data.historicalServices());
        server.installModule(data.vaccinations());
        server.installModule(data.healthFactors());
        server.installModule(data.problems());
        server.installModule(data.personalHistory());
        server.installModule(data.exams());
        server.installModule(data.framework());
        server.installModule(data.imaging());
    }

    DemoDataSet data;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

} // namespace

TEST_F(DemoRecordsTest, TheChildIsAnotherPatientUnderFiveWithAnOpenVisitOfHisOwn)
{
    EXPECT_NE(demo::child.dfn, demo::patient.dfn);
    EXPECT_LT(demo::child.dob.daysTo(demo::today()) / 365.25, 5.0);
    EXPECT_EQ(demo::openVisitOf(demo::child.dfn), &demo::childVisit);
    EXPECT_EQ(demo::openVisit(demo::childVisit.ien)->dfn, demo::child.dfn);
    EXPECT_EQ(demo::openVisitOf(demo::patient.dfn), &demo::visit);
    EXPECT_EQ(demo::patientOf(8), nullptr);
    EXPECT_EQ(demo::openVisit(457), nullptr);
}

TEST_F(DemoRecordsTest, EveryModuleAnswersByThePatientAsked)
{
    const struct
    {
        const char *rpc;
        const char *first;       // the argument for the first patient
        const char *child;       // the argument for the child
        const char *firstsEntry; // in the first patient's answer only
        const char *childsEntry; // in the child's answer only
    } rows[] = {
        {"TAVVPED GET", "7", "15", "DM-DIET", "WC-SAFETY"},
        {"TAVVPOV GET", "456", "470", "TYPE 2 DIABETES, DIET CONTROLLED", "COLD, RUNNY NOSE FOR THREE DAYS"},
        {"TAVVPOV RECENT", "7^100", "15^100", "MIXED HYPERLIPIDEMIA", "FLU VACCINE DUE"},
        {"TAVVCPT GET", "7^100^456", "15^100^470", "FINGERSTICK GLUCOSE", "OFFICE VISIT, SICK CHILD"},
        {"TAVVCPT GET", "7^250^^All", "15^250^^All", "Wound debridement", "Chest film, pneumonia"},
        {"TAVPROB GET", "7", "15", "ESSENTIAL HYPERTENSION", "RECURRENT OTITIS MEDIA"},
        {"TAVVHF GET", "7", "15", "ASKED GOOD QUESTIONS", "MOTHER PREFERS TO TALK IT THROUGH"},
        {"TAVVEXAM GET", "7", "15", "PULSES PRESENT", "PASSED BOTH EARS"},
        {"TAVVIMM GET", "7", "15", "TD (ADULT)", "ROTAVIRUS ORAL"},
        {"TAVVSK GET", "7", "15", "EMPLOYEE HEALTH", "^470^"},
        {"TAVBMSR GET", "7", "15", "7^8^3.4", "3289"},
        {"TAVVIF GET", "7", "15", "901^", "951^"},
        {"TAVREF GET", "7", "15", "MAMMOGRAM", "GLUCOSE"},
        {"TAVVAST GET", "7", "15", "MILD INTERMITTENT", ""},
        {"TAVVAST GETREG", "7", "15", "ACTIVE|A", ""},
        {"JOVOARCV LIST", "7", "15", "PENICILLIN", "PEANUTS"},
        {"JOVOCACV CWAD", "7", "15", "CWAF", "AD"},
        {"JOVOPTCX PTINQ", "7", "15", "DEMO,PATIENT ONE", "DEMO,CHILD TWO"},
        {"QUNTMAG PAT IMAGES", "7", "15", "Consent for treatment", "Rash, left cheek"},
        {"QUNTMAG PAT PHOTOS", "7", "15", "QUN1007", "QUN1101"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.rpc) + " " + row.child);
        const QByteArray first = calls.text(row.rpc, row.first);
        const QByteArray child = calls.text(row.rpc, row.child);
        EXPECT_TRUE(first.contains(row.firstsEntry)) << first.constData();
        EXPECT_FALSE(child.contains(row.firstsEntry)) << child.constData();
        if (*row.childsEntry) {
            EXPECT_TRUE(child.contains(row.childsEntry)) << child.constData();
            EXPECT_FALSE(first.contains(row.childsEntry)) << first.constData();
        }
    }
}

TEST_F(DemoRecordsTest, ASaveNamingOnePatientsVisitOrRecordForTheOtherIsRefused)
{
    const struct
    {
        const char *name;
        const char *rpc;
        const char *argument;
    } rows[] = {
        {"a diagnosis of the child at the first patient's visit", "TAVVPOV SET", "^456^`1^15^NARRATIVE^^^^^^^S^@^@^"},
        {"a diagnosis of the first patient at the child's visit", "TAVVPOV SET", "^470^`1^7^NARRATIVE^^^^^^^S^@^@^"},
        {"a procedure of the child at the first patient's visit", "TAVVCPT SET", "456^99213^15^^1^^^9^N^^NARRATIVE^"},
        {"a vaccination of the child at the first patient's visit", "TAVVIMM SET", "456^0^15^2^^9^^^^^^^^^"},
        {"a skin test of the first patient at the child's visit", "TAVVSK SET", "470^^7^1^^^^^^^^^9"},
        {"the first patient's education event changed for the child", "TAVVPED SET", "1^11^15^470^9^3^I^15^^x^GS^y^^^^0"},
        {"the first patient's exam changed for the child", "TAVVEXAM SET", "7001^1^456^9^NORMAL/NEGATIVE^@^^^^0^15"},
        {"the first patient's health factor moved to the child's visit", "TAVVHF SET", "302^1^470^^9^^"},
        {"the first patient's problem checked as the child's", "TAVPROB CKID", "15^1^500^101"},
        {"the first patient's refusal changed for the child", "TAVREF SET", "905^LAB^6004^15^^"},
        {"the child's skin test changed for the first patient", "TAVVSK SET", "470^0^7^1^351^^^^^^^^9"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const raw::Reply reply = calls.call(row.rpc, {{1, QByteArray(), row.argument}});
        EXPECT_TRUE(reply.code != 0 || reply.data.startsWith("-1^")) << reply.data.constData();
    }
    EXPECT_EQ(calls.records("TAVVPOV GET", "456").size(), 3);
    EXPECT_EQ(calls.records("TAVVPOV GET", "470").size(), 2);
    EXPECT_EQ(calls.records("TAVVPED GET", "7").size(), 2);
}

TEST_F(DemoRecordsTest, AChangeOfTheChildsRecordsIsPostedForTheChild)
{
    server.subscribe(QStringLiteral("7"), QStringLiteral("TKC.7"));
    server.subscribe(QStringLiteral("7"), QStringLiteral("REFUSAL.7"));
    server.subscribe(QStringLiteral("15"), QStringLiteral("TKC.15"));
    server.subscribe(QStringLiteral("15"), QStringLiteral("REFUSAL.15"));
    const struct
    {
        const char *rpc;
        const char *argument;
    } rows[] = {
        {"TAVVPOV SET", "^470^`13^15^BARKING COUGH^^^^^^^S^@^@^"},
        {"TAVVCPT SET", "470^82962^15^^1^^^9^N^^FINGERSTICK^"},
        {"TAVVPED SET", "^43^15^470^9^3^I^10^^Milestones^^^^^^0"},
        {"TAVVHF SET", "301^^470^^9^^FATHER TOO"},
        {"TAVVEXAM SET", "^6^470^9^NORMAL/NEGATIVE^@^^^^0^15"},
        {"TAVVIF SET", "^470^2"},
        {"TAVVSK DEL", "351"},
        {"TAVREF DEL", "953"},
        {"TAVVIMM DEL", "151"},
        {"TAVPROB DEL", "151"},
    };
    int expected = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.rpc);
        const raw::Reply reply = calls.call(row.rpc, {{1, QByteArray(), row.argument}});
        EXPECT_EQ(reply.code, 0) << reply.data.constData();
        EXPECT_FALSE(reply.data.startsWith("-")) << reply.data.constData();
        ++expected;
        EXPECT_EQ(server.pendingCount(QStringLiteral("15")), expected);
    }
    EXPECT_EQ(server.pendingCount(QStringLiteral("7")), 0) << "nothing for the first patient";
}
