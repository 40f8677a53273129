#include "testkit/demo/DemoExamModule.h"

#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoExamModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(exams);
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.XAM"));
        server.subscribe(QStringLiteral("0"), QStringLiteral("REFUSAL.7.EXAM"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    // The patient's line of that kind ("E" or "R") whose entry is ien.
    QByteArray line(const char *kind, const QByteArray &ien)
    {
        for (const QByteArray &r : records("TAVVEXAM GET", "7")) {
            const int entryPiece = r.startsWith("E^") ? 11 : 2;
            if (DemoModuleCalls::pieceOf(r, 1) == kind && DemoModuleCalls::pieceOf(r, entryPiece) == ien)
                return r;
        }
        return {};
    }
    int events() const { return server.pendingCount(QStringLiteral("0")); }

    DemoExamModule exams;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

QByteArray fileManDay(QDate date)
{
    return QByteArray::number((date.year() - 1700) * 10000 + date.month() * 100 + date.day());
}

} // namespace

TEST_F(DemoExamModuleTest, ThePatientsExamsAndRefusalsComeWithTheTypesAndEachVisitsPrimaryProvider)
{
    const QList<QByteArray> types = records("TAVVEXAM GETTYPES", "");
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types[0], "1^DIABETIC FOOT EXAM^06");

    const QList<QByteArray> all = records("TAVVEXAM GET", "7");
    ASSERT_EQ(all.size(), 5);
    const QByteArray today = all[0];
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 1), "E");
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 2), "DIABETIC FOOT EXAM");
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 3), demo::today().toString(QStringLiteral("MM/dd/yyyy")).toLatin1());
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 8), "9");
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 12), "456");
    EXPECT_EQ(DemoModuleCalls::pieceOf(today, 13), "A");
    EXPECT_EQ(today.count('^'), 13);
    const QByteArray refusal = all.last();
    EXPECT_EQ(DemoModuleCalls::pieceOf(refusal, 1), "R");
    EXPECT_EQ(DemoModuleCalls::pieceOf(refusal, 6), "DEPRESSION SCREENING");
    EXPECT_EQ(DemoModuleCalls::pieceOf(refusal, 11), "REFUSED SERVICE");
    EXPECT_EQ(refusal.count('^'), 11);

    // Today's visit is the user's; the earlier one the other provider's; one from elsewhere nobody's.
    const struct
    {
        const char *visit;
        QByteArray primary;
    } visits[] = {{"456", "9^DEMO,USER"}, {"401", "10^SMITH,JANE"}, {"9501", "^"}};
    for (const auto &v : visits) {
        SCOPED_TRACE(v.visit);
        QByteArray entry;
        for (const QByteArray &r : all) {
            if (DemoModuleCalls::pieceOf(r, 12) == v.visit)
                entry = DemoModuleCalls::pieceOf(r, 11);
        }
        ASSERT_FALSE(entry.isEmpty());
        EXPECT_EQ(text("TAVVEXAM PRIPRV", entry), v.primary);
    }
}

TEST_F(DemoExamModuleTest, ExamsAndRefusalsAreStoredChangedAndDeletedWithTheirEvents)
{
    // A current exam on the open visit; the comment "@" is none.
    const QByteArray current = text("TAVVEXAM SET", "^3^456^9^POSITIVE^@^^^^0^7");
    ASSERT_GT(current.toInt(), 0);
    QByteArray e = line("E", current);
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 2), "DEPRESSION SCREENING");
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 4), "POSITIVE");
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 5), "");
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 7), "DEMO CLINIC");
    EXPECT_EQ(text("TAVVEXAM SET", current + "^3^456^10^NEGATIVE^SEEN AGAIN^^^^0^7"), current);
    e = line("E", current);
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 4), "NEGATIVE");
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 6), "SMITH,JANE");

    // A historical one somewhere else makes its own visit of category E.
    const QByteArray day = fileManDay(demo::today().addDays(-10));
    const QByteArray past = text("TAVVEXAM SET", "^6^^9^ABNORMAL^LEFT EAR^" + day + "^^St Mary's^1^7");
    e = line("E", past);
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 7), "St Mary's"); // as typed
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 9), "");
    EXPECT_EQ(DemoModuleCalls::pieceOf(e, 13), "E");
    EXPECT_NE(DemoModuleCalls::pieceOf(e, 12), "456");
    EXPECT_EQ(text("TAVVEXAM DEL", past + "^"), "1");
    EXPECT_TRUE(line("E", past).isEmpty());

    // A refusal: "T" dates a new one today; "" keeps the date of an edited one.
    const QByteArray refused = text("TAVREF SET", "^EXAM^4^7^T^@^9^UNABLE TO SCREEN");
    QByteArray r = line("R", refused);
    EXPECT_EQ(DemoModuleCalls::pieceOf(r, 9), demo::today().toString(QStringLiteral("MM/dd/yyyy")).toLatin1());
    EXPECT_EQ(DemoModuleCalls::pieceOf(r, 11), "UNABLE TO SCREEN");
    EXPECT_EQ(text("TAVREF SET", refused + "^EXAM^4^7^^ASLEEP^9^REFUSED SERVICE"), refused);
    r = line("R", refused);
    EXPECT_EQ(DemoModuleCalls::pieceOf(r, 12), "ASLEEP");
    EXPECT_EQ(DemoModuleCalls::pieceOf(r, 11), "REFUSED SERVICE");
    EXPECT_EQ(text("TAVVEXAM DEL", refused + "^R"), "1");
    EXPECT_TRUE(line("R", refused).isEmpty());
    EXPECT_EQ(records("TAVVEXAM GET", "7").size(), 6);
    EXPECT_EQ(events(), 7);
}

TEST_F(DemoExamModuleTest, WhatTheServerRefusesIsAnErrorReplyAndStoresNothing)
{
    const QList<QByteArray> all = records("TAVVEXAM GET", "7");
    const QByteArray mine = DemoModuleCalls::pieceOf(all[0], 11);
    const QByteArray locked = DemoModuleCalls::pieceOf(all[3], 11);
    const QByteArray refusal = DemoModuleCalls::pieceOf(all[4], 2);
    ASSERT_EQ(DemoModuleCalls::pieceOf(all[3], 14), "1");
    const QByteArray ahead = fileManDay(demo::today().addDays(1));
    const QByteArray beforeBirth = fileManDay(demo::patient.dob.addDays(-1));
    const struct
    {
        const char *rpc;
        QByteArray argument;
    } refused[] = {
        {"TAVVEXAM GETTYPES", "1"},
        {"TAVVEXAM GET", "8"},                                        // another patient
        {"TAVVEXAM PRIPRV", "999"},                                   // an unknown exam
        {"TAVVEXAM SET", "^3^456^9^POSITIVE^@^^^^0"},                 // ten pieces
        {"TAVVEXAM SET", "^3^456^9^POSITIVE^A^B^^^^0^7"},             // twelve: a "^" in the comment
        {"TAVVEXAM SET", "^99^456^9^^@^^^^0^7"},                      // an unknown exam
        {"TAVVEXAM SET", "^3^456^77^^@^^^^0^7"},                      // an unknown provider
        {"TAVVEXAM SET", "^3^456^9^MAYBE^@^^^^0^7"},                  // an unknown result
        {"TAVVEXAM SET", "^3^455^9^^@^^^^0^7"},                       // a visit not open
        {"TAVVEXAM SET", "^3^456^9^^@^^^^0^8"},                       // another patient
        {"TAVVEXAM SET", "^3^456^9^^" + QByteArray(246, 'a') + "^^^^0^7"}, // too long a comment
        {"TAVVEXAM SET", "^3^^9^^@^" + ahead + "^12^^1^7"},           // a date ahead
        {"TAVVEXAM SET", "^3^^9^^@^" + beforeBirth + "^12^^1^7"},     // before the birth
        {"TAVVEXAM SET", "^3^^9^^@^01/02/2024^12^^1^7"},              // a date text
        {"TAVVEXAM SET", "^3^^9^^@^3240102^^^1^7"},                   // no place
        {"TAVVEXAM SET", "^3^^9^^@^3240102^77^^1^7"},                 // an unknown location
        {"TAVVEXAM SET", "^3^456^9^^@^^^^2^7"},                       // neither current nor historical
        {"TAVVEXAM SET", locked + "^5^402^10^^@^^^^0^7"},             // a locked entry
        {"TAVVEXAM SET", "999^3^456^9^^@^^^^0^7"},                    // an unknown entry
        {"TAVVEXAM SET", mine + "^1^401^9^^@^^^^0^7"},                // moved to another visit
        {"TAVVEXAM DEL", mine},                                       // no kind piece
        {"TAVVEXAM DEL", mine + "^X"},
        {"TAVVEXAM DEL", locked + "^"},
        {"TAVVEXAM DEL", refusal + "^"},                              // a refusal deleted as an exam
        {"TAVVEXAM DEL", mine + "^R"},                                // an exam deleted as a refusal
        {"TAVREF SET", "^EXAM^99^7^T^@^9^"},                          // an unknown exam
        {"TAVREF SET", "^EXAM^3^8^T^@^9^"},                           // another patient
        {"TAVREF SET", "^EXAM^3^7^^@^9^"},                            // a new one without its date
        {"TAVREF SET", "^EXAM^3^7^01/02/2024^@^9^"},                  // a date other than T
        {"TAVREF SET", "^EXAM^3^7^T^@^77^"},                          // an unknown provider
        {"TAVREF SET", "^EXAM^3^7^T^@^9^BUSY"},                       // an unknown reason
        {"TAVREF SET", "999^EXAM^3^7^^@^9^"},                         // an unknown refusal
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(std::string(row.rpc) + " " + row.argument.toStdString());
        EXPECT_TRUE(text(row.rpc, row.argument).startsWith('-'));
    }
    EXPECT_EQ(records("TAVVEXAM GET", "7"), all);
    EXPECT_EQ(events(), 0);
}
