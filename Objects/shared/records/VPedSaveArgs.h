#pragma once

#include <QString>

namespace modShared {

// The argument of "TAVVPED SET": one patient education event.
struct VPedSaveArgs
{
    // Basic ends with the objective; Full adds the historical pieces.
    enum Length { Basic = 12, Full = 16 };

    QString vpedIen;       // 1: the event being changed; empty adds one
    QString topicIen;      // 2
    QString dfn;           // 3
    QString visitIen;      // 4
    QString provider;      // 5
    QString comprehension; // 6: code 1-5
    QString trainingType;  // 7: "I" or "G"
    QString minutes;       // 8
    QString comment;       // 10
    QString outcome;       // 11: "GS", "GM", "GNM"
    QString objective;     // 12
    QString eventDate;     // 13: FileMan date
    QString locationIen;   // 14
    QString locationText;  // 15
    QString historical;    // 16: "1" or "0"

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length) const;
};

} // namespace modShared
