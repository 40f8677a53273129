/*
 * Checks the evaluation and management tables from choosing a type to reading saved services.
 * EMServiceTypes lists the types a visit offers, and FindEMTable turns one type, the new or
 * established state and the age into level rows and display settings. CareCodeText works out
 * critical care codes from minutes, for which the tables hold no code. EMServiceRecord reads a
 * reply back into codes, narratives, entry numbers and quantities. The expected values are written
 * out in full, so an edit to the tables has to be repeated here.
 */
#include "Objects/tavEvalMgt/EMCodeTable.h"
#include "Objects/tavEvalMgt/EMServiceRecord.h"

#include <gtest/gtest.h>

using namespace KepTavEM;

namespace {

// A table's rows as "column 1|column 2|column 3|column 4".
QStringList rowsOf(const QString &type, bool established, double age = 50)
{
    QStringList out;
    // An unknown type gives an empty list, so a missing table shows up as a row mismatch instead
    // of a crash on an empty result.
    if (const auto table = FindEMTable(type, established, age)) {
        for (const EMLevel &l : table->levels)
            out << QStringList{l.description, l.complexity, l.time, l.code}.join(u'|');
    }
    return out;
}

} // namespace

TEST(EMCodeTable, EveryTypesRowsAreTheCodeTables)
{
    // Preventive medicine is absent because its row depends on age, which these calls leave at the
    // default of 50; it has its own test below. Blank parts between bars are columns that the type
    // does not use, as in "30 min or less|||99238".
    const struct
    {
        QString type;
        bool established;
        QStringList rows;
    } tables[] = {
        {OfficeVisit, false, {"Problem focused|Straightforward|10 min|99201", "Expanded|Straightforward|20 min|99202",
                              "Detailed|Low|30 min|99203", "Comprehensive|Moderate|45 min|99204", "Comprehensive|High|60 min|99205"}},
        {OfficeVisit, true, {"Brief|Nurse Visit|5 min|99211", "Problem Focused|Straightforward|10 min|99212",
                             "Expanded|Low|15 min|99213", "Detailed|Moderate|25 min|99214", "Comprehensive|High|40 min|99215"}},
        {HomeCare, false, {"Problem focused|Straightforward|20 min|99341", "Expanded|Straightforward|30 min|99342",
                           "Detailed|Low|45 min|99343", "Comprehensive|Moderate|60 min|99344", "Comprehensive|High|75 min|99345"}},
        {HomeCare, true, {"Problem Focused|Straightforward|15 min|99347", "Expanded|Low|25 min|99348",
                          "Detailed|Moderate|40 min|99349", "Comprehensive|High|60 min|99350"}},
        {Consultation, true, {"Problem focused|Straightforward|15 min|99241", "Expanded|Straightforward|30 min|99242",
                              "Detailed|Low|40 min|99243", "Comprehensive|Moderate|60 min|99244", "Comprehensive|High|80 min|99245"}},
        {EmergencyServices, false, {"Problem focused|Straightforward||99281", "Expanded|Low||99282", "Expanded|Moderate||99283",
                                    "Detailed|Moderate||99284", "Comprehensive|High||99285"}},
        {OtherErServices, false, {"Critical Care|||", "Physician Constant Attention During Interfacility Transport|||"}},
        {InitialHospitalCare, false, {"Detailed|Straightforward||99221", "Comprehensive|Moderate||99222", "Comprehensive|High||99223"}},
        {SubsequentHospitalCare, false, {"Problem Focused|Straightforward||99231", "Expanded|Moderate||99232", "Detailed|High||99233"}},
        {ObservationInpatientCare, false, {"Detailed|Straightforward||99234", "Comprehensive|Moderate||99235", "Comprehensive|High||99236"}},
        {HospitalDischarge, false, {"30 min or less|||99238", "more than 30 min|||99239"}},
        {InitialInpatientConsult, false, {"Problem Focused|Straightforward||99251", "Expanded|Straightforward||99252",
                                          "Detailed|Low||99253", "Comprehensive|Moderate||99254", "Comprehensive|High||99255"}},
        {FollowUpInpatientConsult, false, {"Problem Focused|Straightforward||99261", "Expanded|Moderate||99262", "Detailed|High||99263"}},
        {NewbornCare, false, {"Initial Care, Normal Newborn|||99431", "Not in Hospital|||99432", "Subsequent Daily Care|||99433",
                              "Discharge Day Hosp|||99435", "Attendance at Delivery|||99436", "Newborn Resuscitation|||99440"}},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.type.toStdString() + (t.established ? " established" : " new"));
        EXPECT_EQ(rowsOf(t.type, t.established), t.rows);
    }
    // The table above holds only the established consultation rows; this shows that a new patient
    // gets the same ones.
    EXPECT_EQ(rowsOf(Consultation, false), rowsOf(Consultation, true));
    // Names are exact.
    EXPECT_FALSE(FindEMTable(QStringLiteral("office visit"), false, 50));
    EXPECT_FALSE(FindEMTable(QString(), false, 50));
    EXPECT_FALSE(FindEMTable(QStringLiteral("Confirmatory Consult"), false, 50));
}

TEST(EMCodeTable, TheTypesLookAsTheirTablesSay)
{
    // Hidden columns count from 1 in the order rowsOf() joins them: 2 is complexity and 3 is time.
    // Emergency services have blank times and hide 3; preventive medicine has neither value and
    // hides both.
    const struct
    {
        QString type;
        QString caption;
        bool options;
        QList<int> hidden;
        // Where a column is hidden, the range ends just before the first hidden one: hiding 3
        // gives 1 to 2, and hiding 2 gives 1 to 1. With nothing hidden it covers all four.
        int fitFirst, fitLast;
    } looks[] = {
        {OfficeVisit, "History and Exam", true, {}, 1, 4},
        {HomeCare, "History and Exam", true, {}, 1, 4},
        {Consultation, "Consultation", false, {}, 1, 4},
        {PreventiveMedicine, "Preventive Medicine", true, {2, 3}, 1, 1},
        {EmergencyServices, "History and Exam", false, {3}, 1, 2},
        {OtherErServices, "E&M Category", false, {2}, 1, 1},
        {InitialHospitalCare, "History and Exam", false, {3}, 1, 2},
        {SubsequentHospitalCare, "Subsequent Hospital Care", false, {3}, 1, 2},
        {ObservationInpatientCare, "Observation Inpatient Care", false, {3}, 1, 2},
        {HospitalDischarge, "History and Exam", false, {2, 3}, 1, 1},
        {InitialInpatientConsult, "Initial Inpatient Consult", false, {3}, 1, 2},
        {FollowUpInpatientConsult, "Follow-up Inpatient Consult", false, {3}, 1, 2},
        {NewbornCare, "Newborn Care", false, {2, 3}, 1, 1},
    };
    for (const auto &l : looks) {
        SCOPED_TRACE(l.type.toStdString());
        const auto table = FindEMTable(l.type, false, 50);
        // Stops the test before the table is dereferenced, should a type have none.
        ASSERT_TRUE(table);
        EXPECT_EQ(table->caption, l.caption);
        EXPECT_EQ(table->showsOptions, l.options);
        EXPECT_EQ(table->hidden, l.hidden);
        EXPECT_EQ(table->fitFirst, l.fitFirst);
        EXPECT_EQ(table->fitLast, l.fitLast);
        // This type keeps its time column visible although its rows leave it blank, and it alone
        // has a caption for it. A null QString equals an empty one, so either passes for the
        // others.
        EXPECT_EQ(table->timeCaption, l.type == OtherErServices ? QStringLiteral("Physician (minutes)") : QString());
    }
}

TEST(EMCodeTable, ThePreventiveLevelFollowsTheAgeBandThatStartsAtIt)
{
    // A band includes its lower bound and runs up to the next one, with fractions not rounded: 4.9
    // is still "1-4 yrs" and 5 is already "5-11 yrs". Apart from the label below one year, new and
    // established rows share their wording and differ in code.
    const struct
    {
        double age;
        const char *newRow, *establishedRow;
    } ages[] = {
        {0, "Initial comprehensive (<1 yr)|||99381", "Periodic comprehensive (<1 yr)|||99391"},
        {0.5, "Initial comprehensive (<1 yr)|||99381", "Periodic comprehensive (<1 yr)|||99391"},
        {1, "Early childhood (1-4 yrs)|||99382", "Early childhood (1-4 yrs)|||99392"},
        {4.9, "Early childhood (1-4 yrs)|||99382", "Early childhood (1-4 yrs)|||99392"},
        {5, "Late childhood (5-11 yrs)|||99383", "Late childhood (5-11 yrs)|||99393"},
        {12, "Adolescent (12-17 yrs)|||99384", "Adolescent (12-17 yrs)|||99394"},
        {18, "18-39 years|||99385", "18-39 years|||99395"},
        {40, "40-64 years|||99386", "40-64 years|||99396"},
        {64.9, "40-64 years|||99386", "40-64 years|||99396"},
        {65, "65 yrs and over|||99387", "65 yrs and over|||99397"},
        {101, "65 yrs and over|||99387", "65 yrs and over|||99397"},
    };
    for (const auto &a : ages) {
        SCOPED_TRACE(a.age);
        // Comparing with a one-entry list also proves that no other band's row is returned.
        EXPECT_EQ(rowsOf(PreventiveMedicine, false, a.age), QStringList{a.newRow});
        EXPECT_EQ(rowsOf(PreventiveMedicine, true, a.age), QStringList{a.establishedRow});
    }
}

TEST(EMCodeTable, TheListOfTypesFollowsTheVisitAndTheSuppressionFlags)
{
    const QStringList er{EmergencyServices, OtherErServices};
    // Newborn care is kept out of this group because it does not always go with it: an emergency
    // visit with the hospital flag set loses these five types but keeps newborn care.
    const QStringList hospital{InitialHospitalCare, SubsequentHospitalCare, ObservationInpatientCare, HospitalDischarge,
                               InitialInpatientConsult};
    const QStringList office{OfficeVisit, Consultation, PreventiveMedicine};
    // Order matters as well as content, since whole lists are compared. Being an inpatient
    // outranks the clinic: the first case has clinic "30" yet starts with the hospital types, not
    // the emergency ones.
    const struct
    {
        const char *name;
        bool inpatient;
        QString clinic;
        // A true flag removes a group, but not everywhere. Inpatients keep the hospital types
        // despite the first flag, an emergency visit keeps the ER types despite the second, and a
        // home visit ignores both.
        bool hosp, erFlag;
        QStringList types;
    } cases[] = {
        {"inpatient", true, "30", false, false, hospital + QStringList{NewbornCare} + er + QStringList{Consultation, PreventiveMedicine}},
        {"inpatient, no hospital flag", true, "", true, false, hospital + QStringList{NewbornCare} + er + QStringList{Consultation, PreventiveMedicine}},
        {"inpatient, no ER", true, "", false, true, hospital + QStringList{NewbornCare, Consultation, PreventiveMedicine}},
        {"other clinic", false, "12", false, false, office + er + hospital + QStringList{NewbornCare}},
        {"no clinic code", false, "", false, false, office + er + hospital + QStringList{NewbornCare}},
        {"other clinic, both flags", false, "12", true, true, office},
        {"other clinic, no ER", false, "12", false, true, office + hospital + QStringList{NewbornCare}},
        {"emergency", false, "30", false, false, er + office + hospital + QStringList{NewbornCare}},
        {"emergency, both flags", false, "30", true, true, er + office + QStringList{NewbornCare}},
        {"home", false, "11", true, true, {HomeCare, Consultation, PreventiveMedicine, NewbornCare}},
        {"home, no flags", false, "11", false, false, {HomeCare, Consultation, PreventiveMedicine, NewbornCare}},
        {"codes are exact texts", false, "030", false, true, office + hospital + QStringList{NewbornCare}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EMServiceTypes(c.inpatient, c.clinic, c.hosp, c.erFlag), c.types);
    }
}

TEST(EMCodeTable, MinutesGiveTheCriticalCareCodes)
{
    // Below 30 minutes the text is empty, and from 30 up to 75 it is the first code alone. From 75
    // the rows fit a count of 1 + floor((minutes - 75) / 30): 104 gives 1 + floor(29 / 30) = 1,
    // 105 gives 2, and 404 gives 1 + floor(329 / 30) = 11. Fractions are not rounded up, so 29.5
    // stays empty and 74.5 stays at one code.
    const struct
    {
        double minutes;
        const char *codes;
    } table[] = {
        {0, ""},       {29, ""},       {29.5, ""},
        {30, "99291"}, {74, "99291"},  {74.5, "99291"},
        {75, "99291, 99292 x 1"},      {104, "99291, 99292 x 1"},   {105, "99291, 99292 x 2"},
        {284, "99291, 99292 x 7"},     {285, "99291, 99292 x 8"},   {314, "99291, 99292 x 8"},
        {315, "99291, 99292 x 9"},     {404, "99291, 99292 x 11"},  {405, "previous"},  {900, "previous"},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(t.minutes);
        // From 405 minutes on, the second argument comes back unchanged, so a caller's earlier
        // text survives.
        EXPECT_EQ(CareCodeText(t.minutes, QStringLiteral("previous")), QString::fromLatin1(t.codes));
    }
}

TEST(EMServiceRecord, ReadsTheLevelPiecesAndNoErrorRecord)
{
    // Code is piece 4, narrative 6, entry number 11 and quantity 14; the single letters are
    // filler. The third record has a code and an entry number but no closing CR LF, so it is not
    // counted.
    const auto records = EMServiceRecord::fromReply(
        QStringLiteral("a^b^c^99291^e^90 MINUTES^g^h^i^j^501^l^m^1\r\n^^^99213\r\n^^^99292^^^^^^^502"));
    // Must stop the test on a wrong size, because the lines below index both records.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].code, "99291");
    EXPECT_EQ(records[0].narrative, "90 MINUTES");
    EXPECT_EQ(records[0].vcptIen, "501");
    EXPECT_EQ(records[0].quantity, "1");
    EXPECT_EQ(records[1].vcptIen, "");
    // An error reply yields no records, even though its line is properly ended.
    EXPECT_TRUE(EMServiceRecord::fromReply(QStringLiteral("-1^No visit\r\n")).isEmpty());
}
