#pragma once

#include <QString>

namespace zvVaccination {

// The argument of "TAVREF SET" for a refused item (a vaccine, an exam): eight pieces.
struct RefusalSaveArgs
{
    QString refusalIen;                              // 1: the refusal being changed; empty for a new one
    QString type = QStringLiteral("IMMUNIZATION");   // 2: what kind of item was refused
    QString immIen;                                  // 3: the refused item
    QString dfn;                                     // 4
    QString eventDate;                               // 5: the date as the date box shows it, not a FileMan date
    QString comment;                                 // 6
    QString provider;                                // 7
    QString reason = QStringLiteral("R");            // 8

    // "<refusal>^<type>^<item>^<DFN>^<date>^<comment>^<provider>^<reason>", each piece cleaned.
    QString text() const;
};

} // namespace zvVaccination
