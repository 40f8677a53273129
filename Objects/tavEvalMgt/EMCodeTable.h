#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace KepTavEM {

// One level of service as its table row shows it: columns 1 to 4.
struct EMLevel
{
    QString description; // column 1: history and exam, or the level's own description
    QString complexity;  // column 2
    QString time;        // column 3
    QString code;        // column 4: the CPT code
};

// One type of service's table: how the grid looks for it and the levels it holds.
struct EMTable
{
    QString caption;        // of column 1
    QString timeCaption;    // of column 3; empty keeps "Approx. Time"
    bool showsOptions = false; // the New Patient / Established choice is offered
    QList<int> hidden;      // columns given width 0
    int fitFirst = 1;       // columns fitted to their contents once the rows are in
    int fitLast = 1;
    QList<EMLevel> levels;
};

// The types of service, by the exact text of the list item.
extern const QString OfficeVisit, HomeCare, Consultation, PreventiveMedicine, EmergencyServices, OtherErServices,
    InitialHospitalCare, SubsequentHospitalCare, ObservationInpatientCare, HospitalDischarge, InitialInpatientConsult,
    FollowUpInpatientConsult, NewbornCare;

// The table of a type for a new or established patient of an age in years; nullopt for a
// name the table does not hold (compared exactly).
std::optional<EMTable> FindEMTable(const QString &Type, bool Established, double Age);

// The types the list offers for a visit, in order: an inpatient encounter's, or an outpatient
// one's by the clinic code of its clinic ("11" home care, "30" emergency, any other text).
QList<QString> EMServiceTypes(bool Inpatient, const QString &ClinicCode, bool SuppressHospital, bool SuppressEr);

// The critical-care code text for the minutes: "" below 30, "99291" to 74, then
// "99291, 99292 x N" for each further period of 30 begun, up to 11 (below 405); from 405 on
// Previous stays.
QString CareCodeText(double Minutes, const QString &Previous);

} // namespace KepTavEM
