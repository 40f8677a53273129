#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>
#include <QStringList>

namespace modShared {
struct ProblemRecord;
struct VPedRecord;
struct VPovRecord;
} // namespace modShared

// The visit data a store or a delete whose reply was lost would have changed, read again with
// no box of its own: the visit's diagnoses and primary provider, the patient's education
// events, problems and problem notes. A new record is one of what was sent that is none of
// HeldBefore, the entries (by number) known before the store.
namespace modTKC {

using modShared::ReadBack;

// What a new diagnosis was sent with: its ICD entry, or its code (and then its narrative) when
// no entry is known.
struct SentDiagnosis
{
    QString icdIen;
    QString icdCode;
    QString narrative;
};

ReadBack FindNewDiagnosis(int Visit, const SentDiagnosis &Sent, const QStringList &HeldBefore, QString *VpovIen = nullptr);
// Found while the diagnosis VpovIen is on the visit (*Record receives it), Missing once gone.
ReadBack FindDiagnosis(int Visit, const QString &VpovIen, modShared::VPovRecord *Record = nullptr);
// Found when User is the visit's primary provider.
ReadBack FindPrimaryProvider(int Visit, int User);

// An event of the topic on Visit; on any visit of the patient for Visit 0 (a historical event
// gets a visit of its own).
ReadBack FindNewEducation(int Dfn, int Visit, const QString &TopicIen, const QStringList &HeldBefore,
                          QString *VpedIen = nullptr);
ReadBack FindEducation(int Dfn, const QString &VpedIen, modShared::VPedRecord *Record = nullptr);

// A new problem of the diagnosis IcdIen (any, when empty) with the narrative sent.
ReadBack FindNewProblem(int Dfn, const QString &IcdIen, const QString &Narrative, const QStringList &HeldBefore,
                        QString *ProblemIen = nullptr);
ReadBack FindProblem(int Dfn, const QString &ProblemIen, modShared::ProblemRecord *Record = nullptr);

// Notes by "facility^note" (pieces 1 and 2 of "TAVPRBN GET").
ReadBack FindNewNote(const QString &ProblemIen, const QString &Text, const QStringList &HeldBefore);
ReadBack FindNote(const QString &ProblemIen, const QString &NoteKey);

// Two narratives the same once stored: blanks around them and letter case do not count.
bool SameNarrative(const QString &A, const QString &B);

} // namespace modTKC
