/*
 * Builds the save text of one ICD procedure and the list of fields that text really sets. The list
 * depends on whether an entry is being changed or added.
 */
#include "Objects/shared/records/VPrcSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/VCptSaveArgs.h"

namespace modShared {

QString VPrcSaveArgs::text(Length length) const
{
    // The empty fifth entry holds a place that has no field; without it the diagnosis would slip
    // from piece 6 to 5.
    return JoinArgumentPieces({visitEntry, procedureIen, visitIen, dfn, {}, diagnosis, principal, narrative, infection,
                               operatingProvider, anesthesiologist, anesthesiaTime},
                              length);
}

zv::SentFields VPrcSaveArgs::sentFields(Length length) const
{
    const bool change = !visitEntry.isEmpty();
    zv::SentFields sent;
    if (!procedureIen.isEmpty())
        sent.add(vcptField::code, procedureIen);
    if (length < Full)
        return sent;
    // An emptied diagnosis is listed on a change but not for a new entry.
    const auto add = [&](const QString &Name, const QString &Value) {
        if (change || !Value.trimmed().isEmpty())
            sent.add(Name, Value);
    };
    add(vcptField::diagnosis, diagnosis);
    // Unlike those passed through add, an empty principal or narrative is left out even on a
    // change.
    if (!principal.isEmpty())
        sent.add(vcptField::principal, principal);
    if (!narrative.trimmed().isEmpty())
        sent.add(vcptField::narrative, narrative);
    // "N" is what a new entry holds unasked; on a change either flag is sent.
    if (change || infection == QLatin1String("Y"))
        sent.add(vprcField::infection, infection);
    add(vprcField::operatingProvider, operatingProvider);
    add(vprcField::anesthesiologist, anesthesiologist);
    add(vprcField::anesthesiaTime, anesthesiaTime);
    return sent;
}

} // namespace modShared
