#pragma once

#include "common/session/SentFields.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace modShared {

// How a reader turns what a "TAVVCPT GET" line shows by name back into what a store sent: a
// diagnosis's ICD entry, a provider's number, a date in the form sent. Each answers "" when it
// cannot tell, and the field is then one the list cannot show.
struct VCptNames
{
    std::function<QString(const QString &Name)> diagnosis;
    std::function<QString(const QString &Name)> provider;
    std::function<QString(const QString &Shown)> date;
};

// A provider reader for a store that names the user: the user's Name reads back as Number.
// Another name is one it cannot tell (the list may write the user's name otherwise).
std::function<QString(const QString &Name)> ProviderNamed(const QString &Name, const QString &Number);

// The fields of VCptSaveArgs::sentFields that a "TAVVCPT GET" line shows, under the same
// names (vcptField): the code as its CPT entry, the quantity, the diagnosis and the provider as
// Names gives them, the modifiers' entries, the principal flag ("Y" or "N"), the narrative,
// the date and the location (the facility, or the place typed) by name.
zv::HeldFields VCptHeldFields(QStringView Line, const VCptNames &Names = {});
// The same line as an ICD procedure's fields (VPrcSaveArgs::sentFields): the code as its
// entry; the infection flag, the providers and the anesthesia time are not listed.
zv::HeldFields VPrcHeldFields(QStringView Line, const VCptNames &Names = {});
// The same line as a transaction code's (VTcSaveArgs::sentFields).
zv::HeldFields VTcHeldFields(QStringView Line);

// The verdict of one record: Found when every field sent is shown as sent. A new entry (one
// the visit did not hold before the store) that shows every field it can as sent is Found
// too: the store made it whole, in one step, so a field the list cannot show is as sent.
zv::ReadBack VerdictOf(const zv::SentFields::Comparison &Compared, bool NewEntry);

} // namespace modShared
