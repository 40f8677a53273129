/*
 * Holds the fixed tables of service levels and picks from them. EMServiceTypes gives the names to
 * offer for a visit, and FindEMTable turns such a name, with the patient's status and age, into a
 * table of rows and grid settings. Preventive care is the one type whose row is chosen by age.
 * CareCodeText stands apart and works out a code text from minutes, for critical care, whose table
 * row has no code.
 */
#include "Objects/tavEvalMgt/EMCodeTable.h"

#include <cmath>

namespace KepTavEM {

using namespace Qt::StringLiterals;

// The extern declarations in the header let other sources link to these constants; a const at
// namespace scope would otherwise be local to this one.
const QString OfficeVisit = u"Office Visit"_s;
const QString HomeCare = u"Home Care"_s;
const QString Consultation = u"Consultation"_s;
const QString PreventiveMedicine = u"Preventive Medicine"_s;
const QString EmergencyServices = u"Emergency Services"_s;
const QString OtherErServices = u"Other ER Services"_s;
const QString InitialHospitalCare = u"Initial Hospital Care"_s;
const QString SubsequentHospitalCare = u"Subsequent Hospital Care"_s;
const QString ObservationInpatientCare = u"Observation Inpatient Care"_s;
const QString HospitalDischarge = u"Hospital Discharge"_s;
const QString InitialInpatientConsult = u"Initial Inpatient Consult"_s;
const QString FollowUpInpatientConsult = u"Follow-up Inpatient Consult"_s;
const QString NewbornCare = u"Newborn Care"_s;

namespace {

const QString historyAndExam = u"History and Exam"_s;

// The values of each row follow the field order of EMLevel: description, complexity, time, code.
const QList<EMLevel> officeNew = {
    {u"Problem focused"_s, u"Straightforward"_s, u"10 min"_s, u"99201"_s},
    {u"Expanded"_s, u"Straightforward"_s, u"20 min"_s, u"99202"_s},
    {u"Detailed"_s, u"Low"_s, u"30 min"_s, u"99203"_s},
    {u"Comprehensive"_s, u"Moderate"_s, u"45 min"_s, u"99204"_s},
    {u"Comprehensive"_s, u"High"_s, u"60 min"_s, u"99205"_s},
};
const QList<EMLevel> officeEstablished = {
    {u"Brief"_s, u"Nurse Visit"_s, u"5 min"_s, u"99211"_s},
    {u"Problem Focused"_s, u"Straightforward"_s, u"10 min"_s, u"99212"_s},
    {u"Expanded"_s, u"Low"_s, u"15 min"_s, u"99213"_s},
    {u"Detailed"_s, u"Moderate"_s, u"25 min"_s, u"99214"_s},
    {u"Comprehensive"_s, u"High"_s, u"40 min"_s, u"99215"_s},
};
const QList<EMLevel> homeNew = {
    {u"Problem focused"_s, u"Straightforward"_s, u"20 min"_s, u"99341"_s},
    {u"Expanded"_s, u"Straightforward"_s, u"30 min"_s, u"99342"_s},
    {u"Detailed"_s, u"Low"_s, u"45 min"_s, u"99343"_s},
    {u"Comprehensive"_s, u"Moderate"_s, u"60 min"_s, u"99344"_s},
    {u"Comprehensive"_s, u"High"_s, u"75 min"_s, u"99345"_s},
};
const QList<EMLevel> homeEstablished = {
    {u"Problem Focused"_s, u"Straightforward"_s, u"15 min"_s, u"99347"_s},
    {u"Expanded"_s, u"Low"_s, u"25 min"_s, u"99348"_s},
    {u"Detailed"_s, u"Moderate"_s, u"40 min"_s, u"99349"_s},
    {u"Comprehensive"_s, u"High"_s, u"60 min"_s, u"99350"_s},
};
const QList<EMLevel> consultation = {
    {u"Problem focused"_s, u"Straightforward"_s, u"15 min"_s, u"99241"_s},
    {u"Expanded"_s, u"Straightforward"_s, u"30 min"_s, u"99242"_s},
    {u"Detailed"_s, u"Low"_s, u"40 min"_s, u"99243"_s},
    {u"Comprehensive"_s, u"Moderate"_s, u"60 min"_s, u"99244"_s},
    {u"Comprehensive"_s, u"High"_s, u"80 min"_s, u"99245"_s},
};
// These levels have no time, so the third value is empty and FindEMTable hides column 3.
const QList<EMLevel> emergency = {
    {u"Problem focused"_s, u"Straightforward"_s, {}, u"99281"_s},
    {u"Expanded"_s, u"Low"_s, {}, u"99282"_s},
    {u"Expanded"_s, u"Moderate"_s, {}, u"99283"_s},
    {u"Detailed"_s, u"Moderate"_s, {}, u"99284"_s},
    {u"Comprehensive"_s, u"High"_s, {}, u"99285"_s},
};
// Neither row has a fixed code or time; column 3 stays visible under a caption of its own.
const QList<EMLevel> otherEr = {
    {u"Critical Care"_s, {}, {}, {}},
    {u"Physician Constant Attention During Interfacility Transport"_s, {}, {}, {}},
};
const QList<EMLevel> initialHospital = {
    {u"Detailed"_s, u"Straightforward"_s, {}, u"99221"_s},
    {u"Comprehensive"_s, u"Moderate"_s, {}, u"99222"_s},
    {u"Comprehensive"_s, u"High"_s, {}, u"99223"_s},
};
const QList<EMLevel> subsequentHospital = {
    {u"Problem Focused"_s, u"Straightforward"_s, {}, u"99231"_s},
    {u"Expanded"_s, u"Moderate"_s, {}, u"99232"_s},
    {u"Detailed"_s, u"High"_s, {}, u"99233"_s},
};
const QList<EMLevel> observation = {
    {u"Detailed"_s, u"Straightforward"_s, {}, u"99234"_s},
    {u"Comprehensive"_s, u"Moderate"_s, {}, u"99235"_s},
    {u"Comprehensive"_s, u"High"_s, {}, u"99236"_s},
};
// The length of the discharge is part of the description here, so columns 2 and 3 are both empty
// and hidden.
const QList<EMLevel> discharge = {
    {u"30 min or less"_s, {}, {}, u"99238"_s},
    {u"more than 30 min"_s, {}, {}, u"99239"_s},
};
const QList<EMLevel> initialConsult = {
    {u"Problem Focused"_s, u"Straightforward"_s, {}, u"99251"_s},
    {u"Expanded"_s, u"Straightforward"_s, {}, u"99252"_s},
    {u"Detailed"_s, u"Low"_s, {}, u"99253"_s},
    {u"Comprehensive"_s, u"Moderate"_s, {}, u"99254"_s},
    {u"Comprehensive"_s, u"High"_s, {}, u"99255"_s},
};
const QList<EMLevel> followUpConsult = {
    {u"Problem Focused"_s, u"Straightforward"_s, {}, u"99261"_s},
    {u"Expanded"_s, u"Moderate"_s, {}, u"99262"_s},
    {u"Detailed"_s, u"High"_s, {}, u"99263"_s},
};
const QList<EMLevel> newborn = {
    {u"Initial Care, Normal Newborn"_s, {}, {}, u"99431"_s},
    {u"Not in Hospital"_s, {}, {}, u"99432"_s},
    {u"Subsequent Daily Care"_s, {}, {}, u"99433"_s},
    {u"Discharge Day Hosp"_s, {}, {}, u"99435"_s},
    {u"Attendance at Delivery"_s, {}, {}, u"99436"_s},
    {u"Newborn Resuscitation"_s, {}, {}, u"99440"_s},
};

// The preventive level by age, each band including its lower bound.
struct AgeBand
{
    // Exclusive: age 5 is not below 5, so it falls in the next band, which ends at 12.
    double below; // the band's upper bound
    EMLevel newPatient;
    EMLevel established;
};
// The bands must stay in ascending order, as the first one whose bound lies above the age is
// taken. INFINITY lets the last band take every finite age from 65 up.
const AgeBand preventiveBands[] = {
    {1, {u"Initial comprehensive (<1 yr)"_s, {}, {}, u"99381"_s}, {u"Periodic comprehensive (<1 yr)"_s, {}, {}, u"99391"_s}},
    {5, {u"Early childhood (1-4 yrs)"_s, {}, {}, u"99382"_s}, {u"Early childhood (1-4 yrs)"_s, {}, {}, u"99392"_s}},
    {12, {u"Late childhood (5-11 yrs)"_s, {}, {}, u"99383"_s}, {u"Late childhood (5-11 yrs)"_s, {}, {}, u"99393"_s}},
    {18, {u"Adolescent (12-17 yrs)"_s, {}, {}, u"99384"_s}, {u"Adolescent (12-17 yrs)"_s, {}, {}, u"99394"_s}},
    {40, {u"18-39 years"_s, {}, {}, u"99385"_s}, {u"18-39 years"_s, {}, {}, u"99395"_s}},
    {65, {u"40-64 years"_s, {}, {}, u"99386"_s}, {u"40-64 years"_s, {}, {}, u"99396"_s}},
    {INFINITY, {u"65 yrs and over"_s, {}, {}, u"99387"_s}, {u"65 yrs and over"_s, {}, {}, u"99397"_s}},
};

// Age may have a fraction: 0.5 gives 99381 for a new patient and 99391 for an established one. A
// negative age also lands in the first band.
EMLevel preventiveLevel(bool Established, double Age)
{
    for (const AgeBand &band : preventiveBands) {
        if (Age < band.below)
            return Established ? band.established : band.newPatient;
    }
    // Reached only when no comparison holds, as for an infinite age or NaN; the level is then
    // empty in all its columns.
    return {};
}

} // namespace

// Established matters only for office, home and preventive care, the same three types that offer
// the choice; Age matters only for preventive care.
std::optional<EMTable> FindEMTable(const QString &Type, bool Established, double Age)
{
    // Column numbers in hidden, fitFirst and fitLast count from 1. The time caption is left empty,
    // which keeps the usual one. The level lists share their data with the constants above, so
    // passing them by value copies no rows.
    const auto table = [](const QString &caption, bool options, QList<int> hidden, int fitFirst, int fitLast,
                          QList<EMLevel> levels) {
        EMTable t;
        t.caption = caption;
        t.showsOptions = options;
        t.hidden = std::move(hidden);
        t.fitFirst = fitFirst;
        t.fitLast = fitLast;
        t.levels = std::move(levels);
        return t;
    };
    if (Type == OfficeVisit)
        return table(historyAndExam, true, {}, 1, 4, Established ? officeEstablished : officeNew);
    if (Type == HomeCare)
        return table(historyAndExam, true, {}, 1, 4, Established ? homeEstablished : homeNew);
    if (Type == Consultation)
        return table(Consultation, false, {}, 1, 4, consultation);
    // The table has a single row: an established patient of 30 gets 99395. Only column 1 needs
    // fitting, since 2 and 3 are hidden.
    if (Type == PreventiveMedicine)
        return table(PreventiveMedicine, true, {2, 3}, 1, 1, {preventiveLevel(Established, Age)});
    if (Type == EmergencyServices)
        return table(historyAndExam, false, {3}, 1, 2, emergency);
    if (Type == OtherErServices) {
        // The only type that changes the table after it is built, to give column 3 its own
        // caption.
        EMTable t = table(u"E&M Category"_s, false, {2}, 1, 1, otherEr);
        t.timeCaption = u"Physician (minutes)"_s;
        return t;
    }
    if (Type == InitialHospitalCare)
        return table(historyAndExam, false, {3}, 1, 2, initialHospital);
    if (Type == SubsequentHospitalCare)
        return table(SubsequentHospitalCare, false, {3}, 1, 2, subsequentHospital);
    if (Type == ObservationInpatientCare)
        return table(ObservationInpatientCare, false, {3}, 1, 2, observation);
    if (Type == HospitalDischarge)
        return table(historyAndExam, false, {2, 3}, 1, 1, discharge);
    if (Type == InitialInpatientConsult)
        return table(InitialInpatientConsult, false, {3}, 1, 2, initialConsult);
    if (Type == FollowUpInpatientConsult)
        return table(FollowUpInpatientConsult, false, {3}, 1, 2, followUpConsult);
    if (Type == NewbornCare)
        return table(NewbornCare, false, {2, 3}, 1, 1, newborn);
    return std::nullopt;
}

// Each flag counts only in some branches, so a new type has to be placed in each branch by hand.
// The order of the appends is the order of the list.
QList<QString> EMServiceTypes(bool Inpatient, const QString &ClinicCode, bool SuppressHospital, bool SuppressEr)
{
    const QList<QString> er = {EmergencyServices, OtherErServices};
    const QList<QString> hospital = {InitialHospitalCare, SubsequentHospitalCare, ObservationInpatientCare,
                                     HospitalDischarge, InitialInpatientConsult};
    QList<QString> out;
    if (Inpatient) {
        // An inpatient always gets the hospital types; SuppressHospital is not looked at here.
        out << hospital << NewbornCare;
        if (!SuppressEr)
            out << er;
        out << Consultation << PreventiveMedicine;
    } else if (ClinicCode == QLatin1String("30")) {
        // An emergency clinic always gets the ER types, and first; SuppressEr has no effect.
        // Newborn care stays even when the hospital types are suppressed.
        out << er << OfficeVisit << Consultation << PreventiveMedicine;
        if (!SuppressHospital)
            out << hospital;
        out << NewbornCare;
    } else if (ClinicCode == QLatin1String("11")) {
        // Home care offers neither ER nor hospital types, so both flags are ignored.
        out << HomeCare << Consultation << PreventiveMedicine << NewbornCare;
    } else {
        out << OfficeVisit << Consultation << PreventiveMedicine;
        if (!SuppressEr)
            out << er;
        // Here newborn care goes with the hospital types and is suppressed together with them.
        if (!SuppressHospital)
            out << hospital << NewbornCare;
    }
    return out;
}

QString CareCodeText(double Minutes, const QString &Previous)
{
    // Zero and negative minutes end here too.
    if (Minutes < 30)
        return {};
    if (Minutes < 75)
        return u"99291"_s;
    // The bound moves up by 30 a turn: 104 minutes is below 105 and gives "x 1", 105 gives "x 2",
    // and 404 is below 75 + 330 and gives "x 11".
    for (int periods = 1; periods <= 11; ++periods) {
        if (Minutes < 75 + 30 * periods)
            return u"99291, 99292 x "_s + QString::number(periods);
    }
    // No text is made for 405 minutes or more, so the caller must pass in the text it currently
    // has.
    return Previous;
}

} // namespace KepTavEM
