#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVVPED GET": a patient education event, its pieces by name (missing ones
// empty), as the server sends them.
struct VPedRecord
{
    QString topic;         // 1: the education topic, its parts joined by "-"
    QString visitDate;     // 2
    QString comprehension; // 3
    QString educator;      // 4
    QString trainingType;  // 5: "G..." for group
    QString minutes;       // 6
    QString procedure;     // 7: the procedure's name
    QString comment;       // 8
    QString status;        // 10: "GOAL SET", "GOAL MET", "GOAL NOT MET" or empty
    QString objectives;    // 11
    QString visitLocked;   // 12: "1" when locked
    QString location;      // 13
    QString vpedIen;       // 14
    QString visitIen;      // 15
    QString topicIen;      // 16
    QString locationIen;   // 17
    QString educatorIen;   // 18
    QString visitCategory; // 19
    QString icdName;       // 20
    QString goal;          // 21
    QString icdIen;        // 22
    QString cptIen;        // 23

    // What it holds of what a save sends (VPedSaveArgs::sentFields), in the form the save sends
    // it: the level of understanding by its code, the training as "I" or "G", the status by
    // its code. A level or training the reply names otherwise cannot be told and is left out.
    zv::HeldFields heldFields() const;

    static VPedRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<VPedRecord> fromReply(const QString &Reply);
};

} // namespace modShared
