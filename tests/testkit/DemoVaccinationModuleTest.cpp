#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoVaccinationModule.h"

#include "DemoModuleCalls.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class DemoVaccinationModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(vaccinations);
        for (const char *name : {"TKC.7.IMM", "REFUSAL.7.IMMUNIZATION", "CONTRAINDICATION.7.IMMUNIZATION"})
            server.subscribe(QStringLiteral("0"), QString::fromLatin1(name));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    int events() { return server.pendingCount(QStringLiteral("0")); }

    DemoVaccinationModule vaccinations;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

// A new current vaccination as the form sends it: fifteen pieces.
QByteArray current(const QByteArray &vaccine, const QByteArray &lot, const QByteArray &site = "Left Deltoid IM",
                   const QByteArray &volume = "0.5")
{
    return "456^0^7^" + vaccine + "^^9^^^^" + lot + "^^3240101^^" + site + "^" + volume;
}

// A historical one: thirteen pieces.
QByteArray historical(const QByteArray &date, const QByteArray &location = "DEMO CLINIC")
{
    return "^1^7^1^^9^12^" + location + "^" + date + "^^^^";
}

// The vaccinations billed to the visit's services, as the demo data set has them.
class DemoVaccinationBillingTest : public DemoVaccinationModuleTest
{
protected:
    void SetUp() override
    {
        vaccinations.billVaccinesTo(services);
        server.installModule(site);
        server.installModule(diagnoses);
        server.installModule(services);
        DemoVaccinationModuleTest::SetUp();
    }
    // How many entries of the CPT code the open visit's services hold.
    int entriesOf(int cpt) const
    {
        int n = 0;
        for (const DemoServiceModule::Service &service : services.services(456))
            n += service.kind == DemoServiceModule::Kind::Cpt && service.code == cpt;
        return n;
    }

    SiteModule site;
    DemoDiagnosisModule diagnoses;
    DemoServiceModule services{site, diagnoses};
};

} // namespace

TEST_F(DemoVaccinationBillingTest, AVaccinationGivenAtTheVisitIsAServiceUntilItGoesOrAnEntryOfItsOwnTakesIt)
{
    ASSERT_EQ(entriesOf(90732), 0);
    const QByteArray given = text("TAVVIMM SET", current("2", "21"));
    EXPECT_EQ(entriesOf(90732), 1);
    EXPECT_EQ(text("TAVVIMM DEL", given), "1");
    EXPECT_EQ(entriesOf(90732), 0) << "it goes with its vaccination";

    // Stored again, then the super-bill's own item of the code: that takes the one entry over.
    const QByteArray again = text("TAVVIMM SET", current("2", "21"));
    ASSERT_EQ(entriesOf(90732), 1);
    const QByteArray filed = QByteArray::number(services.services(456).last().ien);
    EXPECT_EQ(text("TAVVCPT SET", "456^90732^7^^^^^9^X^^PNEUMOCOCCAL VACCINE^"), filed);
    EXPECT_EQ(entriesOf(90732), 1);
    EXPECT_EQ(text("TAVVIMM DEL", again), "1");
    EXPECT_EQ(entriesOf(90732), 1) << "an entry of its own stays";

    // The visit's flu vaccine is a service already; one given elsewhere is none of this visit's.
    text("TAVVIMM SET", current("1", "11"));
    EXPECT_EQ(entriesOf(90658), 1);
    text("TAVVIMM SET", historical("3200101"));
    EXPECT_EQ(services.services(456).size(), 5);
}

TEST_F(DemoVaccinationModuleTest, AVaccineComesWithItsDefaultsLotsAndThePatientsContraindications)
{
    EXPECT_EQ(records("TAVVIMM LOADIMM", "7^1"), QList<QByteArray>{"11^0.5^08/06/2024"});
    EXPECT_EQ(records("TAVVIMM LOT", "1"), (QList<QByteArray>{"11^FLU2025A^EXP 06/30/2026", "12^FLU2025B^EXP 08/31/2026"}));
    EXPECT_TRUE(records("TAVVIMM LOT", "3").isEmpty());
    EXPECT_EQ(records("TAVVIMM LOADIMM", "7^3").value(0), "^2^10/30/2019"); // no lot to offer

    EXPECT_EQ(text("TAVVIMM SETCONT", "7^1^1"), "1");
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(records("TAVVIMM LOADIMM", "7^1"), (QList<QByteArray>{"11^0.5^08/06/2024", "^INFLUENZA: ANAPHYLAXIS"}));
    EXPECT_EQ(records("TAVVIMM LOADIMM", "7^2").size(), 1);

    for (const QByteArray &wrong : {QByteArray("8^1"), QByteArray("7^99"), QByteArray("7")})
        EXPECT_TRUE(text("TAVVIMM LOADIMM", wrong).startsWith("-1^")) << wrong.constData();
    EXPECT_TRUE(text("TAVVIMM LOT", "99").startsWith("-1^"));
}

TEST_F(DemoVaccinationModuleTest, VaccinationsAndRefusalsAreStoredAndPostTheirEvents)
{
    EXPECT_EQ(text("TAVVIMM SET", current("2", "21")), "2");
    EXPECT_EQ(text("TAVVIMM SET", current("3", "0", "Oral", "2")), "3");
    EXPECT_EQ(vaccinations.immunizations(456).size(), 3);
    EXPECT_EQ(text("TAVVIMM SET", historical("3200101")), "4");
    EXPECT_EQ(vaccinations.immunizations(456).size(), 3); // a historical event is on no visit here
    EXPECT_EQ(events(), 3);
    // A change of the current one keeps it.
    EXPECT_EQ(text("TAVVIMM SET", "456^0^7^2^2^9^^^^21^8^3240101^3^Right Deltoid IM^0.5"), "2");

    EXPECT_EQ(text("TAVREF SET", "^IMMUNIZATION^1^7^01/05/2024^^9^R"), "5");
    EXPECT_EQ(events(), 5);
    EXPECT_EQ(text("TAVVIMM DEL", "2"), "1");
    EXPECT_EQ(events(), 6);
    // A skin test placed at the visit, as the super-bill stores one.
    server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.SK"));
    const QByteArray placed = text("TAVVSK SET", "456^^7^1^^^^^^^^^9");
    EXPECT_EQ(vaccinations.skinTests(456), (QList<std::pair<int, int>>{{placed.toInt(), 1}}));
    EXPECT_EQ(text("TAVVSK DEL", placed), "1");
    EXPECT_EQ(events(), 8);
    EXPECT_TRUE(vaccinations.skinTests(456).isEmpty());
    EXPECT_EQ(vaccinations.immunizations(456).size(), 2);
}

// The event date of a historical vaccination and the date of a refusal may be a month and year
// or a year alone, as the date box takes them: stored so, and listed so again.
TEST_F(DemoVaccinationModuleTest, APartialEventDateIsStoredAndListedAsEntered)
{
    struct Row
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
        QByteArray listed; // the record's date as "TAVVIMM GET" gives it
    };
    const Row rows[] = {
        {"a historical vaccination of a month", "TAVVIMM SET", historical("3200600"), "06/2020"},
        {"a historical vaccination of a year", "TAVVIMM SET", historical("3200000"), "2020"},
        {"a historical vaccination of a day", "TAVVIMM SET", historical("3200615"), "06/15/2020"},
        {"a refusal of a month", "TAVREF SET", "^IMMUNIZATION^1^7^06/2020^^9^R", "06/2020"},
        {"a refusal of a year", "TAVREF SET", "^IMMUNIZATION^1^7^2020^^9^R", "2020"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray entry = text(row.rpc, row.argument);
        ASSERT_FALSE(entry.startsWith("-1")) << entry.toStdString();
        bool listed = false;
        for (const QByteArray &record : records("TAVVIMM GET", "7")) {
            const QList<QByteArray> pieces = record.split('^');
            const bool refusal = pieces.value(0) == "R";
            if (pieces.value(refusal ? 1 : 3) == entry) {
                listed = true;
                EXPECT_EQ(pieces.value(refusal ? 8 : 2), row.listed);
            }
        }
        EXPECT_TRUE(listed);
    }
    // A month or year still to come is refused as a day would be.
    const QByteArray nextYear = QByteArray::number(demo::today().year() + 1 - 1700) + "0000";
    EXPECT_TRUE(text("TAVVIMM SET", historical(nextYear)).startsWith("-1^"));
}

TEST_F(DemoVaccinationModuleTest, RefusesWhatARealServerRefusesAndPostsNothing)
{
    struct Refused
    {
        const char *name;
        const char *rpc;
        QByteArray argument;
    };
    const Refused refused[] = {
        {"a current one in fourteen pieces", "TAVVIMM SET", current("2", "21").chopped(4)},
        {"a historical one in fifteen pieces", "TAVVIMM SET", historical("3200101") + "^^"},
        {"an event type 2", "TAVVIMM SET", "456^2^7^2^^9^^^^^^^^^"},
        {"another patient", "TAVVIMM SET", "456^0^8^2^^9^^^^^^^^^"},
        {"an unknown vaccine", "TAVVIMM SET", current("99", "")},
        {"an inactive vaccine", "TAVVIMM SET", current("4", "")},
        {"no provider", "TAVVIMM SET", "456^0^7^2^^^^^^^^^^^"},
        {"another visit", "TAVVIMM SET", "457^0^7^2^^9^^^^^^^^^"},
        {"the lot of another vaccine", "TAVVIMM SET", current("2", "11")},
        {"an unknown site", "TAVVIMM SET", current("2", "21", "Left Ear")},
        {"a volume of 6 ml", "TAVVIMM SET", current("2", "21", "Left Deltoid IM", "6")},
        {"a volume in words", "TAVVIMM SET", current("2", "21", "Left Deltoid IM", "half")},
        {"a sheet date in the future", "TAVVIMM SET", "456^0^7^2^^9^^^^21^^4991231^^^"},
        {"a historical one without its date", "TAVVIMM SET", historical("")},
        {"a historical one without its location", "TAVVIMM SET", historical("3200101", "")},
        {"an unknown reaction", "TAVVIMM SET", "456^0^7^2^^9^^^^21^99^^^^"},
        {"dose override 5", "TAVVIMM SET", "456^0^7^2^^9^^^^21^^^5^^"},
        {"a change of an unknown one", "TAVVIMM SET", "456^0^7^2^99^9^^^^21^^^^^"},
        {"a refusal in seven pieces", "TAVREF SET", "^IMMUNIZATION^1^7^01/05/2024^^9"},
        {"a refusal of an unknown skin test", "TAVREF SET", "^SKIN TEST^9^7^01/05/2024^^9^R"},
        {"a refusal of another kind", "TAVREF SET", "^EXAM^1^7^01/05/2024^^9^R"},
        {"a skin test read without its reader", "TAVVSK SET", "456^0^7^1^^^^^P^5^3240105^^9"},
        {"a negative reading of 15", "TAVVSK SET", "456^0^7^1^^^^^N^15^3240105^9^9"},
        {"a historical skin test without its place", "TAVVSK SET", "^1^7^1^^05/2019^^^P^0^3190500^^9"},
        {"case data in nine pieces", "TAVVIMM SETREG", "7^^^^1^^^^"},
        {"case data with reason x", "TAVVIMM SETREG", "7^^^^^01/05/2024^x^^^"},
        {"a contraindication on a day that is none", "TAVVIMM SETCONT", "7^1^1^TODAY"},
        {"deleting an unknown contraindication", "TAVVIMM DELCONT", "99"},
        {"another patient's record", "TAVVIMM GET", "8"},
        {"a refusal without its date", "TAVREF SET", "^IMMUNIZATION^1^7^^^9^R"},
        {"a refusal not ended by R", "TAVREF SET", "^IMMUNIZATION^1^7^01/05/2024^^9^X"},
        {"contraindication reason 2", "TAVVIMM SETCONT", "7^1^2"},
        {"deleting an unknown one", "TAVVIMM DEL", "99"},
        {"a skin test in twelve pieces", "TAVVSK SET", "456^^7^1^^^^^^^^"},
        {"an unknown skin test", "TAVVSK SET", "456^^7^9^^^^^^^^^9"},
        {"a skin test on another visit", "TAVVSK SET", "457^^7^1^^^^^^^^^9"},
        {"deleting an unknown skin test", "TAVVSK DEL", "99"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(text(r.rpc, r.argument).startsWith("-1^"));
    }
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(vaccinations.immunizations(456).size(), 1);
}

TEST_F(DemoVaccinationModuleTest, TheRecordItsForecastAndTheSkinTestsComeAsTheControlsReadThem)
{
    // The forecast is being worked out until it is asked for in the background.
    QList<QByteArray> record = records("TAVVIMM GET", "7");
    EXPECT_TRUE(record.contains("F^The forecast is being calculated (#212)^"));
    EXPECT_TRUE(record.contains("C^201^^FEVER^TD (ADULT)"));
    EXPECT_EQ(records("TAVVIMM GET", "7^F").value(0), "F^PNEUMOCOCCAL PPSV23^DUE NOW");
    record = records("TAVVIMM GET", "7");
    EXPECT_FALSE(record.contains("F^The forecast is being calculated (#212)^"));
    ASSERT_GE(record.size(), 2);
    EXPECT_TRUE(record[0].startsWith("I^INFLUENZA^")) << record[0].constData();
    EXPECT_EQ(record[1].split('^').value(15), "9101"); // the historical Td on a visit of its own
    EXPECT_EQ(record[1].split('^').value(16), "E");

    // A contraindication at the visit, and deleted again.
    EXPECT_EQ(text("TAVVIMM SETCONT", "7^2^1^3240105"), "1");
    EXPECT_EQ(text("TAVVIMM DELCONT", "201"), "1");
    EXPECT_EQ(events(), 2);

    // A skin test refusal posts its event by the name with the blank.
    server.subscribe(QStringLiteral("0"), QStringLiteral("REFUSAL.7.SKIN TEST"));
    const QByteArray refusal = text("TAVREF SET", "^SKIN TEST^1^7^01/05/2024^^9^R");
    EXPECT_EQ(events(), 3);
    const QList<QByteArray> skin = records("TAVVSK GET", "7");
    ASSERT_EQ(skin.size(), 3);
    EXPECT_EQ(skin[0], "S^09/10/2019^301^EMPLOYEE HEALTH^NEGATIVE^3^09/10/2019^PPD^1^58^10~SMITH,JANE^10~SMITH,JANE^9301^E^^");
    EXPECT_EQ(skin[1], "R^" + refusal + "^^^1^PPD^9^DEMO,USER^01/05/2024^^REFUSED^");
    // The PPD she refused earlier, which the demo data holds.
    EXPECT_EQ(skin[2], "R^311^^^1^PPD^10^SMITH,JANE^" + demo::today().addDays(-200).toString(QStringLiteral("MM/dd/yyyy")).toLatin1()
                           + "^^REFUSED^");
    EXPECT_EQ(text("TAVVSK DEL", "^" + refusal), "1");
    EXPECT_EQ(events(), 4);

    // The case data is stored and read back line by line.
    EXPECT_EQ(text("TAVVIMM SETREG", "7"), "1");
    EXPECT_EQ(text("TAVVIMM SETREG", "7^10^MOM^NOTE^^01/05/2024^d^^3^P"), "1");
    const QList<QByteArray> lines = records("TAVVIMM GETCASE", "7");
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], "01/05/2024");
    EXPECT_EQ(lines[4], "SMITH,JANE");
    EXPECT_EQ(lines[6], "POSITIVE");
    EXPECT_EQ(lines[12], "Both, Influ & Pneumo");
    EXPECT_EQ(lines[14], "Deceased");
}

// A historical skin test's event date is piece 7 too, the date its edit starts from: one added
// by the form lists it, and an edit saved back unchanged keeps the seeded one's 09/10/2019.
TEST_F(DemoVaccinationModuleTest, AHistoricalSkinTestListsItsEventDateForItsEdit)
{
    const QByteArray added = text("TAVVSK SET", "^1^7^1^^05/02/2020^^COUNTY CLINIC^N^0^3200502^^9");
    ASSERT_FALSE(added.startsWith('-')) << added.constData();
    const auto find = [this](const QByteArray &entry) {
        for (const QByteArray &r : records("TAVVSK GET", "7")) {
            if (DemoModuleCalls::pieceOf(r, 3) == entry)
                return r;
        }
        return QByteArray();
    };
    const QByteArray line = find(added);
    EXPECT_EQ(DemoModuleCalls::pieceOf(line, 2), "05/02/2020");
    EXPECT_EQ(DemoModuleCalls::pieceOf(line, 7), "05/02/2020");
    EXPECT_EQ(DemoModuleCalls::pieceOf(line, 14), "E");

    // The seeded one, edited as the form sends it back from piece 7.
    const QByteArray seeded = find("301");
    const QByteArray day = DemoModuleCalls::pieceOf(seeded, 7);
    EXPECT_EQ(day, "09/10/2019");
    EXPECT_FALSE(text("TAVVSK SET", "^1^7^1^301^" + day + "^^EMPLOYEE HEALTH^P^0^3190910^^10").startsWith('-'));
    EXPECT_EQ(DemoModuleCalls::pieceOf(find("301"), 2), "09/10/2019");
    EXPECT_EQ(DemoModuleCalls::pieceOf(find("301"), 5), "POSITIVE");
}

TEST_F(DemoVaccinationModuleTest, TheForecastProfileAndLetterCountTheVaccinationsOnRecord)
{
    // Today's flu vaccine makes influenza due next season, in the forecast and the profile alike.
    EXPECT_EQ(records("TAVVIMM GET", "7^F"), (QList<QByteArray>{"F^PNEUMOCOCCAL PPSV23^DUE NOW", "F^INFLUENZA^DUE NEXT SEASON"}));
    QByteArray profile = text("TAVVIMM PROFILE", "7");
    EXPECT_TRUE(profile.contains("INFLUENZA: DUE NEXT SEASON")) << profile.constData();
    EXPECT_TRUE(profile.contains("PNEUMOCOCCAL PPSV23: DUE NOW")) << profile.constData();
    EXPECT_TRUE(records("TAVVIMM PRINT", "7^1").value(2).contains("PNEUMOCOCCAL PPSV23"));

    // The pneumococcal vaccine given at today's visit is due no more.
    ASSERT_FALSE(text("TAVVIMM SET", current("2", "21")).startsWith('-'));
    EXPECT_EQ(records("TAVVIMM GET", "7^F"), QList<QByteArray>{"F^INFLUENZA^DUE NEXT SEASON"});
    profile = text("TAVVIMM PROFILE", "7");
    EXPECT_FALSE(profile.contains("PNEUMOCOCCAL")) << profile.constData();
    EXPECT_FALSE(records("TAVVIMM PRINT", "7^1").value(2).contains("PNEUMOCOCCAL"));

    // The child has had no flu vaccine this season, and the pneumococcal one is an adult's.
    EXPECT_EQ(records("TAVVIMM GET", "15^F"), QList<QByteArray>{"F^INFLUENZA^DUE NOW"});
    EXPECT_TRUE(text("TAVVIMM PROFILE", "15").contains("INFLUENZA: DUE NOW"));
}

TEST_F(DemoVaccinationModuleTest, TheVaccineSelectionScreensActiveVaccinesAndThoseWithLots)
{
    const QList<QByteArray> active = records("TAVUTL DICLKUP", "9999999.14^^^^^^.07'=1^^.01;1.14");
    ASSERT_EQ(active.size(), 3);
    EXPECT_EQ(active[0], "1^INFLUENZA^INFLUENZA^INFLUENZA, SEASONAL, INJECTABLE");
    EXPECT_EQ(records("TAVUTL DICLKUP", "9999999.14^^^^^^^^.01").size(), 4);
    EXPECT_EQ(records("TAVUTL DICLKUP",
                      "9999999.14^^^^^^I $D(~EWDTIML(\"C\",Y)),$P($G(~EWDTIMM(Y,0)),U,7)'=1^^.01;1.14")
                  .size(),
              2);
    EXPECT_EQ(records("TAVUTL DICLKUP", "9999999.14^ROTA^^^^^.07'=1^^.01;1.14").size(), 1);
    const QList<QByteArray> reactions = records("TAVUTL DICLKUP", "9002084.8^^^^^^.03=1^^.01");
    ASSERT_EQ(reactions.size(), 5);
    EXPECT_EQ(reactions[0], "6^FEVER^FEVER");
}
