/*
 * Rebuilds, from a listed line of a visit service, the values a save would have sent, so that the
 * two can be compared. A value that cannot be turned back is left unset rather than guessed, and
 * VerdictOf settles what such gaps mean for a new entry.
 */
#include "Objects/shared/records/VCptHeld.h"

#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/VCptSaveArgs.h"

namespace modShared {
namespace {

QString entryOfPair(QStringView Pair)
{
    // "25~TEXT" gives "25"; without a tilde the whole piece is taken.
    const qsizetype tilde = Pair.indexOf(u'~');
    return (tilde < 0 ? Pair : Pair.left(tilde)).trimmed().toString();
}

bool isNumber(const QString &Text)
{
    bool ok = false;
    Text.toLongLong(&ok);
    return ok;
}

} // namespace

std::function<QString(const QString &Name)> ProviderNamed(const QString &Name, const QString &Number)
{
    const QString user = Name.trimmed();
    return [user, Number](const QString &Shown) {
        // An empty user name matches nothing, so a blank provider never reads back as Number.
        return !user.isEmpty() && zv::SameText(user, Shown) ? Number : QString();
    };
}

zv::HeldFields VCptHeldFields(QStringView Line, const VCptNames &Names)
{
    const RecordPieces p(Line);
    zv::HeldFields held;
    held.set(vcptField::code, p[13]);
    held.set(vcptField::quantity, p[14]);
    // An empty or numeric piece is held as it stands. A name stays unset when there is no reader
    // for it or the reader answers empty.
    const QString diagnosis = p[7].trimmed();
    // Listed by its name, or by its ICD entry where the server has no name for it.
    if (diagnosis.isEmpty() || isNumber(diagnosis))
        held.set(vcptField::diagnosis, diagnosis);
    else if (const QString entry = Names.diagnosis ? Names.diagnosis(diagnosis) : QString(); !entry.isEmpty())
        held.set(vcptField::diagnosis, entry);
    held.set(vcptField::modifiers, VCptModifierSet(entryOfPair(p.view(9)), entryOfPair(p.view(10))));
    const QString provider = p[15].trimmed();
    if (const QString entry = Names.provider && !provider.isEmpty() ? Names.provider(provider) : QString(); !entry.isEmpty())
        held.set(vcptField::provider, entry);
    // Anything but "Y" is held as "N", an empty piece included, so this field is never left unset.
    held.set(vcptField::principal, p[8].trimmed() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
    held.set(vcptField::narrative, p[6]);
    if (const QString date = Names.date ? Names.date(p[1]) : QString(); !date.isEmpty())
        held.set(vcptField::date, date);
    held.set(vcptField::location, p[3].trimmed());
    return held;
}

zv::HeldFields VPrcHeldFields(QStringView Line, const VCptNames &Names)
{
    zv::HeldFields held = VCptHeldFields(Line, Names);
    const RecordPieces p(Line);
    // Set after the shared fields, because VCptHeldFields has already put piece 13 under the same
    // name.
    held.set(vcptField::code, p[17]);
    return held;
}

zv::HeldFields VTcHeldFields(QStringView Line)
{
    zv::HeldFields held;
    held.set(vcptField::code, RecordPieces(Line)[16]);
    return held;
}

zv::ReadBack VerdictOf(const zv::SentFields::Comparison &Compared, bool NewEntry)
{
    // A changed entry gets no such allowance: a field the list cannot show may still have its old
    // value.
    if (NewEntry && Compared.differing.isEmpty())
        return zv::ReadBack::Found;
    return Compared.verdict;
}

} // namespace modShared
