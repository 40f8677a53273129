/*
 * Exercises the super-bills, lists of services offered for a visit, through a loopback server that
 * carries six demo modules. The super-bill module is built on the diagnosis, service, vaccination
 * and education modules, so what a test stores through those shows up when a bill's items are read
 * for visit 456. Replies are records of caret-separated pieces, and a reply that starts with -1^
 * is a refusal. Numbers of bills, items and associations are often taken from one reply and sent
 * with the next request, so the calls within a test build on each other.
 */
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoEducationModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSuperBillModule.h"
#include "testkit/demo/DemoVaccinationModule.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoSuperBillModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list type is spelled out because the addresses are of six different classes and
        // share only their base, so it could not be deduced.
        for (BrokerHandlerModule *m : std::initializer_list<BrokerHandlerModule *>{&site, &education, &diagnoses, &vaccinations,
                                                                                  &services, &superBills})
            server.installModule(*m);
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }

    // The item of a bill whose CPT code is cpt.
    QByteArray itemOf(const QByteArray &bill, const QByteArray &cpt)
    {
        // Piece 2 of an item is its CPT code and piece 9 its number in the bill. The first match
        // wins, and a code that is not on the bill gives an empty result, which one test uses as
        // proof of deletion.
        for (const QByteArray &item : records("TAVCPTPR GETITEMS", bill)) {
            if (DemoModuleCalls::pieceOf(item, 2) == cpt)
                return DemoModuleCalls::pieceOf(item, 9);
        }
        return {};
    }

    // Keeps the order of the reply, so comparing the result checks the order of the bills too.
    QList<QByteArray> names(const QList<QByteArray> &lines)
    {
        QList<QByteArray> out;
        for (const QByteArray &line : lines)
            out << DemoModuleCalls::pieceOf(line, 1);
        return out;
    }

    // superBills takes references to four modules and calls needs the server's port, so both come
    // after what they use. The server is destroyed before the modules installed on it.
    SiteModule site;
    DemoEducationModule education;
    DemoDiagnosisModule diagnoses;
    DemoVaccinationModule vaccinations;
    DemoServiceModule services{site, diagnoses};
    DemoSuperBillModule superBills{diagnoses, services, vaccinations, education};
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

// Takes piece n, counted from 1, of any record in these tests, be it a bill, an item or an
// association.
QByteArray bill(const QByteArray &record, int n)
{
    return DemoModuleCalls::pieceOf(record, n);
}

// In the order the server lists them.
const QList<QByteArray> bothBills{"GENERAL CLINIC", "IMMUNIZATIONS"};

} // namespace

TEST_F(DemoSuperBillModuleTest, TheBillsOfAVisitOrOfAManager)
{
    // Piece 2 is the clinic and piece 3 the provider. With clinic 12 both bills come, and the
    // first of them names that clinic in its piece 4.
    const QList<QByteArray> forVisit = records("TAVCPTPR GETCATS", "^12^9^^");
    EXPECT_EQ(names(forVisit), bothBills);
    EXPECT_EQ(forVisit[0], "GENERAL CLINIC^1^DEMO CLINIC^12^GENERAL INTERNAL MEDICINE^1^^^DEMO,USER^9^^");
    EXPECT_EQ(names(records("TAVCPTPR GETCATS", "^99^9^^")), QList<QByteArray>{"IMMUNIZATIONS"}); // another clinic
    EXPECT_EQ(names(records("TAVCPTPR GETCATS", "^99^9^^1")), bothBills);                     // "Show All"
    // Piece 4 is the manager. With 0 in piece 5 only the bill that user 10 manages is listed,
    // while -1 there lifts that limit.
    EXPECT_EQ(names(records("TAVCPTPR GETCATS", "^^^10^0^2")), QList<QByteArray>{"IMMUNIZATIONS"});
    EXPECT_EQ(names(records("TAVCPTPR GETCATS", "^^^10^-1")), bothBills); // the pick-list key
    EXPECT_EQ(names(records("TAVCPTPR GETCATS", "^^^^1^2")), bothBills);
    EXPECT_TRUE(text("TAVCPTPR GETCATS", "").startsWith("-1^"));
}

TEST_F(DemoSuperBillModuleTest, ItemsShowTheVisitsEntryAndTheirRankAndFrequencyFollowTheTicks)
{
    // The third piece names the visit. Piece 6 of an item then holds the number of the matching
    // visit entry, and stays empty for an item that the visit does not have.
    const QList<QByteArray> items = records("TAVCPTPR GETITEMS", "1^5^456^1");
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], "99213^99213^OFFICE O/P EST LOW 20 MIN^OFFICE VISIT, ESTABLISHED, LOW^12^1^75.00^01^1^^"
                        "OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, LOW LEVEL");
    EXPECT_EQ(bill(items[1], 6), "");   // 99214 is not on the visit
    EXPECT_EQ(bill(items[2], 6), "2");  // the glucose test is
    // The rank is not the position in the list: the third item has rank 02.
    EXPECT_EQ(bill(items[2], 8), "02");
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "1").value(0), 6), ""); // without a visit

    // The last piece is a step added to the item's frequency, and 1 brings 99214 to 6. A step of
    // -1 takes it back, and 2 is refused further down.
    EXPECT_EQ(text("TAVCPTPR SETFREQ", "1^99214^1"), "1");
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "1").value(1), 5), "6");
    EXPECT_EQ(text("TAVCPTPR SETFREQ", "1^99214^-1"), "1");
    // With no code given, the 0 in piece 4 resets the frequency, and the first item falls from 12
    // to 0.
    EXPECT_EQ(text("TAVCPTPR SETFREQ", "1^^^0"), "1");
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "1").value(0), 5), "0");

    // 90658 is an item of bill 2, so a tick for it on bill 1 is refused, just like one on the
    // unknown bill 99.
    for (const auto &[rpc, argument] : {std::pair{"TAVCPTPR GETITEMS", "99"}, std::pair{"TAVCPTPR GETITEMS", "1^9^456^"},
                                        std::pair{"TAVCPTPR SETFREQ", "1^99214^2"}, std::pair{"TAVCPTPR SETFREQ", "1^90658^1"},
                                        std::pair{"TAVCPTPR SETFREQ", "99^99214^1"}})
        EXPECT_TRUE(text(rpc, argument).startsWith("-1^")) << rpc << " " << argument;
}

TEST_F(DemoSuperBillModuleTest, AnItemsAssociationsAreListedAddedFlaggedAndRemoved)
{
    const QByteArray office = itemOf("1", "99213");
    QList<QByteArray> assoc = records("TAVCPTPR GETASSOC", "1^" + office);
    ASSERT_EQ(assoc.size(), 4);
    // The first record stands for the item's own CPT code, so it has no association number in
    // piece 8. The records after it do.
    EXPECT_EQ(assoc[0], "99213^OFFICE VISIT, ESTABLISHED, LOW^CPT^1^1^0^0^^1^^2");
    EXPECT_EQ(assoc[1], "1^DIABETES MELLITUS TYPE II WITHOUT COMPLICATION^ICD Diagnosis^0^1^1^0^1^1^^0");
    EXPECT_EQ(bill(assoc[2], 3), "CPT Modifier");
    EXPECT_EQ(bill(assoc[3], 2), "OFFICE VISIT CHARGE");
    EXPECT_EQ(bill(assoc[3], 11), "9");

    // Piece 5 is empty, which asks for a new association. The flags 0, 1 and 0 in pieces 6 to 8
    // come back as pieces 4 to 6 of the listed record.
    const QByteArray exam = text("TAVCPTPR SETASSOC", "1^" + office + "^EXAM^1^^0^1^0");
    assoc = records("TAVCPTPR GETASSOC", "1^" + office);
    ASSERT_EQ(assoc.size(), 5);
    EXPECT_EQ(assoc[4], "1^DIABETIC FOOT EXAM^Exam^0^1^0^0^" + exam + "^1^^4");
    // The two last pieces are the association's number and the flag value up to its final piece;
    // setting the flag turns piece 4 of the record to 1 and clears piece 5.
    EXPECT_EQ(text("TAVCPTPR SETACHK", "1^" + office + "^" + exam + "^1^1"), "1");
    EXPECT_EQ(bill(records("TAVCPTPR GETASSOC", "1^" + office).value(4), 4), "1");
    EXPECT_EQ(bill(records("TAVCPTPR GETASSOC", "1^" + office).value(4), 5), "0"); // added by itself, no longer offered
    // With the number of an existing association in piece 5 the request rewrites that one, even to
    // another kind, and answers with the same number.
    EXPECT_EQ(text("TAVCPTPR SETASSOC", "1^" + office + "^CPT MODIFIER^5^" + exam + "^0^0^1"), exam);
    EXPECT_EQ(bill(records("TAVCPTPR GETASSOC", "1^" + office).value(4), 2), "RT - RIGHT SIDE");
    EXPECT_EQ(text("TAVCPTPR DELASSOC", "1^" + office + "^" + exam), "1");
    EXPECT_EQ(records("TAVCPTPR GETASSOC", "1^" + office).size(), 4);

    // The last four rows name a valid code, 90471, and differ in one point each: a flag of 2, the
    // unknown association 99, a missing last flag and the unknown item 999.
    const QByteArray refused[] = {
        "1^" + office + "^HEALTH FACTOR^1^^1^0^0", // no module keeps health factors
        "1^" + office + "^VITALS^1^^1^0^0",
        "1^" + office + "^ICD DIAGNOSIS^8^^1^0^0", // an injury cause is no diagnosis
        "1^" + office + "^CPT^12345^^1^0^0",
        "1^" + office + "^CPT^90471^^2^0^0",
        "1^" + office + "^CPT^90471^99^1^0^0",
        "1^" + office + "^CPT^90471^^1^0",
        "1^999^CPT^90471^^1^0^0",
    };
    for (const QByteArray &argument : refused)
        EXPECT_TRUE(text("TAVCPTPR SETASSOC", argument).startsWith("-1^")) << argument.constData();
    EXPECT_TRUE(text("TAVCPTPR DELASSOC", "1^" + office + "^999").startsWith("-1^"));
    EXPECT_TRUE(text("TAVCPTPR SETACHK", "1^" + office + "^1^5^1").startsWith("-1^"));
    EXPECT_TRUE(text("TAVCPTPR GETASSOC", "1").startsWith("-1^"));
}

TEST_F(DemoSuperBillModuleTest, TheVisitEntriesOfAnItemAreItsOwnFirstThenItsAssociations)
{
    // The request names the bill, the item and the visit. In the reply, piece 5 is the number of
    // the visit's entry and piece 6 the file that holds it.
    const QList<QByteArray> flu = records("TAVCPTPR VSTASSOC", "2^" + itemOf("2", "90658") + "^456");
    EXPECT_EQ(flu, (QList<QByteArray>{"2^CPT^^FLU VACCINE 3 YRS & > IM^3^9000010.18", "7^Immunization^^INFLUENZA^1^9000010.11",
                                      "0^ICD Diagnosis^^SEASONAL FLU VACCINE^3^9000010.07"}));
    // The item exists on the bill, so this is an empty list and not a refusal.
    EXPECT_TRUE(records("TAVCPTPR VSTASSOC", "1^" + itemOf("1", "99214") + "^456").isEmpty()); // not on the visit
    // The office visit's modifier is shown and its transaction code found.
    const QList<QByteArray> office = records("TAVCPTPR VSTASSOC", "1^" + itemOf("1", "99213") + "^456");
    ASSERT_EQ(office.size(), 4);
    // A modifier is part of the CPT entry and has none of its own, so its entry and file pieces
    // are empty.
    EXPECT_EQ(office[2], "5^CPT Modifier^^25 - SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE^^");
    EXPECT_EQ(office[3], "9^Transaction Code^^OFFICE VISIT CHARGE^4^9000010.33");

    // An education event of the visit on the item's topic is one of its entries.
    ASSERT_EQ(text("TAVVCPT SET", "456^99406^7^^1^^^9^N^^COUNSELED^"), "5");
    ASSERT_EQ(text("TAVVPED SET", "^31^7^456^9^3^I^10^^Quit plan^GS^Quit in a month^^^^0"), "3");
    const QList<QByteArray> tobacco = records("TAVCPTPR VSTASSOC", "1^" + itemOf("1", "99406") + "^456");
    ASSERT_EQ(tobacco.size(), 2);
    EXPECT_EQ(tobacco[1], "8^Education Topic^^TO-QUIT SMOKING^3^9000010.16");

    // A skin test associated with the item and placed at the visit.
    ASSERT_FALSE(text("TAVCPTPR SETASSOC", "1^" + itemOf("1", "99406") + "^SKIN TEST^1^^0^1^0").startsWith("-"));
    const QByteArray placed = text("TAVVSK SET", "456^^7^1^^^^^^^^^9");
    // The placement is found by the entry number that TAVVSK SET returned, and comes after the
    // education event because its association is the newer one.
    EXPECT_EQ(records("TAVCPTPR VSTASSOC", "1^" + itemOf("1", "99406") + "^456").value(2),
              "3^Skin Test^^PPD^" + placed + "^9000010.12");

    EXPECT_TRUE(text("TAVCPTPR VSTASSOC", "1^999^456").startsWith("-1^"));
    EXPECT_TRUE(text("TAVCPTPR VSTASSOC", "1^1^").startsWith("-1^"));
}

TEST_F(DemoSuperBillModuleTest, ManagersAddRenameAndDeleteItems)
{
    // The reply is the new item's number, needed below to rename and to delete it.
    const QByteArray added = text("TAVCPTPR SETITEM", "2^90680^Rotavirus vaccine^^^^1");
    ASSERT_FALSE(added.startsWith("-"));
    EXPECT_EQ(itemOf("2", "90680"), added);
    // The bill has three items of its own, so the added one is found at index 3.
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "2").value(3), 4), "Rotavirus vaccine");
    EXPECT_EQ(text("TAVCPTPR SETNAME", "2^" + added + "^ROTAVIRUS, 3 DOSES"), "1");
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "2").value(3), 4), "ROTAVIRUS, 3 DOSES");
    EXPECT_EQ(text("TAVCPTPR GETLNAME", "90680"), "ROTAVIRUS VACCINE, PENTAVALENT, 3 DOSE SCHEDULE, LIVE, FOR ORAL USE");
    // A 1 in piece 4 together with the item's number in piece 8 deletes, and the reply is then "1"
    // instead of an item number.
    EXPECT_EQ(text("TAVCPTPR SETITEM", "2^90680^^1^^^^" + added), "1");
    EXPECT_TRUE(itemOf("2", "90680").isEmpty());
    // An exchange file's line names the CPT by its code.
    const QByteArray imported = text("TAVCPTPR SETITEM", "2^^Glucose^^82962^7");
    // In this form the code is in piece 5 and the frequency in piece 6, and the 7 comes back as
    // the item's frequency.
    EXPECT_EQ(bill(records("TAVCPTPR GETITEMS", "2").value(3), 5), "7");
    EXPECT_EQ(itemOf("2", "82962"), imported);

    // In turn: an unknown bill, an unknown code in either of its two places, a frequency in words,
    // the deletion of an unknown item, and too few pieces.
    const QByteArray refused[] = {"9^90680^X^^^^1", "2^12345^X^^^^1", "2^^X^^12345^1", "2^^X^^82962^many", "2^90680^^1^^^^999",
                                  "2^90680"};
    for (const QByteArray &argument : refused)
        EXPECT_TRUE(text("TAVCPTPR SETITEM", argument).startsWith("-1^")) << argument.constData();
    EXPECT_TRUE(text("TAVCPTPR SETNAME", "2^999^X").startsWith("-1^"));
}

TEST_F(DemoSuperBillModuleTest, BillsTheirManagersCopiesAndTheQueryOfPastVisits)
{
    // The name was sent in lower case and is stored in upper case, which is also why the same name
    // in capitals is refused as taken.
    const QByteArray made = text("TAVCPTPR SETCAT", "well child^12^^^9^^^1");
    ASSERT_FALSE(made.startsWith("-"));
    EXPECT_EQ(bill(records("TAVCPTPR GETCATS", "^^^^1^2").value(2), 1), "WELL CHILD");
    EXPECT_EQ(bill(records("TAVCPTPR GETCATS", "^^^^1^2").value(2), 11), "PHYSICIAN");
    EXPECT_TRUE(text("TAVCPTPR SETCAT", "WELL CHILD^^^^9^^^").startsWith("-1^")); // the name is taken
    // A bill number in piece 6 changes that bill instead of making another, and the reply repeats
    // the number.
    EXPECT_EQ(text("TAVCPTPR SETCAT", "WELL BABY^^^^9^" + made + "^^"), made);

    // The last piece is 1 to add a manager and 0 to remove one.
    EXPECT_EQ(text("TAVCPTPR SETMGR", made + "^10^1"), "1");
    EXPECT_EQ(records("TAVCPTPR GETMGRS", made), QList<QByteArray>{"SMITH,JANE^10"});
    EXPECT_TRUE(text("TAVCPTPR SETMGR", made + "^9^0").startsWith("-1^")); // the owner stays
    EXPECT_TRUE(text("TAVCPTPR SETMGR", made + "^77^1").startsWith("-1^"));

    EXPECT_EQ(records("TAVCPTPR OTHCATS", "").value(1), "VACCINES^2");
    EXPECT_EQ(records("TAVCPTPR OTHCATS", "^VAC^^^250^^^^"), QList<QByteArray>{"2^^VACCINES"});
    EXPECT_EQ(text("TAVCPTPR CLONEOTH", "2^" + made), "1");
    EXPECT_EQ(records("TAVCPTPR GETITEMS", made).size(), 4);
    EXPECT_EQ(text("TAVCPTPR CLONE", "1^" + made), "1");
    // Copying adds to what the bill already holds: the four items copied before and the five of
    // bill 1 make nine.
    EXPECT_EQ(records("TAVCPTPR GETITEMS", made).size(), 9);
    // A bill cannot be copied onto itself.
    EXPECT_TRUE(text("TAVCPTPR CLONE", made + "^" + made).startsWith("-1^"));

    // The demo visit is today's: its CPT codes of the chosen data sets count once each.
    const QByteArray from = QByteArray::number((demo::today().year() - 1701) * 10000 + 101);
    const QByteArray to = QByteArray::number((demo::today().year() - 1700) * 10000 + 1231);
    // Read before the query, because the query adds its counts to the frequencies already there.
    const QByteArray before = bill(records("TAVCPTPR GETITEMS", "2").value(0), 5);
    EXPECT_EQ(text("TAVCPTPR QUERY", "2^9^^^^" + from + "^" + to + "^^1^1^^^^^1^1^"), "1");
    const QList<QByteArray> filled = records("TAVCPTPR GETITEMS", "2");
    EXPECT_EQ(bill(filled.value(0), 5).toInt(), before.toInt() + 1); // the flu vaccine
    // A code found on the visit but missing from the bill is appended as a new item, here the
    // fourth.
    EXPECT_EQ(bill(filled.value(3), 2), "99213");                    // an E&M code is a medical one
    EXPECT_EQ(filled.size(), 4);                                     // no laboratory asked for
    // In turn: no data sets chosen, no provider, and a range whose end comes before its start.
    for (const QByteArray &wrong : {QByteArray("2^9^^^^" + from + "^" + to), QByteArray("2^^^^^" + from + "^" + to + "^^1^1^^^^^1^1^"),
                                    QByteArray("2^9^^^^" + to + "^" + from + "^^1^1^^^^^1^1^")})
        EXPECT_TRUE(text("TAVCPTPR QUERY", wrong).startsWith("-1^")) << wrong.constData();

    // A 1 in piece 7 deletes the bill named in piece 6, although it still has items and an added
    // manager. The two original bills are left.
    EXPECT_EQ(text("TAVCPTPR SETCAT", "^^^^^" + made + "^1"), "1");
    EXPECT_EQ(records("TAVCPTPR GETCATS", "^^^^1^2").size(), 2);
}
