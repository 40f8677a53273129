#pragma once

#include "Objects/shared/LostReply.h"
#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace modShared {
struct RefusalSaveArgs;
}

// Finding a store or a delete of the immunization commands again in the patient's
// immunizations ("TAVVIMM GET") once its reply was lost.
namespace zvVaccination {

struct ImmunizationRecord;

// An entry of the vaccination form as its save sent it.
struct SentEntry
{
    enum Kind { Current, Historical, Refusal };
    Kind kind = Current;
    QString entry;   // the vaccination or refusal changed; "" for a new one
    QString vaccine; // its entry number
    QString visit;   // a current vaccination's visit
    // Every value the step sent (VImmSaveArgs::fields(), RefusalFields()).
    zv::SentFields fields;
    // The entries the patient had before ("I^<entry>", "R^<refusal>"), from the caller's list or
    // read before the store: a new entry found after a lost reply is none of these.
    QStringList known;
    // Those could not be read: a new entry found may be an older one, so nothing can be told.
    bool knownUnread = false;
};

// What the patient's immunizations hold of a sent entry.
struct EntryFound
{
    modShared::ReadBack found = modShared::ReadBack::Unreadable;
    QStringList unshown; // fields sent that the list could not show (found is Unreadable)
};

// Whether Record is the entry Sent stands for: a new vaccination by its vaccine and kind (a
// current one at its visit), a new refusal by its vaccine, each none the patient had before; a
// changed one by its entry number. None: nothing.
bool IsSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent);
// For such a record, whether it holds every field sent as sent.
zv::SentFields::Comparison CompareSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent);
// The fields of a refusal's store ("TAVREF SET") the list shows: its date and provider.
zv::SentFields RefusalFields(const modShared::RefusalSaveArgs &Args);
// Whether Record is a contraindication ("C") of the vaccine and the reason, by their names,
// letter case aside.
bool IsContraindicationOf(const ImmunizationRecord &Record, const QString &Vaccine, const QString &Reason);

// The patient's immunizations read again, without a box, for the entry Sent stands for.
EntryFound ReadBackEntry(int Dfn, const SentEntry &Sent);
// The words of a read-back of What that is Unreadable for a field the list cannot show; ""
// when it is Unreadable for another cause (the list could not be read).
QString UnshownEntryText(const EntryFound &Found, const QString &What);
// The keys of the patient's vaccinations and refusals as SentEntry::known holds them, read
// without a box; none when the read fails.
std::optional<QStringList> ReadEntryKeys(int Dfn);
// For a record by its kind ("I" vaccination, "R" refusal, "C" contraindication) and entry
// number: a delete's.
modShared::ReadBack ReadBackEntryNumber(int Dfn, const QString &Kind, const QString &Entry);
// For a contraindication of the vaccine and the reason (names); the entries of Before, listed
// before the store, do not count.
modShared::ReadBack ReadBackContraindication(int Dfn, const QString &Vaccine, const QString &Reason,
                                             const QList<int> &Before = {});
// The entries of the patient's contraindications of the vaccine and the reason (names) the
// server lists now; none when the list cannot be read.
std::optional<QList<int>> ListedContraindications(int Dfn, const QString &Vaccine, const QString &Reason);
// Before a contraindication of Vaccine for Reason is stored: the patient's list, as the server
// holds it now, decides whether it would be one more of the same. Listed already, or the list
// unread, the user is asked (No the default): true to store it. Listed receives the entries
// found (none when unread), for a read-back after a lost reply to pass over.
bool MayStoreContraindication(int Dfn, const QString &Vaccine, const QString &Reason,
                              std::optional<QList<int>> *Listed = nullptr);
// The question itself, of Named ("FEVER for MMR"): Unread when the list could not be told.
bool ConfirmContraindicationAgain(const QString &Named, bool Unread);
// The name of a contraindication reason as "TAVVIMM GETCONT" lists it; "" when it cannot be read.
QString ContraindicationReasonName(int Reason);

} // namespace zvVaccination
