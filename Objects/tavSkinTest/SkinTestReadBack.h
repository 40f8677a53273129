#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>
#include <QStringList>

// Finding a skin test's store or delete again in the patient's skin tests ("TAVVSK GET") once
// its reply was lost.
namespace KepTavSkinTest {

struct SkinTestRecord;

// A skin test or a refusal as the skin test form's save sent it.
struct SentSkinTest
{
    bool refusal = false;
    bool historical = false;
    QString entry;  // the skin test or refusal changed; "" for a new one
    QString test;   // the skin test's entry number
    QString visit;  // a current one's visit
    QString date;   // a historical event's or a refusal's date, as the date box shows it
    QString result; // a skin test's result as the list shows it ("POSITIVE"), "" while pending
    QString reading; // the reading typed (whole millimetres); "" compares none
    // The entries the user's list showed before ("S^<entry>", "R^<refusal>"): a new one found after a lost reply is none of
    // these (another of the same test at the same visit is no sign that this one was stored).
    QStringList known;
};

// Whether Record is the entry Sent stands for: a new current one by its test and visit, a new
// historical one or refusal by its test and the period of its date, a changed one by its entry
// (a skin test with the result and the reading sent).
bool HoldsSentSkinTest(const SkinTestRecord &Record, const SentSkinTest &Sent);
// The patient's skin tests read again, without a box, for the entry Sent stands for.
modShared::ReadBack ReadBackSkinTest(int Dfn, const SentSkinTest &Sent);
// For a skin test ("S") or a refusal ("R") by its entry number: a delete's.
modShared::ReadBack ReadBackSkinTestEntry(int Dfn, bool Refusal, const QString &Entry);

} // namespace KepTavSkinTest
