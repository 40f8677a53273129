#pragma once

#include <QString>

namespace modShared {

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
};

} // namespace modShared
