#include "testkit/demo/DemoHealthFactorModule.h"

#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoHealthFactorModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(factors);
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.HF"));
        server.subscribe(QStringLiteral("0"), QStringLiteral("REFUSAL.7"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }

    int events() const { return server.pendingCount(QStringLiteral("0")); }

    DemoHealthFactorModule factors;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

QByteArray refusedToday()
{
    return demo::today().toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
}

} // namespace

TEST_F(DemoHealthFactorModuleTest, TheTypesComeAsCategoriesAndFactorsAndLearningOnesAlone)
{
    const QList<QByteArray> all = records("TAVVHF GETTYPES", "1");
    const QList<QByteArray> learning = records("TAVVHF GETTYPES", "2");
    EXPECT_GT(all.size(), learning.size());
    ASSERT_FALSE(learning.isEmpty());
    EXPECT_EQ(DemoModuleCalls::pieceOf(learning[0], 1), "BARRIERS TO LEARNING");
    EXPECT_EQ(DemoModuleCalls::pieceOf(learning[0], 4), "C");
    EXPECT_EQ(DemoModuleCalls::pieceOf(learning[1], 2), "BARRIERS TO LEARNING");
    EXPECT_EQ(DemoModuleCalls::pieceOf(learning[1], 4), "F");
    EXPECT_FALSE(DemoModuleCalls::pieceOf(learning[1], 5).isEmpty());
    for (const QByteArray &line : learning)
        EXPECT_NE(DemoModuleCalls::pieceOf(line, 1), "TOBACCO");

    // The patient's: all of them, the learning ones, one entry.
    EXPECT_EQ(records("TAVVHF GET", "7").size(), 3);
    const QList<QByteArray> mine = records("TAVVHF GET", "7^1");
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(DemoModuleCalls::pieceOf(mine[0], 2), "RECEPTIVE");
    EXPECT_EQ(DemoModuleCalls::pieceOf(mine[0], 1), "READINESS TO LEARN");
    EXPECT_EQ(DemoModuleCalls::pieceOf(mine[0], 6), QByteArray::number(demo::visit.ien));
    EXPECT_EQ(DemoModuleCalls::pieceOf(mine[0], 9), "ASKED GOOD QUESTIONS");
    const QList<QByteArray> one = records("TAVVHF GET", "7^1^" + DemoModuleCalls::pieceOf(mine[1], 7));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 2), "READ");
}

TEST_F(DemoHealthFactorModuleTest, AFactorIsStoredChangedAndDeletedAndARefusalStoredWithTheirEvents)
{
    const QByteArray ien = text("TAVVHF SET", "301^^456^MO^9^^WANTS TO LEARN MORE");
    EXPECT_GT(ien.toInt(), 0);
    QList<QByteArray> one = records("TAVVHF GET", "7^1^" + ien);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 2), "EAGER TO LEARN");
    EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 4), "MODERATE");
    EXPECT_EQ(text("TAVVHF SET", "303^" + ien + "^456^^9^^NOT TODAY"), ien);
    one = records("TAVVHF GET", "7^1^" + ien);
    EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 2), "NOT READY");
    EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 9), "NOT TODAY");
    // "@" clears the comment.
    EXPECT_EQ(text("TAVVHF SET", "303^" + ien + "^456^^9^^@"), ien);
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVHF GET", "7^1^" + ien)[0], 9), "");
    EXPECT_EQ(text("TAVVHF DEL", ien), "1");
    EXPECT_EQ(records("TAVVHF GET", "7").size(), 3);

    // The server's own mammogram item, and a lab the lookup found.
    EXPECT_EQ(text("TAVVHF REFLIST", "MAMMOGRAM"), "7101");
    EXPECT_EQ(text("TAVVHF REFLIST", "EKG"), "");
    EXPECT_GT(text("TAVVHF SETREF", "MAMMOGRAM^7101^7^" + refusedToday() + "^NOT THIS YEAR").toInt(), 0);
    EXPECT_GT(text("TAVVHF SETREF", "MEASUREMENTS^701^7^" + refusedToday() + "^").toInt(), 0);
    EXPECT_EQ(factors.refusals().size(), 2);
    EXPECT_EQ(events(), 6);
}

// The level is filed as FileMan files a field: an empty piece leaves what is on file, so an
// edit of the comment alone keeps the severity; "@" deletes it.
TEST_F(DemoHealthFactorModuleTest, AnEmptyLevelKeepsTheStoredOneAndAnAtSignClearsIt)
{
    const struct
    {
        const char *name;
        QByteArray storedLevel; // what the new entry was filed with
        QByteArray sentLevel;   // the edit's level piece
        QByteArray level;       // the level the entry then shows
    } rows[] = {
        {"the comment edited alone", "MO", "", "MODERATE"},
        {"the level changed", "MO", "H", "HEAVY/SEVERE"},
        {"the level cleared", "MO", "@", ""},
        {"a level given to an entry without one", "", "M", "MINIMAL"},
        {"nothing to keep", "", "", ""},
        {"nothing to clear", "", "@", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray ien = text("TAVVHF SET", "301^^456^" + row.storedLevel + "^9^^FIRST");
        ASSERT_GT(ien.toInt(), 0);
        EXPECT_EQ(text("TAVVHF SET", "301^" + ien + "^456^" + row.sentLevel + "^9^^SECOND"), ien);
        const QList<QByteArray> one = records("TAVVHF GET", "7^1^" + ien);
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 4), row.level);
        EXPECT_EQ(DemoModuleCalls::pieceOf(one[0], 9), "SECOND");
    }
    // A new entry sent "@" has no level, as one sent none.
    const QByteArray fresh = text("TAVVHF SET", "301^^456^@^9^^");
    ASSERT_GT(fresh.toInt(), 0);
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVHF GET", "7^1^" + fresh)[0], 4), "");
}

TEST_F(DemoHealthFactorModuleTest, WhatTheServerRefusesIsAnErrorReplyAndStoresNothing)
{
    const QByteArray entry = DemoModuleCalls::pieceOf(records("TAVVHF GET", "7")[0], 7);
    const QByteArray ahead = demo::today().addDays(1).toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
    const struct
    {
        const char *rpc;
        QByteArray argument;
    } refused[] = {
        {"TAVVHF GETTYPES", "3"},
        {"TAVVHF GET", "8^1"},                                       // another patient
        {"TAVVHF GET", "7^1^999"},                                   // an unknown entry
        {"TAVVHF SET", "301^^456^^9^"},                              // six pieces: a lost "^"
        {"TAVVHF SET", "301^^456^^9^^A^B"},                          // eight: a "^" in the comment
        {"TAVVHF SET", "^^456^^9^^"},                                // no factor
        {"TAVVHF SET", "3^^456^^9^^"},                               // a category
        {"TAVVHF SET", "9999^^456^^9^^"},                            // an unknown factor
        {"TAVVHF SET", "301^999^456^^9^^"},                          // an unknown entry
        {"TAVVHF SET", "301^^455^^9^^"},                             // another visit
        {"TAVVHF SET", "301^^456^X^9^^"},                            // an unknown level
        {"TAVVHF SET", "301^^456^^0^^"},                             // no user
        {"TAVVHF SET", "301^^456^^9^^" + QByteArray(246, 'a')},      // too long a comment
        {"TAVVHF DEL", "999"},
        {"TAVVHF DEL", ""},
        {"TAVVHF SETREF", "MAMMOGRAM^555^77^03/01/2024^X^Y^"},       // extra pieces
        {"TAVVHF SETREF", "MAMMOGRAM^7101^7^13/45/2024^"},           // no date
        {"TAVVHF SETREF", "MAMMOGRAM^7101^7^" + ahead + "^"},        // ahead of today
        {"TAVVHF SETREF", "MAMMOGRAM^555^7^" + refusedToday() + "^"},       // not an item of the type
        {"TAVVHF SETREF", "MAMMOGRAM^^7^" + refusedToday() + "^"},          // no item
        {"TAVVHF SETREF", "SPORTS^7101^7^" + refusedToday() + "^"},         // an unknown type
        {"TAVVHF SETREF", "MAMMOGRAM^7101^8^" + refusedToday() + "^"},      // another patient
        {"TAVVHF SETREF", "LAB^6001^7^" + refusedToday() + "^" + QByteArray(201, 'a')},
        {"TAVVHF REFLIST", ""},
    };
    const QList<QByteArray> before = records("TAVVHF GET", "7");
    for (const auto &call : refused) {
        SCOPED_TRACE(std::string(call.rpc) + " " + call.argument.constData());
        EXPECT_TRUE(text(call.rpc, call.argument).startsWith("-1^"));
    }
    EXPECT_EQ(records("TAVVHF GET", "7"), before);
    EXPECT_TRUE(factors.refusals().isEmpty());
    EXPECT_EQ(events(), 0);
    EXPECT_FALSE(entry.isEmpty());
}

TEST_F(DemoHealthFactorModuleTest, TheRefusalItemsAreFoundByTheFileLookup)
{
    // file ^ value ^ ^ ^ limit ^ index ^ screen ^ ^ fields
    EXPECT_EQ(records("TAVUTL DICLKUP", "60^HE^^^250^^^^.01"), QList<QByteArray>{"6001^HEMOGLOBIN A1C^HEMOGLOBIN A1C"});
    // A measurement found by its name, with the two fields asked for.
    EXPECT_EQ(records("TAVUTL DICLKUP", "9999999.07^BLOOD^^^250^^^^.01;.02"),
              QList<QByteArray>{"701^BP^BP^BLOOD PRESSURE"});
    EXPECT_EQ(records("TAVUTL DICLKUP", "9999999.07^^^^2^^^^.01;.02").size(), 2); // the limit
    EXPECT_TRUE(records("TAVUTL DICLKUP", "71^ZZZ^^^250^^^^.01").isEmpty());
    // A vaccine, an exam or a skin test refused is one of the coding files'.
    const QByteArray vaccine = QByteArray::number(demo::vaccines().first().ien);
    EXPECT_GT(text("TAVVHF SETREF", "IMMUNIZATION^" + vaccine + "^7^" + refusedToday() + "^").toInt(), 0);
    EXPECT_TRUE(text("TAVVHF SETREF", "SKIN TEST^6001^7^" + refusedToday() + "^").startsWith("-1^"));
}
