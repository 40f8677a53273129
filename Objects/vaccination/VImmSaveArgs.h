#pragma once

#include <QString>

namespace zvVaccination {

// The argument of "TAVVIMM SET": one current (15 pieces) or historical (13 pieces)
// vaccination of a visit.
struct VImmSaveArgs
{
    QString visitIen;     // 1
    bool historical = false; // 2: "1", else "0"
    QString dfn;          // 3
    QString immIen;       // 4: the vaccine
    QString vimmIen;      // 5: the vaccination being changed; empty for a new one
    QString provider;     // 6
    QString locationIen;  // 7: empty for a free-text location
    QString locationText; // 8
    QString eventDate;    // 9: FileMan date
    QString lot;          // 10: lot entry, "0" for no lot specified (current only)
    QString reaction;     // 11: reaction entry, "0" for none
    QString visDate;      // 12: FileMan date of the information sheet (current only)
    QString doseOverride; // 13
    QString injectionSite; // 14 (current only)
    QString volume;       // 15 (current only)

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text() const;
};

} // namespace zvVaccination
