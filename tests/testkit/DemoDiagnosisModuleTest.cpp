/*
 * Drives the demo diagnosis module through RPC calls to a loopback broker, as a client would:
 * storing, listing, looking up and removing diagnoses, and setting the visit's provider. Requests
 * and records are strings of pieces divided by carets, and a refusal is a reply starting with
 * "-1^" or another negative number. The fixture's user subscribes to the visit and patient events,
 * so the queue length shows whether a call changed anything. Every test starts with a fresh module
 * holding three diagnoses on visit 456 of patient 7.
 */
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoDiagnosisModuleTest : public ::testing::Test
{
protected:
    // Both subscriptions belong to one user, so a single stored change adds two to events().
    void SetUp() override
    {
        server.installModule(diagnoses);
        server.subscribe(QStringLiteral("0"), QStringLiteral("VISIT.456.POV"));
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.POV"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }

    // Nothing in these tests polls the queue, so the count adds up over a whole test.
    int events() { return server.pendingCount(QStringLiteral("0")); }

    // Members are built in this order and destroyed in reverse: the server goes before the module
    // installed in it, and calls needs the port of a server that already exists.
    DemoDiagnosisModule diagnoses;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

// Pieces are counted from 1, so a record with 19 carets has a piece 20.
QByteArray pov(const QByteArray &record, int n)
{
    return DemoModuleCalls::pieceOf(record, n);
}

// A new diagnosis as the entry form sends it: fifteen pieces.
QByteArray newDiagnosis(const QByteArray &icd, const QByteArray &narrative, const QByteArray &priority = "S")
{
    // The empty first piece asks for a new entry; a number put in front makes it a change of that
    // entry. Visit, diagnosis, patient and narrative follow, and the priority is piece 12. The
    // diagnosis is a code, or an entry number after a backtick.
    return "^456^" + icd + "^7^" + narrative + "^^^^^^^" + priority + "^@^@^";
}

} // namespace

TEST_F(DemoDiagnosisModuleTest, TheOpenVisitHasThreeDiagnosesInTwentyPieces)
{
    const QList<QByteArray> all = records("TAVVPOV GET", "456");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].count('^'), 19);
    EXPECT_EQ(pov(all[0], 5), "250.00");
    EXPECT_EQ(pov(all[0], 6), "DIABETES MELLITUS TYPE II WITHOUT COMPLICATION");
    EXPECT_EQ(pov(all[0], 16), "PRIMARY");
    EXPECT_EQ(pov(all[0], 17), "1");
    EXPECT_EQ(pov(all[0], 18), "DEMO,USER");
    EXPECT_EQ(pov(all[0], 19), "456");
    EXPECT_EQ(pov(all[0], 20), "0");
    EXPECT_EQ(pov(all[1], 8), "FOLLOW UP");
    EXPECT_EQ(pov(all[1], 16), "SECONDARY");

    // A second piece narrows the list to one entry, whose number is the first piece of its record.
    const QList<QByteArray> one = records("TAVVPOV GET", "456^" + pov(all[1], 1));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], all[1]);
    // An unknown visit gives an empty list, while a missing visit number is an error.
    EXPECT_TRUE(records("TAVVPOV GET", "999").isEmpty());
    EXPECT_TRUE(text("TAVVPOV GET", "").startsWith("-1^"));
}

TEST_F(DemoDiagnosisModuleTest, AStoredChangedOrRemovedDiagnosisPostsTheVisitAndPatientEvents)
{
    // Pieces are sent and listed in different places: the 2 sent sixth is listed tenth, and the
    // priority P sent twelfth is listed sixteenth as PRIMARY. Entry `13 is code 786.2.
    const QByteArray ien = text("TAVVPOV SET", "^456^`13^7^NIGHT COUGH^2^S^1^1^8^A^P^01/02/2024^@^LEX1");
    EXPECT_EQ(ien, "4");
    EXPECT_EQ(events(), 2);
    QList<QByteArray> all = records("TAVVPOV GET", "456");
    ASSERT_EQ(all.size(), 4);
    const QByteArray added = all[3];
    EXPECT_EQ(pov(added, 5), "786.2");
    EXPECT_EQ(pov(added, 7), "NIGHT COUGH");
    EXPECT_EQ(pov(added, 8), "SUSPECT");
    EXPECT_EQ(pov(added, 10), "2");
    EXPECT_EQ(pov(added, 11), "FIRST VISIT");
    EXPECT_EQ(pov(added, 12), "HOSPITAL ACQUIRED");
    EXPECT_EQ(pov(added, 13), "01/02/2024");
    EXPECT_EQ(pov(added, 14), "FALL FROM SLIPPING, TRIPPING OR STUMBLING~8");
    EXPECT_EQ(pov(added, 15), "HOME INSIDE~A");
    EXPECT_EQ(pov(added, 16), "PRIMARY");
    EXPECT_EQ(pov(all[0], 16), "SECONDARY"); // one primary diagnosis per visit

    // A change keeps the entry; a code and ".9999" name the diagnosis too.
    EXPECT_EQ(text("TAVVPOV SET", "4^456^465.9^7^COLD^^^^^^^S^@^@^"), "4");
    EXPECT_EQ(pov(records("TAVVPOV GET", "456^4").value(0), 5), "465.9");
    EXPECT_EQ(text("TAVVPOV SET", newDiagnosis(".9999", "SOMETHING")), "5");
    // Three calls to SET so far, the change included, with two events each.
    EXPECT_EQ(events(), 6);

    EXPECT_EQ(text("TAVVPOV DEL", "4"), "1");
    EXPECT_EQ(events(), 8);
    // Three at the start, two added and one removed.
    EXPECT_EQ(records("TAVVPOV GET", "456").size(), 4);
    EXPECT_EQ(diagnoses.diagnoses(456).size(), 4);
}

TEST_F(DemoDiagnosisModuleTest, RefusesWhatARealServerRefusesAndPostsNothing)
{
    struct Refused
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
    };
    // Entry 1 is a diagnosis and entry 8 an injury cause, so each is refused in the other's place.
    // Injury causes go in piece 10 and onsets in piece 14. Eleven pieces are too few and sixteen
    // too many, because the request has a fixed shape.
    const Refused refused[] = {
        {"eleven pieces", "TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^^"},
        {"sixteen pieces", "TAVVPOV SET", newDiagnosis("`1", "NARRATIVE") + "^"},
        {"another visit", "TAVVPOV SET", "^457^`1^7^NARRATIVE^^^^^^^S^@^@^"},
        {"no visit", "TAVVPOV SET", "^^`1^7^NARRATIVE^^^^^^^S^@^@^"},
        {"another patient", "TAVVPOV SET", "^456^`1^8^NARRATIVE^^^^^^^S^@^@^"},
        {"no diagnosis", "TAVVPOV SET", newDiagnosis("", "NARRATIVE")},
        {"an unknown code", "TAVVPOV SET", newDiagnosis("123.45", "NARRATIVE")},
        {"an unknown entry", "TAVVPOV SET", newDiagnosis("`999", "NARRATIVE")},
        {"an injury cause as the diagnosis", "TAVVPOV SET", newDiagnosis("`8", "FELL")},
        {"no narrative", "TAVVPOV SET", newDiagnosis("`1", "")},
        {"an unknown modifier", "TAVVPOV SET", "^456^`1^7^NARRATIVE^^Q^^^^^S^@^@^"},
        {"a diagnosis as the injury cause", "TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^1^^S^@^@^"},
        {"an unknown priority", "TAVVPOV SET", newDiagnosis("`1", "NARRATIVE", "X")},
        {"an onset date that is no date", "TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^^^S^@^13/45/2024^"},
        {"an onset date in the future", "TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^^^S^@^12/31/2999^"},
        {"a change of an unknown entry", "TAVVPOV SET", "99" + newDiagnosis("`1", "NARRATIVE")},
        {"removing an unknown entry", "TAVVPOV DEL", "99"},
        {"removing without an entry", "TAVVPOV DEL", ""},
        {"a chart review of another visit", "TAVVPOV CHRTREVW", "999"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(text(r.rpc, r.argument).startsWith("-1^"));
    }
    // Checked after all the rows, so a single refused call that stored or posted something would
    // show here.
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(records("TAVVPOV GET", "456").size(), 3);
}

// An onset may be imprecise, as its date box and the problem list keep it: a month and year,
// a year alone, or FileMan's form of either; it is listed as precise as it came.
TEST_F(DemoDiagnosisModuleTest, AnImpreciseOnsetIsADateKeptAsItCame)
{
    // FileMan's form is the year less 1700, then month and day, with zeros for an unknown part:
    // 3200500 is 320 + 1700 = 2020, month 05, no day, and 2980000 is 1998 alone.
    const struct
    {
        const char *sent;
        const char *listed;
    } rows[] = {{"05/2020", "05/2020"}, {"1998", "1998"}, {"3200500", "05/2020"}, {"2980000", "1998"}, {"02/14/2019", "02/14/2019"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sent);
        const QByteArray ien = text("TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^^^S^@^" + QByteArray(row.sent) + "^");
        ASSERT_FALSE(ien.startsWith('-')) << ien.constData();
        // The onset is sent as piece 14 and listed as piece 9.
        EXPECT_EQ(pov(records("TAVVPOV GET", "456^" + ien).value(0), 9), row.listed);
    }
    // No month 13, and no month or year to come.
    for (const QByteArray &wrong : {QByteArray("13/2020"), QByteArray("12/2999"), QByteArray("2999"), QByteArray("3201300")})
        EXPECT_TRUE(text("TAVVPOV SET", "^456^`1^7^NARRATIVE^^^^^^^S^@^" + wrong + "^").startsWith("-1^")) << wrong.constData();
}

TEST_F(DemoDiagnosisModuleTest, LooksUpCodesAndChecksThemForThePatient)
{
    // "short^IEN^long^code"; the ICD option reads codes and leading words.
    const QList<QByteArray> diabetes = records("TAVICDLK ICDLKUP", "DIAB^0^3240105^F^1^0");
    ASSERT_EQ(diabetes.size(), 1);
    EXPECT_EQ(diabetes[0], "DMII WO CMP NT ST UNCNTR^1^DIABETES MELLITUS TYPE II WITHOUT COMPLICATION^250.00");
    // Digits match the start of a code, so 401 finds 401.9.
    EXPECT_EQ(records("TAVICDLK ICDLKUP", "401^0^3240105^F^1^0").size(), 1);
    // The lexicon reads words anywhere; injury causes come only when allowed or asked for.
    EXPECT_EQ(pov(records("TAVICDLK ICDLKUP", "HUMERUS FRACTURE^1^3240105^F^1^0").value(0), 4), "812.00");
    // The fifth piece governs injury causes: empty leaves them out, and 2, as in the next call,
    // lists nothing else.
    EXPECT_TRUE(records("TAVICDLK ICDLKUP", "FALL^1^3240105^F^^0").isEmpty());
    const QList<QByteArray> causes = records("TAVICDLK ICDLKUP", "*^0^3240105^F^2^0");
    ASSERT_EQ(causes.size(), 1);
    EXPECT_EQ(pov(causes[0], 4), "E885.9");
    // Too few pieces is an error, unlike a search that finds nothing.
    EXPECT_TRUE(text("TAVICDLK ICDLKUP", "DIAB^0").startsWith("-1^"));
    // The general lookup's nine pieces carry the text second.
    EXPECT_EQ(records("TAVUTL ICDLEX", "^COUGH^^^250^^^^").size(), 1);

    EXPECT_EQ(text("TAVVPOV GETCODE", "2"), "401.9^ESSENTIAL HYPERTENSION");
    EXPECT_EQ(text("TAVVPOV GETCODE", ""), "");
    EXPECT_EQ(text("TAVVPOV GETICD", "786.2"), "13^COUGH");
    // An unknown code gives an empty reply here, not an error.
    EXPECT_EQ(text("TAVVPOV GETICD", "123.45"), "");

    EXPECT_EQ(text("TAVVPOV CHECK", "1^7^3240105"), "1");
    // The entry is checked against the patient's sex and, next, whether it is active; the reply
    // carries the reason.
    EXPECT_TRUE(text("TAVVPOV CHECK", "9^7^3240105").startsWith("-1^600.00 is not valid for a female patient"));
    EXPECT_TRUE(text("TAVVPOV CHECK", "14^7^3240105").startsWith("-1^799.9 is not an active code"));
    EXPECT_TRUE(text("TAVVPOV CHECK", "999^7^3240105").startsWith("-1^"));
    EXPECT_TRUE(text("TAVVPOV CHECK", "1^7").startsWith("-1^"));
}

TEST_F(DemoDiagnosisModuleTest, TheVisitKeepsOnePrimaryProviderUnlessTheChangeIsForced)
{
    EXPECT_EQ(text("TAVVPRV PRIPRV", "456"), "9^DEMO,USER");
    EXPECT_EQ(text("TAVVPRV SETVPRV", "456^7^9^P"), "1"); // already so
    // This refusal has its own number, so a client can tell it from a plain error, ask the user
    // and repeat the call with a fifth piece of 1.
    EXPECT_EQ(text("TAVVPRV SETVPRV", "456^7^10^P"), "-1098^The visit already has a primary provider: DEMO,USER");
    EXPECT_EQ(text("TAVVPRV SETVPRV", "456^7^10^P^1"), "1");
    EXPECT_EQ(text("TAVVPRV PRIPRV", "456"), "10^SMITH,JANE");
    // Diagnosis records name the visit's current primary provider, so those stored earlier change
    // too.
    EXPECT_EQ(pov(records("TAVVPOV GET", "456").value(0), 18), "SMITH,JANE");
    // In turn: no P piece, an unknown provider, another patient and an unknown kind.
    for (const QByteArray &wrong : {QByteArray("456^7^10"), QByteArray("456^7^77^P"), QByteArray("456^8^9^P"),
                                    QByteArray("456^7^9^X")})
        EXPECT_TRUE(text("TAVVPRV SETVPRV", wrong).startsWith("-1^")) << wrong.constData();
}

TEST_F(DemoDiagnosisModuleTest, AChartReviewWithoutADiagnosisGetsOneAndTheVisitFileDeleteRemovesOne)
{
    EXPECT_EQ(text("TAVVPOV CHRTREVW", "456"), "1");
    EXPECT_EQ(records("TAVVPOV GET", "456").size(), 3); // it has its diagnoses
    // The argument is the visit file's number and the entry; 9000010.07 is the diagnosis file
    // here.
    EXPECT_EQ(text("TAVUTL VFDEL", "9000010.07^1"), "1");
    EXPECT_EQ(text("TAVVPOV DEL", "2"), "1");
    EXPECT_EQ(text("TAVVPOV DEL", "3"), "1");
    // Three removals with two events each: the chart review above posted none, as it stored
    // nothing.
    EXPECT_EQ(events(), 6);
    EXPECT_EQ(text("TAVVPOV TELEPHON", "456"), "1");
    const QList<QByteArray> all = records("TAVVPOV GET", "456");
    ASSERT_EQ(all.size(), 1);
    // With no diagnosis left, the call adds this one and makes it primary.
    EXPECT_EQ(pov(all[0], 5), "V65.8");
    EXPECT_EQ(pov(all[0], 16), "PRIMARY");

    // Another visit file is not this module's.
    EXPECT_EQ(calls.call("TAVUTL VFDEL", {{1, QByteArray(), "9000010.18^1"}}).code, 1);
}

TEST_F(DemoDiagnosisModuleTest, TheHistoryListsEveryVisitsDiagnosesNewestVisitFirst)
{
    const auto all = records("TAVVPOV RECENT", "7^100");
    ASSERT_EQ(all.size(), 8) << "the open visit's three and five of three earlier visits";
    EXPECT_EQ(pov(all[0], 8), "456");
    // Index 3 is the first record after the open visit's three, so it comes from the newest
    // earlier visit.
    EXPECT_EQ(pov(all[3], 8), "401");
    EXPECT_EQ(pov(all[3], 4), "465.9");
    EXPECT_EQ(pov(all[3], 7), "901");
    EXPECT_EQ(pov(all[7], 3), "NORTH HILLS HEALTH CENTER");
    // The limit counts diagnoses, not visits: the open visit alone has three.
    EXPECT_EQ(records("TAVVPOV RECENT", "7^2").size(), 2);
    // An unknown patient, a limit of zero, one that is no number and none at all.
    for (const char *bad : {"8^100", "7^0", "7^x", "7"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(text("TAVVPOV RECENT", bad).startsWith("-1^"));
    }

    // A diagnosis copied from the history comes without a priority: a secondary one.
    const QByteArray ien = text("TAVVPOV SET", "^456^`13^7^PERSISTENT DRY COUGH^^^^^^^^^^0");
    ASSERT_FALSE(ien.startsWith("-"));
    EXPECT_EQ(pov(records("TAVVPOV GET", "456^" + ien).value(0), 16), "SECONDARY");
}
