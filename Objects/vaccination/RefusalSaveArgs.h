#pragma once

#include <QString>

namespace zvVaccination {

// The argument of "TAVREF SET" for a refused vaccine: eight pieces.
struct RefusalSaveArgs
{
    QString refusalIen; // 1: the refusal being changed; empty for a new one
    QString immIen;     // 3: the refused vaccine
    QString dfn;        // 4
    QString eventDate;  // 5: the date as the date box shows it, not a FileMan date
    QString provider;   // 7

    // "<refusal>^IMMUNIZATION^<vaccine>^<DFN>^<date>^^<provider>^R", each piece cleaned.
    QString text() const;
};

} // namespace zvVaccination
