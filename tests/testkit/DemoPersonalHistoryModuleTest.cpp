/*
 * Exercises the personal history module over the wire: reproductive history, birth measurements,
 * infant feeding, elder care, asthma, contracts, emergency visits and refusals of patient 7. A
 * typical test stores a record with a SET call, reads it back with the matching GET, and compares
 * the pieces, since the two use different orders and forms. An empty first piece asks for a new
 * record and the reply is its number; sending that number again changes the record in place.
 * Events for session "0" are added up at the end of most tests, so each accepted change must post
 * exactly one. The vaccination module is installed beside it because refusals of both travel under
 * the same call name.
 */
#include "testkit/demo/DemoPersonalHistoryModule.h"

#include "testkit/demo/DemoHealthFactorModule.h"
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
        // Both subscriptions feed the queue of session "0", so events() counts patient events and
        // refusal events together.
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

// Dates go out in the form the user types, month first. They start from the demo's today, which
// keeps them clear of the checks for dates that are too old or lie ahead.
QByteArray today()
{
    return demo::today().toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
}

} // namespace

TEST_F(DemoPersonalHistoryModuleTest, ThePatientHasARecordOfEveryKind)
{
    EXPECT_FALSE(text("TAVREP GET", "7^^1").isEmpty());
    // Leaving out the third piece must mean the same as sending 1.
    EXPECT_EQ(text("TAVREP GET", "7"), text("TAVREP GET", "7^^1"));
    EXPECT_FALSE(text("TAVBMSR GET", "7").isEmpty());
    for (const char *kind : {"TAVVIF GET", "TAVVELD GET", "TAVVAST GET", "TAVVTXC GET", "TAVREF GET"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(records(kind, "7").size(), 1);
    }
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVREF GET", "7").front(), 4), "MAMMOGRAM");
    // The second piece picks one refusal by its number. An unknown number gives an empty list
    // here, not a refusal.
    EXPECT_EQ(records("TAVREF GET", "7^905").size(), 1);
    EXPECT_TRUE(records("TAVREF GET", "7^1").isEmpty());
    EXPECT_EQ(text("TAVREF REFLIST", "Mammogram"), "7101");
}

TEST_F(DemoPersonalHistoryModuleTest, AReproductiveHistoryIsStoredWholeAndPostsItsEvent)
{
    // The dates are typed without leading zeros and come back padded: 11/2/2020 becomes
    // 11/02/2020. The last two pieces change places, so the due date is sent before its method but
    // read after it, and the pregnancy flag is not returned.
    EXPECT_EQ(text("TAVREP SET", "7^G2P1LC1SA1TA0^11/2/2020^Oral Contraceptives^1/5/2019^1^3/1/2099^Sonogram"), "1");
    EXPECT_EQ(text("TAVREP GET", "7"), "G2P1LC1SA1TA0^11/02/2020^Oral Contraceptives^01/05/2019^Sonogram^03/01/2099");
    EXPECT_EQ(events(), 1);
    // With the flag at 0 the due date and its method are dropped although they were sent. The
    // earlier contraceptive method is gone too, since a save replaces the whole history and merges
    // nothing.
    EXPECT_EQ(text("TAVREP SET", "7^G2P1LC1SA1TA0^^^^0^3/1/2099^Sonogram"), "1");
    EXPECT_EQ(history.reproductive(7), "G2P1LC1SA1TA0^^^^^");
    EXPECT_EQ(text("TAVREP DEL", "7"), "1");
    EXPECT_TRUE(history.reproductive(7).isEmpty());
}

TEST_F(DemoPersonalHistoryModuleTest, ARefusalIsAddedEditedAndDeletedWithItsEvents)
{
    // The empty first piece makes this a new refusal, and the reply is the number that the
    // following calls use.
    const QByteArray added = text("TAVREF SET", "^LAB^6001^7^" + today() + "^Fasting");
    ASSERT_FALSE(added.startsWith('-'));
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(records("TAVREF GET", "7").size(), 2);
    const QByteArray stored = records("TAVREF GET", "7^" + added).value(0);
    EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 6), "HEMOGLOBIN A1C");
    EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 12), "Fasting");
    // An edit may change even the type and the item. The reply repeats the number, and the list
    // must not grow.
    EXPECT_EQ(text("TAVREF SET", added + "^MEASUREMENTS^702^7^^"), added);
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVREF GET", "7^" + added).value(0), 6), "WEIGHT");
    EXPECT_EQ(text("TAVREF DEL", added), "1");
    EXPECT_EQ(records("TAVREF GET", "7").size(), 1);
    // One event each for adding, editing and deleting.
    EXPECT_EQ(events(), 3);
    // The vaccination form's refusals still go to the vaccinations.
    EXPECT_FALSE(text("TAVREF SET", "^IMMUNIZATION^1^7^" + today() + "^^9^R").startsWith('-'));
    // The immunization refusal was accepted but does not appear in this list, so the count stays
    // at the one seeded refusal.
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
    // The four calls above each post one event, the registry change as well as the three deletes.
    EXPECT_EQ(events(), 4);
}

TEST_F(DemoPersonalHistoryModuleTest, WrongArgumentsAreRefusedAsTheServerRefusesThem)
{
    // Refused calls still come back with reply code 0, which text() expects, so the leading minus
    // sign is the sole mark of failure. Several values fail only where they stand: a date ahead is
    // wrong for an LMP but right for a due date.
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
    // Checked once after the loop: a single event from any row would show here.
    EXPECT_EQ(events(), 0);
}

TEST_F(DemoPersonalHistoryModuleTest, AnInfantFeedingChoiceIsStoredOnTheOpenVisitAndReadAlone)
{
    // Choices are listed as the name, a bar and the code, while a save sends the code alone: 4
    // comes back as "Mostly Formula|4".
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^901").value(0), 4), "Exclusive Breastfeeding|1");
    const QByteArray added = text("TAVVIF SET", "^456^4");
    ASSERT_FALSE(added.startsWith('-'));
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^" + added).value(0), 4), "Mostly Formula|4");
    // The number of an existing record comes first, so 901 is changed in place and no new record
    // is made.
    EXPECT_EQ(text("TAVVIF SET", "901^400^5"), "901");
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVIF GET", "^901").value(0), 4), "Formula Only|5");
    EXPECT_EQ(events(), 2);
    // In turn: a visit that is not open, a code past the last choice, a code that is no number, an
    // unknown record, and a missing choice.
    for (const char *wrong : {"^455^4", "^456^6", "^456^x", "999^456^1", "^456"})
        EXPECT_TRUE(text("TAVVIF SET", wrong).startsWith('-')) << wrong;
    // Unlike the refusal list, asking for an unknown number is an error here.
    EXPECT_TRUE(text("TAVVIF GET", "^1").startsWith('-'));
}

TEST_F(DemoPersonalHistoryModuleTest, TheVisitKindsAreStoredOnTheOpenVisitWithTheirEvents)
{
    // The piece to read is given for each row because the GET record is laid out differently from
    // the argument: the emergency visit's place is sent in piece 14 and read from piece 15. Stored
    // values are the names that belong to the codes, so 2 becomes "MILD PERSISTENT|2".
    const struct
    {
        const char *set;
        const char *get;
        QByteArray argument;
        int piece;
        const char *stored;
    } rows[] = {
        {"TAVVELD SET", "TAVVELD GET", "^456^Independent^^^^^^Needs Help^^^^^^Decline^Yes", 10, "NEEDS HELP"},
        {"TAVVAST SET", "TAVVAST GET", "^456^2^80^^350^Yes^^No^Yes", 4, "MILD PERSISTENT|2"},
        {"TAVVTXC SET", "TAVVTXC GET", "^456^M^" + today() + "^10", 6, "SMITH,JANE|10"},
        {"TAVVER SET", "TAVVER GET", "^456^U^A^O^Bike^R^Wife^T^^3240115.143^^Fair^VEN.`301", 15, "MERCY HOSPITAL|301;EWDTVNDR("},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.set);
        const QByteArray added = text(row.set, row.argument);
        ASSERT_FALSE(added.startsWith('-')) << added.constData();
        const QByteArray record = records(row.get, "^" + added).value(0);
        EXPECT_EQ(DemoModuleCalls::pieceOf(record, row.piece), row.stored);
        EXPECT_TRUE(DemoModuleCalls::pieceOf(record, 3).endsWith("|456"));
        // Changed again under its own number.
        EXPECT_EQ(text(row.set, added + row.argument), added);
    }
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVVER GET", "^" + text("TAVVER SET", "^456" + QByteArray(11, '^'))).value(0), 12), "");
    // Four rows saved twice make eight, and the emergency visit with no details makes nine. This
    // count also proves that the empty one was stored.
    EXPECT_EQ(events(), 9);
}

TEST_F(DemoPersonalHistoryModuleTest, BirthMeasurementsAreStoredInEveryUnit)
{
    // The four leading pieces are pounds, ounces, kilograms and grams, whichever unit was typed. 7
    // lb 2 oz is 114 oz, or 3232 g. 3200 g is about 112.88 oz, listed as 7 lb 0 oz, so the ounces
    // are cut down and not rounded.
    const struct
    {
        QByteArray weight;
        const char *pounds;
        const char *grams;
    } rows[] = {{"7 2", "7^2^3.232^3232", "3232"}, {"3.2K", "7^0^3.200^3200", "3200"}, {"908G", "2^0^0.908^908", "908"}, {"", "^^^", ""}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.weight.constData());
        EXPECT_EQ(text("TAVBMSR SET", "7^" + row.weight + "^2^3M^^1Y^8"), "1");
        const QByteArray stored = text("TAVBMSR GET", "7");
        // An empty weight is allowed and must leave all four pieces empty.
        EXPECT_TRUE(stored.startsWith(row.pounds)) << stored.constData();
        EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 14), "DEMO,MOTHER|8");
    }
    EXPECT_EQ(events(), 4);
}

// Guards against losing an ounce in conversion. 7 lb 1 oz is about 3203.5 g; kept as 3203 g and
// cut back to whole ounces it would read 7 lb 0 oz.
TEST_F(DemoPersonalHistoryModuleTest, EveryPoundAndOuncePairInRangeIsListedAsTyped)
{
    // Every pair from 2 lbs (just over the 907 g floor) to 22 lbs (under 10 kg), in both of
    // the forms the child's form sends.
    for (int pounds = 2; pounds <= 22; ++pounds) {
        for (int ounces = 0; ounces < 16; ++ounces) {
            // 22 lb is about 9979 g, but one ounce more is about 10007 g and over the limit.
            if (pounds == 22 && ounces > 0)
                break;
            for (const char *separator : {" ", "-"}) {
                const QByteArray weight = QByteArray::number(pounds) + separator + QByteArray::number(ounces);
                SCOPED_TRACE(weight.constData());
                // The loop makes 642 saves, each followed by a read, so the client's 8-bit
                // sequence number wraps several times on the way. The assertion ends the test at
                // the first pair that fails.
                ASSERT_EQ(text("TAVBMSR SET", "7^" + weight + "^^^^^"), "1");
                const QByteArray stored = text("TAVBMSR GET", "7");
                EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 1), QByteArray::number(pounds));
                EXPECT_EQ(DemoModuleCalls::pieceOf(stored, 2), QByteArray::number(ounces));
            }
        }
    }
    // Just outside the range either way.
    for (const char *weight : {"1 15", "22 1"}) {
        // 1 lb 15 oz is about 879 g, below the floor, and 22 lb 1 oz is above the ceiling.
        SCOPED_TRACE(weight);
        EXPECT_TRUE(text("TAVBMSR SET", QByteArray("7^") + weight + "^^^^^").startsWith("-1^"));
    }
}

TEST_F(DemoPersonalHistoryModuleTest, TheRegistryFormStoresItsDetailsAndNoteLines)
{
    EXPECT_EQ(DemoModuleCalls::pieceOf(text("TAVVAST GETREG", "7"), 2), "ACTIVE|A");
    EXPECT_EQ(records("TAVVAST GETNOTE", "7").size(), 2);
    // The note is the last piece and may hold line breaks. GETNOTE gives each of its lines as a
    // record, and the two new ones replace the two seeded ones.
    EXPECT_EQ(text("TAVVAST SETREG", "7^A^01/02/2026^^" + today() + "^9^First line\r\nSecond"), "1");
    const QByteArray status = text("TAVVAST GETREG", "7");
    // The date was typed as 01/02/2026 and is returned in FileMan form: 2026 less 1700 is 326,
    // followed by 0102.
    EXPECT_EQ(DemoModuleCalls::pieceOf(status, 3), "3260102");
    EXPECT_EQ(DemoModuleCalls::pieceOf(status, 4), "");
    EXPECT_EQ(DemoModuleCalls::pieceOf(status, 6), "DEMO,USER|9");
    EXPECT_EQ(records("TAVVAST GETNOTE", "7"), (QList<QByteArray>{"First line", "Second"}));
    // Taking the patient off the registry uses two pieces only. The same status followed by empty
    // detail pieces is refused.
    EXPECT_EQ(text("TAVVAST SETREG", "7^I"), "1");
    EXPECT_EQ(DemoModuleCalls::pieceOf(text("TAVVAST GETREG", "7"), 2), "INACTIVE|I");
    EXPECT_EQ(events(), 2);
}

TEST_F(DemoPersonalHistoryModuleTest, TheNewFormsWrongArgumentsAreRefused)
{
    // Most rows aim just past a rule: a birth order of 26, a lung value of 151, 900 g under the
    // 907 g floor, or a trigger spelled YES where Yes is accepted. Visit 455 is refused where the
    // same calls accept 456.
    const struct
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
    } rows[] = {
        {"a level", "TAVVELD SET", "^456^Sometimes^^^^^^^^^^^^^"},
        {"fifteen pieces", "TAVVELD SET", "^456^^^^^^^^^^^^^"},
        {"a closed visit", "TAVVELD SET", "^455^^^^^^^^^^^^^^"},
        {"a severity", "TAVVAST SET", "^456^5^^^^^^^"},
        {"a lung value", "TAVVAST SET", "^456^^151^^^^^^"},
        {"a fraction", "TAVVAST SET", "^456^^^^350.5^^^^"},
        {"a trigger", "TAVVAST SET", "^456^^^^^YES^^^"},
        {"a contract type", "TAVVTXC SET", "^456^X^" + today() + "^9"},
        {"an old contract", "TAVVTXC SET", "^456^P^01/01/2000^9"},
        {"a contract provider", "TAVVTXC SET", "^456^P^" + today() + "^77"},
        {"an urgency", "TAVVER SET", "^456^Q^^^^^^^^^^"},
        {"a departure", "TAVVER SET", "^456^^^^^^^^^01/15/2024^^"},
        {"a place", "TAVVER SET", "^456^^^^^^^T^^^^^VEN.`999"},
        {"a weight", "TAVBMSR SET", "7^7^^^^^"},
        {"a light weight", "TAVBMSR SET", "7^900G^^^^^"},
        {"an order", "TAVBMSR SET", "7^^26^^^^"},
        {"an age", "TAVBMSR SET", "7^^^3X^^^"},
        {"a mother", "TAVBMSR SET", "7^^^^^^99"},
        {"a registry date", "TAVVAST SETREG", "7^A^2026-01-02^^^^"},
        {"a case manager", "TAVVAST SETREG", "7^A^^^^77^"},
        {"inactive details", "TAVVAST SETREG", "7^I^^^^^"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(text(row.rpc, row.argument).startsWith('-'));
    }
    EXPECT_EQ(events(), 0);
}

// A refusal the health factor form stores is one of the patient's refusals: the refusal list
// shows it, so a form can find it again after a lost reply. One the factors refuse is not listed.
TEST(DemoPersonalHistoryRefusals, AHealthFactorFormsRefusalIsListedWithThePatientsRefusals)
{
    // This test builds its own server because it needs the health factor module, which the fixture
    // does not install. Neither module is handed the other; both are simply installed on one
    // server.
    DemoHealthFactorModule factors;
    DemoPersonalHistoryModule history;
    LoopbackBrokerServer server;
    server.installModule(factors);
    server.installModule(history);
    DemoModuleCalls calls{server.port()};
    // The patient already has a seeded refusal, so the new one is found by comparing counts and
    // taking the last record.
    const int before = int(calls.records("TAVREF GET", "7").size());
    EXPECT_GT(calls.text("TAVVHF SETREF", "MAMMOGRAM^7101^7^" + today() + "^Not this year").toInt(), 0);
    // Item 9 is refused, and the count below rises by one and not two, so it was not listed
    // either.
    EXPECT_TRUE(calls.text("TAVVHF SETREF", "MAMMOGRAM^9^7^" + today() + "^").startsWith('-'));
    const QList<QByteArray> after = calls.records("TAVREF GET", "7");
    ASSERT_EQ(after.size(), before + 1);
    const QList<QByteArray> pieces = after.last().split('^');
    // The indexes below start at 0, so pieces[11] is piece 12. Reading past the end of a QList is
    // not allowed, which is why the length is asserted first.
    ASSERT_GE(pieces.size(), 12);
    EXPECT_EQ(pieces[3], "MAMMOGRAM");
    EXPECT_EQ(pieces[4], "7101");
    EXPECT_EQ(pieces[8], today());
    EXPECT_EQ(pieces[11], "Not this year");
    EXPECT_EQ(factors.refusals().size(), 1);
}
