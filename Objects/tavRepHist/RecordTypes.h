#pragma once

#include <QList>
#include <QString>

namespace KEPtavRepHist {

// The kinds of personal health record, by the number the grid and the type list keep.
enum RecordType {
    NoRecordType = 0,
    ReproductiveHistory = 1,
    InfantFeeding = 2,
    BirthMeasurements = 3,
    FunctionalStatus = 4,
    AsthmaStatus = 5,
    TreatmentContract = 6,
    Refusal = 7,
    EmergencyVisit = 8, // never loaded nor offered
};

// What the control knows of one kind: its names, the server namespace of its procedures,
// whether a new record belongs to the active visit.
struct RecordTypeInfo
{
    int type = NoRecordType;
    QString listName;  // in the type list
    QString gridName;  // in the grid's first column
    QString nameSpace; // "<namespace> GET", " SET", " DEL"
    bool needsVisit = false;
};

// The kind's entry; nullptr for a number no kind has.
const RecordTypeInfo *recordType(int Type);

// The user's rights to the kinds other than reproductive history, from one HasKeys reply
// (a piece of exactly "1" grants).
struct TypeRights
{
    bool elder = false;
    bool pediatric = false;
    bool emergency = false;
    bool asthma = false;
    bool txContract = false;
    bool registry = false;

    static QString keyNames();
    static TypeRights fromReply(const QString &Reply);
};

// The kinds offered for a patient of this sex and age (years), before the user's rights.
QList<int> offeredTypes(const QString &Sex, double Age);

// The denial shown for a kind the user may not edit (types 2 to 6 and 8).
QString deniedMessage(int Type);

} // namespace KEPtavRepHist
