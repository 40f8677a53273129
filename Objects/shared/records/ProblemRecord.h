#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVPROB GET": a problem of the patient's list, its pieces by name (missing
// ones empty), as the server sends them.
struct ProblemRecord
{
    QString id;           // 1: "<prefix>-<number>", or a number alone
    QString icd;          // 3: the ICD code
    QString modified;     // 4: date text
    QString historyClass; // 5: "P" personal, "F" family history
    QString narrative;    // 6
    QString entered;      // 7: date text
    QString status;       // 8: "A" active
    QString onset;        // 9: date text, may be empty
    QString ien;          // 10: the row's key
    QString notes;        // 11
    QString icdIen;       // 12
    QString icdName;      // 13
    QString provider;     // 14: name parts joined by ","
    QString facilityIen;  // 15
    QString priority;     // 16: "1" to "5" or empty

    // What it holds of what a save sends (ProblemSetArgs::sentFields), in the form the save
    // sends it: the diagnosis by its entry and its code, the ID by its number.
    zv::HeldFields heldFields() const;

    static ProblemRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<ProblemRecord> fromReply(const QString &Reply);
};

} // namespace modShared
