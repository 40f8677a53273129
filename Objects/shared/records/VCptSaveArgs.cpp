/*
 * Lays out the argument for a visit service and lists the same values as fields to compare with a
 * line read back. Both text and sentFields take a length, and it must be the same one, or the
 * comparison covers pieces that were not sent.
 */
#include "Objects/shared/records/VCptSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

#include <QStringList>

namespace modShared {

void VCptSaveArgs::setModifiers(const QString &First, const QString &Second)
{
    // ("", "25") is stored as ("25", ""); two empty values clear both modifiers.
    if (First.isEmpty() && !Second.isEmpty()) {
        modifier1 = Second;
        modifier2.clear();
    } else {
        modifier1 = First;
        modifier2 = Second;
    }
}

QString VCptSaveArgs::text(Length length) const
{
    // One flag fills pieces 15 and 16 together.
    const QString flag = historical ? QStringLiteral("1") : QString();
    return JoinArgumentPieces({visitIen, cptIen, dfn, visitDate, quantity, diagnosis, modifier1, provider, principal,
                               visitEntry, narrative, modifier2, locationIen, outsideLocation, flag, flag, noDuplicates},
                              length);
}

QString VCptModifierSet(const QString &First, const QString &Second)
{
    QStringList iens{First.trimmed(), Second.trimmed()};
    // Qt treats null and empty strings as equal, so this drops both kinds. With the sort, ("59",
    // "25") and ("25", "59") both give "25,59", and a lone modifier gives the same text from
    // either place.
    iens.removeAll(QString());
    iens.sort();
    return iens.join(QLatin1Char(','));
}

zv::SentFields VCptSaveArgs::sentFields(Length length, const QString &Location) const
{
    const bool change = !visitEntry.isEmpty();
    zv::SentFields sent;
    if (!cptIen.isEmpty())
        sent.add(vcptField::code, cptIen);
    if (!visitDate.isEmpty())
        sent.add(vcptField::date, visitDate);
    if (!quantity.isEmpty())
        sent.add(vcptField::quantity, quantity, zv::SameNumber);
    if (change || !diagnosis.isEmpty())
        sent.add(vcptField::diagnosis, diagnosis);
    // The second modifier is piece 12, past the end of a Level argument, so there it does not
    // count as sent.
    const QString modifiers = VCptModifierSet(modifier1, length >= Basic ? modifier2 : QString());
    if (change || !modifiers.isEmpty())
        sent.add(vcptField::modifiers, modifiers);
    if (!provider.isEmpty())
        sent.add(vcptField::provider, provider);
    // "X" leaves the flag to the server (principal unless the visit has one): either stands.
    if (principal == QLatin1String("X"))
        sent.add(vcptField::principal, principal, [](const QString &, const QString &) { return true; });
    else if (!principal.isEmpty())
        sent.add(vcptField::principal, principal);
    if (!narrative.trimmed().isEmpty())
        sent.add(vcptField::narrative, narrative);
    // Pieces 13 and 14 need at least the Historical length. A facility entry wins over a typed
    // place and is compared by the name in Location, which the caller must then supply.
    if (length >= Historical && (!locationIen.isEmpty() || !outsideLocation.isEmpty()))
        sent.add(vcptField::location, locationIen.isEmpty() ? outsideLocation : Location);
    return sent;
}

} // namespace modShared
