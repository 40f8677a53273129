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

// The fields of VCptSaveArgs::sentFields that a "TAVVCPT GET" line shows, under the same
// names (vcptField): the code as its CPT entry, the quantity, the diagnosis and the provider as
// Names gives them, the modifiers' entries, the principal flag ("Y" or "N"), the narrative,
// the date and the location (the facility, or the place typed) by name.
zv::HeldFields VCptHeldFields(QStringView Line, const VCptNames &Names = {});

} // namespace modShared
