#pragma once

#include "Objects/shared/LostReply.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Finding a store or a delete of the immunization commands again in the patient's
// immunizations ("TAVVIMM GET") once its reply was lost.
namespace zvVaccination {

struct ImmunizationRecord;

// An entry of the vaccination form as its save sent it.
struct SentEntry
{
    enum Kind { Current, Historical, Refusal };
    Kind kind = Current;
    QString entry;    // the vaccination or refusal changed; "" for a new one
    QString vaccine;  // its entry number
    QString visit;    // a current vaccination's visit
    QString date;     // a historical event's or a refusal's date, as the date box shows it
    QString provider; // entry number; "" is not compared
    // A changed vaccination's values, each compared only when it was sent.
    std::optional<QString> lotNumber; // "" for no lot specified
    std::optional<QString> reaction;  // the reaction's name, "" for none
    std::optional<QString> site;
    std::optional<QString> volume;
    std::optional<QString> doseOverride;
    // The entries the patient had before ("I^<entry>", "R^<refusal>"), from the caller's list or
    // read before the store: a new entry found after a lost reply is none of these.
    QStringList known;
    // Those could not be read: a new entry found may be an older one, so nothing can be told.
    bool knownUnread = false;
};

// Whether Record is the entry Sent stands for, holding what was sent: a new current
// vaccination by its vaccine and visit, a new historical one or a refusal by its vaccine and
// the period its date stands for, a changed one by its entry number and the values sent.
bool HoldsSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent);
// Whether Record is a contraindication ("C") of the vaccine and the reason, by their names,
// letter case aside.
bool IsContraindicationOf(const ImmunizationRecord &Record, const QString &Vaccine, const QString &Reason);

// The patient's immunizations read again, without a box, for the entry Sent stands for.
modShared::ReadBack ReadBackEntry(int Dfn, const SentEntry &Sent);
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
// The name of a contraindication reason as "TAVVIMM GETCONT" lists it; "" when it cannot be read.
QString ContraindicationReasonName(int Reason);

} // namespace zvVaccination
