/*
 * Sends the demo's visit service procedures through a loopback broker server and checks the
 * replies piece by piece. The fixture installs the site, diagnosis and service modules on one
 * server, the last built on the other two, and DemoModuleCalls talks to that server's port. Stores
 * and deletions post events to names subscribed beforehand, and the tests follow them by a pending
 * count that adds up over a test. Visit 456 of patient 7 begins each test with four entries, so
 * the entry numbers expected later depend on the order of the calls.
 */
#include "testkit/FakeClock.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoServiceModuleTest : public ::testing::Test
{
protected:
    // The subscriptions must exist before a test stores anything, since the tests count events as
    // pending for subscriber "0". A CPT change counts twice, for the patient and for the visit,
    // while an ICD procedure or a transaction code counts once.
    void SetUp() override
    {
        server.installModule(site);
        server.installModule(diagnoses);
        server.installModule(services);
        for (const char *name : {"TKC.7.CPT", "TKC.7.PRC", "TKC.7.TC", "VISIT.456.CPT"})
            server.subscribe(QStringLiteral("0"), QString::fromLatin1(name));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    int events() { return server.pendingCount(QStringLiteral("0")); }

    // The order of these members matters: services takes references to the two modules above it,
    // and calls needs the port of a server that already exists. Destruction runs in reverse, so
    // the server goes before the modules installed on it.
    SiteModule site;
    DemoDiagnosisModule diagnoses;
    DemoServiceModule services{site, diagnoses};
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

// Pieces are counted from 1, so in a service record 1 is the date, 4 the code, 11 the entry number
// and 19 the file.
QByteArray svc(const QByteArray &record, int n)
{
    return DemoModuleCalls::pieceOf(record, n);
}

// A new CPT procedure as the entry form sends it: twelve pieces.
QByteArray newCpt(const QByteArray &cpt, const QByteArray &diagnosis = "", const QByteArray &principal = "N")
{
    // newCpt("81002") gives "456^81002^7^^1^^^9^N^^NARRATIVE^": visit, code and patient, then
    // quantity 1 in piece 5, the diagnosis in 6, the provider in 8, the principal flag in 9 and
    // the narrative in 11. Piece 10 is empty because a number there would change an existing
    // entry.
    return "456^" + cpt + "^7^^1^" + diagnosis + "^^9^" + principal + "^^NARRATIVE^";
}

} // namespace

// The open visit keeps the demo's one day for the whole run, whatever the program's clock says
// meanwhile: its services, old and new, are dated as the host's banner dates the visit.
TEST_F(DemoServiceModuleTest, TheOpenVisitsServicesKeepItsDateAcrossMidnight)
{
    // Taken before any fake clock is set up, so it is the day that the later rows must not move.
    const QDate day = demo::today();
    const QByteArray visitDate = demo::dateText(demo::visit.when().date()).toLatin1();
    EXPECT_EQ(demo::visit.when().date(), day);
    const struct
    {
        const char *name;
        QDateTime clock;
    } rows[] = {
        {"at noon", QDateTime(day, QTime(12, 0))},
        {"a second before midnight", QDateTime(day, QTime(23, 59, 59))},
        {"past midnight", QDateTime(day.addDays(1), QTime(0, 0, 30))},
        {"a week on", QDateTime(day.addDays(7), QTime(9, 0))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one row only, so the next row sets its own time from scratch.
        FakeClock clock(row.clock);
        EXPECT_EQ(demo::now().date(), day);
        const QByteArray ien = text("TAVVCPT SET", newCpt("81002"));
        ASSERT_GT(ien.toInt(), 0);
        // The list holds the entry just stored as well as the older ones, and all of them must
        // carry the visit's date.
        for (const QByteArray &record : records("TAVVCPT GET", "7^100^456"))
            EXPECT_EQ(svc(record, 1), visitDate) << record.constData();
        // Removing the entry gives the next row the same visit to start from.
        EXPECT_EQ(text("TAVUTL VFDEL", "9000010.18^" + ien), "1");
    }
}

TEST_F(DemoServiceModuleTest, TheVisitsServicesComeInNineteenPieces)
{
    const QList<QByteArray> all = records("TAVVCPT GET", "7^100^456");
    ASSERT_EQ(all.size(), 4);
    const QByteArray office = all[0];
    // Eighteen separators make nineteen pieces, empty ones included.
    EXPECT_EQ(office.count('^'), 18);
    EXPECT_EQ(svc(office, 1), demo::today().toString(QStringLiteral("MM/dd/yyyy")).toLatin1());
    EXPECT_EQ(svc(office, 3), "DEMO CLINIC");
    EXPECT_EQ(svc(office, 4), "99213");
    EXPECT_EQ(svc(office, 6), "OFFICE VISIT, ESTABLISHED PATIENT");
    EXPECT_EQ(svc(office, 7), "DIABETES MELLITUS TYPE II WITHOUT COMPLICATION");
    EXPECT_EQ(svc(office, 8), "Y");
    EXPECT_EQ(svc(office, 9), "1~25 - SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE");
    EXPECT_EQ(svc(office, 11), "1");
    EXPECT_EQ(svc(office, 12), "456");
    EXPECT_EQ(svc(office, 13), "99213");
    EXPECT_EQ(svc(office, 14), "1");
    EXPECT_EQ(svc(office, 15), "DEMO,USER");
    EXPECT_EQ(svc(office, 18), "0");
    EXPECT_EQ(svc(office, 19), "9000010.18");
    // The last entry is a transaction code: it has no CPT code in piece 13, is marked in piece 16
    // and names a file of its own.
    const QByteArray charge = all[3];
    EXPECT_EQ(svc(charge, 4), "TC100");
    EXPECT_EQ(svc(charge, 13), "");
    EXPECT_EQ(svc(charge, 16), "1");
    EXPECT_EQ(svc(charge, 19), "9000010.33");

    // The education forms' list: the CPT procedures, each with a text.
    const QList<QByteArray> procedures = records("TAVVCPT GET", "^^456^SURGICAL");
    // Three of the four entries remain, as the transaction code is no CPT procedure.
    ASSERT_EQ(procedures.size(), 3);
    EXPECT_EQ(svc(procedures[2], 6), "FLU VACCINE 3 YRS & > IM");
    EXPECT_EQ(svc(procedures[2], 13), "90658");

    // A missing visit or another patient is refused, while an unknown visit number gives an empty
    // list.
    EXPECT_TRUE(text("TAVVCPT GET", "7^100^").startsWith("-1^"));
    EXPECT_TRUE(text("TAVVCPT GET", "8^100^456").startsWith("-1^"));
    EXPECT_TRUE(records("TAVVCPT GET", "7^100^999").isEmpty());
}

TEST_F(DemoServiceModuleTest, AStoredProcedurePostsThePatientsAndTheVisitsEvents)
{
    // Quantity 2 comes back in piece 14 and diagnosis 2 as its text in piece 7. The two modifiers
    // travel apart, 4 in piece 7 and 5 in piece 12, and the latter is listed in piece 10. The
    // reply is the number of the new entry, following the four already there.
    const QByteArray ien = text("TAVVCPT SET", "456^93000^7^^2^2^4^9^Y^^ECG AT REST^5");
    EXPECT_EQ(ien, "5");
    EXPECT_EQ(events(), 2); // TKC.7.CPT and VISIT.456.CPT
    QList<QByteArray> all = records("TAVVCPT GET", "7^100^456");
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(svc(all[4], 4), "93000");
    EXPECT_EQ(svc(all[4], 7), "ESSENTIAL HYPERTENSION");
    EXPECT_EQ(svc(all[4], 8), "Y");
    EXPECT_EQ(svc(all[4], 10), "5~RT - RIGHT SIDE");
    EXPECT_EQ(svc(all[4], 14), "2");
    // Storing entry 5 with "Y" took the flag away from the office visit.
    EXPECT_EQ(svc(all[0], 8), ""); // one principal procedure
    // "X", the super-bill's item: principal only when there is none.
    EXPECT_EQ(text("TAVVCPT SET", newCpt("81002", "", "X")), "6");
    // Entry 5 holds the principal flag by now, so the "X" of entry 6 leaves its own flag empty.
    EXPECT_EQ(svc(records("TAVVCPT GET", "7^100^456").value(5), 8), "");

    // A change keeps the entry; an empty code is the uncoded 00099.
    EXPECT_EQ(text("TAVVCPT SET", "456^^7^^1^^^9^N^5^NO CODE^"), "5");
    // The changed entry is still the fifth in the list, so the change neither moved it nor added
    // another.
    EXPECT_EQ(svc(records("TAVVCPT GET", "7^100^456").value(4), 4), "00099");
    // Not to be added twice: the entry there comes back in piece 3.
    EXPECT_EQ(text("TAVVCPT SET", newCpt("82962") + "^^^^^1"), "-1068^82962 is already on this visit.^2");
    // Three accepted stores, the change among them, post two events each. The rejected duplicate
    // adds none.
    EXPECT_EQ(events(), 6);

    // The two deletion procedures take their arguments in opposite order: TAVVCPT DEL wants the
    // entry first, TAVUTL VFDEL the file first.
    EXPECT_EQ(text("TAVVCPT DEL", "5^9000010.18"), "1");
    EXPECT_EQ(text("TAVUTL VFDEL", "9000010.18^6"), "1");
    EXPECT_EQ(events(), 10);
    // Asks the module directly, without the broker, and finds the visit back at its first four
    // entries.
    EXPECT_EQ(services.services(456).size(), 4);
}

TEST_F(DemoServiceModuleTest, IcdProceduresAndTransactionCodesHaveTheirOwnEvents)
{
    // Here piece 1 is empty, and the procedure, visit and patient follow in pieces 2 to 4.
    EXPECT_EQ(text("TAVVPRC SET", "^1^456^7^^1^Y^DEBRIDEMENT^N^9^10^45"), "5");
    EXPECT_EQ(text("TAVVPRC SET", "^3^456^7"), "6"); // the super-bill's four pieces
    EXPECT_EQ(server.pendingCount(QStringLiteral("0")), 2);
    QList<QByteArray> all = records("TAVVCPT GET", "7^100^456");
    EXPECT_EQ(svc(all[4], 4), "86.22");
    // Piece 17 marks an ICD procedure, as piece 16 marks a transaction code.
    EXPECT_EQ(svc(all[4], 17), "1");
    EXPECT_EQ(svc(all[4], 19), "9000010.08");

    // CPT, ICD and transaction entries share one sequence of numbers, so this one follows 5 and 6.
    EXPECT_EQ(text("TAVVTC SET", "^3^456^7"), "7");
    EXPECT_EQ(text("TAVVTC SET", "^1^456^7^1"), "4"); // already there: that entry stands for it
    // Only one more than before: the second request was answered with the entry already there and
    // posted nothing. A repeated CPT code, by contrast, is answered with an error.
    EXPECT_EQ(events(), 3);
    EXPECT_EQ(text("TAVVCPT DEL", "7^9000010.33"), "1");
    // The file may be left empty, and the entry number alone is then enough.
    EXPECT_EQ(text("TAVVCPT DEL", "6^"), "1");
    EXPECT_EQ(events(), 5);
}

TEST_F(DemoServiceModuleTest, RefusesWhatARealServerRefusesAndPostsNothing)
{
    struct Refused
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
    };
    // Eleven and twelve pieces are accepted elsewhere in these tests, so the first two rows lie
    // outside the accepted lengths. The quantity is tried at 0 and at 100. The repeated modifier
    // has 1 in both of its places, pieces 7 and 12.
    const Refused refused[] = {
        {"ten pieces", "TAVVCPT SET", "456^99213^7^^1^^^9^N^"},
        {"eighteen pieces", "TAVVCPT SET", newCpt("99213") + "^^^^^1^"},
        {"another visit", "TAVVCPT SET", "457^99213^7^^1^^^9^N^^NARRATIVE^"},
        {"another patient", "TAVVCPT SET", "456^99213^8^^1^^^9^N^^NARRATIVE^"},
        {"an unknown CPT", "TAVVCPT SET", newCpt("12345")},
        {"quantity 0", "TAVVCPT SET", "456^99213^7^^0^^^9^N^^NARRATIVE^"},
        {"quantity 100", "TAVVCPT SET", "456^99213^7^^100^^^9^N^^NARRATIVE^"},
        {"a diagnosis not on the visit", "TAVVCPT SET", newCpt("99213", "3")},
        {"an unknown modifier", "TAVVCPT SET", "456^99213^7^^1^^77^9^N^^NARRATIVE^"},
        {"the same modifier twice", "TAVVCPT SET", "456^99213^7^^1^^1^9^N^^NARRATIVE^1"},
        {"no provider", "TAVVCPT SET", "456^99213^7^^1^^^^N^^NARRATIVE^"},
        {"a principal flag Q", "TAVVCPT SET", newCpt("99213", "", "Q")},
        {"a change of an unknown entry", "TAVVCPT SET", "456^99213^7^^1^^^9^N^99^NARRATIVE^"},
        {"a transaction code changed as a CPT", "TAVVCPT SET", "456^99213^7^^1^^^9^N^4^NARRATIVE^"},
        {"an ICD procedure in three pieces", "TAVVPRC SET", "^1^456"},
        {"an unknown ICD procedure", "TAVVPRC SET", "^99^456^7"},
        {"an infection flag Q", "TAVVPRC SET", "^1^456^7^^^N^X^Q^^^"},
        {"an anesthesia time in words", "TAVVPRC SET", "^1^456^7^^^N^X^N^^^long"},
        {"no transaction code", "TAVVTC SET", "^^456^7"},
        {"a transaction code on another visit", "TAVVTC SET", "^1^457^7"},
        {"deleting an unknown entry", "TAVVCPT DEL", "99^9000010.18"},
        {"deleting from the wrong file", "TAVVCPT DEL", "1^9000010.33"},
        {"deleting without an entry", "TAVVCPT DEL", "^9000010.18"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(text(r.rpc, r.argument).startsWith("-1^"));
    }
    // All the rows ran against one server, so a single request stored by mistake would show up in
    // these two totals.
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(records("TAVVCPT GET", "7^100^456").size(), 4);
}

TEST_F(DemoServiceModuleTest, LooksUpCodesByCodeSetAndTellsAVaccine)
{
    // Medical, Surgical and HCPCS as the lookup opens: no E&M codes, no laboratory.
    const QList<QByteArray> opened = records("TAVVCPT CPTLKUP", "^0^3240105^0^0^0^1^1^1^1^1");
    // The flags from piece 4 on choose the code sets. The first three are clear here; the next
    // request sets them and finds an E&M code.
    EXPECT_EQ(opened.size(), 8);
    // The text may be a code together with the start of its name, as a form shows it, and still
    // finds the one code.
    const QList<QByteArray> office = records("TAVVCPT CPTLKUP", "99213 - OFFICE^0^3240105^1^1^1^0^1^1^1^1");
    ASSERT_EQ(office.size(), 1);
    EXPECT_EQ(office[0], "OFFICE O/P EST LOW 20 MIN^99213^99213^OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, "
                         "LOW LEVEL");
    // The five established-patient office levels, 99211 to 99215.
    EXPECT_EQ(records("TAVVCPT CPTLKUP", "OUTPATIENT ESTABLISHED^1^3240105^1^1^1^0^1^1^1^1").size(), 5);
    // Without the code set flags the request is refused, even for a code that exists.
    EXPECT_TRUE(text("TAVVCPT CPTLKUP", "99213^0^3240105").startsWith("-1^"));

    EXPECT_EQ(text("TAVVCPT IMMCK", "90658"), "1^INFLUENZA");
    // A known code that is no vaccine gives an empty reply, and only a missing code is an error.
    EXPECT_EQ(text("TAVVCPT IMMCK", "99213"), "");
    EXPECT_TRUE(text("TAVVCPT IMMCK", "").startsWith("-1^"));

    EXPECT_EQ(records("TAVVTC CMLKUP", "^TC^^^250^^^^.01;.07;.05;.06").value(0), "1^TC100^OFFICE VISIT CHARGE^1001^PROFESSIONAL");
    const QList<QByteArray> details = records("TAVVTC GETTC", "1");
    ASSERT_EQ(details.size(), 19);
    EXPECT_EQ(details[0], "PROFESSIONAL");
    EXPECT_EQ(details[2], "99213 - OFFICE O/P EST LOW 20 MIN");
    EXPECT_EQ(details[10], "1001");
    EXPECT_EQ(details[18], "$75.00");
    EXPECT_TRUE(text("TAVVTC GETTC", "99").startsWith("-1^"));

    // The text "L" is matched from the start of the entry, which leaves the left side alone.
    EXPECT_EQ(records("TAVUTL DICLKUP", "9999999.88^L^^^250^B~C^^^.01;.02"), QList<QByteArray>{"4^LT^LT^LEFT SIDE"});
    EXPECT_EQ(records("TAVUTL DICLKUP", "80.1^EXCIS^^^250^^100'=1^^.01;10"),
              QList<QByteArray>{"1^86.22^86.22^EXCISIONAL DEBRIDEMENT OF WOUND"});
    EXPECT_EQ(calls.call("XANQMRPC GETPAR", {{1, QByteArray(), "TAV ENABLE CHARGEMASTER ENTRY"}}).data, "1");
    EXPECT_EQ(calls.call("XANQMRPC GETPAR", {{1, QByteArray(), "TAV ENABLE ICD PROCEDURE ENTRY"}}).data, "1");
}

TEST_F(DemoServiceModuleTest, AnEAndMLevelIsStoredInElevenPiecesAndListedAsMedical)
{
    // The short form leaves out the provider and the principal flag. An empty provider is accepted
    // here but refused when twelve pieces are sent.
    const QByteArray ien = text("TAVVCPT SET", "456^99291^7^^1^^^^^^90 MINUTES");
    ASSERT_FALSE(ien.startsWith("-")) << ien.constData();
    const auto medical = records("TAVVCPT GET", "7^^456^MEDICAL");
    ASSERT_FALSE(medical.isEmpty());
    // A new entry is listed last, which is how it is found here without searching.
    EXPECT_EQ(svc(medical.last(), 4), "99291");
    EXPECT_EQ(svc(medical.last(), 6), "90 MINUTES");
    EXPECT_EQ(svc(medical.last(), 11), ien);
    for (const auto &line : medical)
        EXPECT_NE(svc(line, 4), "TC100") << "no transaction code among the medical services";
    EXPECT_EQ(text("TAVUTL FIRVIS", "7"), "0");
    EXPECT_EQ(text("TAVUTL VCLN", "456"), "12");
    // Unlike the service list, which is empty for an unknown visit, the clinic request refuses
    // one.
    EXPECT_TRUE(text("TAVUTL VCLN", "999").startsWith("-1^"));
}
