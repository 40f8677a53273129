#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/vaccination/ImmunizationReadBack.h"
#include "common/session/SentFields.h"

#include <QString>
#include <QStringList>

namespace modShared {
struct RefusalSaveArgs;
}

// Finding a skin test's store or delete again in the patient's skin tests ("TAVVSK GET") once
// its reply was lost.
namespace KepTavSkinTest {

struct SkinTestRecord;

// A skin test or a refusal as the skin test form's save sent it.
struct SentSkinTest
{
    bool refusal = false;
    bool historical = false;
    QString entry; // the skin test or refusal changed; "" for a new one
    QString test;  // the skin test's entry number
    QString visit; // a current one's visit
    // Every value the step sent (SkinTestSaveArgs::fields(), SkinRefusalFields()).
    zv::SentFields fields;
    // The entries the user's list showed before ("S^<entry>", "R^<refusal>"): a new one found after a lost reply is none of
    // these (another of the same test at the same visit is no sign that this one was stored).
    QStringList known;
};

// Whether Record is the entry Sent stands for: a new current one by its test and visit, a new
// historical one or refusal by its test, each none the list showed before; a changed one by
// its entry.
bool IsSentSkinTest(const SkinTestRecord &Record, const SentSkinTest &Sent);
// The fields of a skin test refusal's store ("TAVREF SET") the list shows: its date and provider.
zv::SentFields SkinRefusalFields(const modShared::RefusalSaveArgs &Args);
// The patient's skin tests read again, without a box, for the entry Sent stands for: Found
// when one holds every field sent as sent.
zvVaccination::EntryFound ReadBackSkinTest(int Dfn, const SentSkinTest &Sent);
// For a skin test ("S") or a refusal ("R") by its entry number: a delete's.
modShared::ReadBack ReadBackSkinTestEntry(int Dfn, bool Refusal, const QString &Entry);

} // namespace KepTavSkinTest
