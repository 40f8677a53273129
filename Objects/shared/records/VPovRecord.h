#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>

namespace modShared {

// One line of "TAVVPOV GET": a diagnosis of a visit, its pieces by name (missing ones empty).
struct VPovRecord
{
    QString vpovIen;     // 1
    QString icdCode;     // 5
    QString icdName;     // 6
    QString narrative;   // 7
    QString modifier;    // 8: upper case
    QString onsetDate;   // 9
    QString stage;       // 10
    QString visitKind;   // 11: "FIRST VISIT", "REVISIT" or empty
    QString cause;       // 12: upper case
    QString injuryDate;  // 13
    QString injuryCause; // 14: text~key
    QString injuryPlace; // 15: text~letter
    QString priority;    // 16: "PRIMARY" for the primary diagnosis
    QString icdIen;      // 17
    QString provider;    // 18
    QString visitIen;    // 19
    QString visitLocked; // 20: "1" when locked

    // What it holds of what a save sends (VPovSaveArgs::sentFields), in the form the save sends
    // it: the modifier, the association and the visit kind by their codes, the injury cause by
    // its entry and the place by its letter. A name that is none of the known ones cannot be
    // told as a code and is left out (the comparison then cannot tell).
    zv::HeldFields heldFields() const;

    static VPovRecord fromLine(const QString &Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<VPovRecord> fromReply(const QString &Reply);
};

} // namespace modShared
