#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>
#include <QStringList>

// Finding an exam's store or delete again in the patient's exams ("TAVVEXAM GET") once its
// reply was lost.
namespace KepTavExams {

struct ExamRecord;

// An exam or a refusal as the exam form's save sent it.
struct SentExam
{
    bool refusal = false;
    bool historical = false;
    QString entry;  // the exam or refusal changed; "" for a new one
    QString exam;   // the exam type's entry number
    QString visit;  // a current exam's visit
    QString date;   // a historical exam's date, as the date box shows it
    QString result; // the result, or a refusal's reason
    QString comment; // as typed; a changed entry's is compared too
    // The row keys the user's list showed before ("E^<entry>", "R^<refusal>"): a new entry found
    // after a lost reply is none of these.
    QStringList known;
};

// Whether Record is the entry Sent stands for: a new current exam by its type and visit, a new
// historical one by its type and the period of its date, a new refusal by its type and
// reason, a changed one by its entry with the result and the comment sent.
bool HoldsSentExam(const ExamRecord &Record, const SentExam &Sent);
// The patient's exams read again, without a box, for the entry Sent stands for.
modShared::ReadBack ReadBackExam(int Dfn, const SentExam &Sent);
// For the entry of a row key ("E^<entry>", "R^<refusal>"): a delete's.
modShared::ReadBack ReadBackExamKey(int Dfn, const QString &Key);

} // namespace KepTavExams
