#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The fields of an education event by the names the user knows them by, as the save sends them
// (VPedSaveArgs::sentFields) and as a record read back shows them (VPedRecord::heldFields).
namespace vpedField {
inline const QString Topic = QStringLiteral("the topic");
inline const QString Visit = QStringLiteral("the visit");
inline const QString Provider = QStringLiteral("the provider");
inline const QString Comprehension = QStringLiteral("the level of understanding");
inline const QString TrainingType = QStringLiteral("individual or group training");
inline const QString Minutes = QStringLiteral("the length");
inline const QString Comment = QStringLiteral("the comment");
inline const QString Outcome = QStringLiteral("the status/outcome");
inline const QString Objective = QStringLiteral("the objective");
inline const QString EventDate = QStringLiteral("the event date");
inline const QString Location = QStringLiteral("the location");
inline const QString LocationText = QStringLiteral("the location's name");
} // namespace vpedField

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
    // What the first Pieces pieces tell the server, in the form a record read back shows it:
    // every piece but the keys (entry, patient: how the record is found) and the historical
    // mark. A current event is on its visit; a historical one gets a visit of its own, and its
    // date and place are compared instead. A quick save sends the first seven or eight.
    zv::SentFields sentFields(int Pieces = Full) const;
};

} // namespace modShared
