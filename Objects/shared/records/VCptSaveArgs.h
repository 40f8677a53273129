#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The fields of a visit service by the names the user knows them by: what a store sent and
// what a "TAVVCPT GET" line read back shows (VCptHeldFields) are compared under them.
namespace vcptField {
inline const QString code = QStringLiteral("the code");
inline const QString date = QStringLiteral("the date");
inline const QString quantity = QStringLiteral("the quantity");
inline const QString diagnosis = QStringLiteral("the diagnosis");
inline const QString modifiers = QStringLiteral("the modifiers");
inline const QString provider = QStringLiteral("the provider");
inline const QString principal = QStringLiteral("the principal procedure flag");
inline const QString narrative = QStringLiteral("the narrative");
inline const QString location = QStringLiteral("the location");
} // namespace vcptField

// The argument of "TAVVCPT SET": one CPT procedure of a visit.
struct VCptSaveArgs
{
    // Level stops after the narrative (an E&M level); Full adds the duplicate flag in piece 17
    // (pieces 13 to 16 stay empty); Historical ends at piece 16 and carries the date and place
    // of a service given elsewhere.
    enum Length { Level = 11, Basic = 12, Historical = 16, Full = 17 };

    QString visitIen;     // 1
    QString cptIen;       // 2: empty stores the uncoded CPT
    QString dfn;          // 3
    QString visitDate;    // 4: FileMan date of a historical service
    QString quantity;     // 5
    QString diagnosis;    // 6: ICD entry of the visit diagnosis it is for
    QString modifier1;    // 7: CPT modifier entry
    QString provider;     // 8
    QString principal;    // 9: "Y", "N", or "X" for a super-bill item's own entry
    QString visitEntry;   // 10: the entry being changed
    QString narrative;    // 11
    QString modifier2;    // 12
    QString locationIen;  // 13: the historical visit's facility
    QString outsideLocation; // 14: a place without an entry, as typed
    bool historical = false; // 15 and 16 "1": a service given elsewhere or earlier
    QString noDuplicates; // 17: "1" refuses a second entry of the code on the visit

    // A lone second modifier goes first.
    void setModifiers(const QString &First, const QString &Second);
    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length = Basic) const;
    // Every field the pieces of Length carry to the server, in the form VCptHeldFields reads
    // it back, so that a lost store's read-back compares them all. An empty piece the server
    // fills itself (the quantity, the flag, the provider, the narrative of a new entry) is no
    // field sent; on a change, an emptied diagnosis or modifier is. The historical location
    // goes by its name (Location), as the list shows it.
    zv::SentFields sentFields(Length length = Basic, const QString &Location = QString()) const;
};

// The modifiers as the fields compare them: their entries, sorted, "," between.
QString VCptModifierSet(const QString &First, const QString &Second);

} // namespace modShared
