#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "common/session/SentFields.h"

#include <QString>
#include <QStringList>

// Finding an exam's store or delete again in the patient's exams ("TAVVEXAM GET") once its
// reply was lost.
namespace KepTavExams {

// An exam or a refusal as the exam form's save sent it.
struct SentExam
{
    bool refusal = false;
    bool historical = false;
    QString entry;    // the exam or refusal changed; "" for a new one
    QString exam;     // the exam type's entry number
    QString visit;    // a current exam's visit
    QString provider; // the provider's entry number
    QString date;     // a historical exam's FileMan date, as sent
    QString location; // a historical exam's location entry; "" for another place
    QString place;    // the other place as typed
    QString result;   // the result, or a refusal's reason
    QString comment;  // as typed ("@" none)
    // A refusal's "TAVREF SET" as sent.
    modShared::RefusalSaveArgs refusalArgs;
    // The row keys the user's list showed before ("E^<entry>", "R^<refusal>"): a new entry found
    // after a lost reply is none of these.
    QStringList known;

    // Every field the save sends, by the names the user knows: the exam, the result, the
    // comment, the provider; a current exam's visit; a historical one's date and place. A
    // refusal's are those of its "TAVREF SET".
    zv::SentFields sentFields() const;
};

// What one "TAVVEXAM GET" line shows of those fields.
zv::HeldFields HeldExam(const QString &Line);
// The patient's exams read again, without a box: the entry changed, or for a new one an entry
// of its kind the list did not show before, compared with every field Sent sent.
modShared::SentReadBack ReadBackExam(int Dfn, const SentExam &Sent);
// For the entry of a row key ("E^<entry>", "R^<refusal>"): a delete's.
modShared::ReadBack ReadBackExamKey(int Dfn, const QString &Key);

} // namespace KepTavExams
